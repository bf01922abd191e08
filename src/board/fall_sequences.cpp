// Fall chains, entry squares, paths and the count of falling pieces.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "board/board_host.h"
#include "board/board_piece.h"
#include "board/field_board.h"
#include "board/square.h"
#include "board/waypoint.h"
#include "engine/transform.h"

namespace duomatch {
namespace {

// Fall links are checked for rings when the board is built; a walk longer than the
// grid can only mean the links were walked before that check.
void CountStep(std::size_t& steps, std::size_t limit) {
  if (++steps > limit) {
    throw std::logic_error("fall links walked in a ring; the board was not built");
  }
}

}  // namespace

Waypoint::Waypoint(engine::Vec3 position, Square* waypointSquare)
    : destPosition(position),
      square(waypointSquare),
      instant(waypointSquare != nullptr && waypointSquare->teleportOrigin != nullptr) {}

SquareChain& FieldBoard::GetSquareSequenceStep(SquareChain& sequence) const {
  if (sequence.empty()) {
    return sequence;
  }
  std::size_t steps = 0;
  for (Square* n = sequence.back()->nextSquare; n != nullptr && !n->IsNone(); n = n->nextSquare) {
    CountStep(steps, squaresArray.size());
    sequence.push_back(n);
  }
  return sequence;
}

std::vector<SquareChainRef> FieldBoard::ListofSequences(
    const std::vector<Square*>& enterSquares) const {
  std::vector<SquareChainRef> chains;
  chains.reserve(enterSquares.size());
  // A head listed several times gives the same chain each time; build it once.
  std::unordered_map<const Square*, SquareChainRef> built;
  for (Square* head : enterSquares) {
    SquareChainRef& chain = built[head];
    if (!chain) {
      SquareChain squares{head};
      GetSquareSequenceStep(squares);
      std::reverse(squares.begin(), squares.end());
      chain = std::make_shared<const SquareChain>(std::move(squares));
    }
    chains.push_back(chain);
  }
  return chains;
}

std::vector<SquareChainRef> FieldBoard::BuildSquareSequence() const {
  std::vector<Square*> entries;
  for (Square* s : squaresArray) {
    if (s->isEnterPoint) {
      entries.push_back(s);
    }
  }
  std::vector<SquareChainRef> chains = ListofSequences(entries);

  std::vector<bool> inChain(squaresArray.size(), false);
  for (const SquareChainRef& chain : chains) {
    for (const Square* s : *chain) {
      inChain[static_cast<std::size_t>(s->col + maxCols() * s->row)] = true;
    }
  }
  // Every other square leads upstream to a head; a head is listed once for each square
  // that leads to it.
  std::vector<Square*> rest;
  for (Square* s : squaresArray) {
    if (!inChain[static_cast<std::size_t>(s->col + maxCols() * s->row)]) {
      rest.push_back(s);
    }
  }
  if (!rest.empty()) {
    CheckLinksForCycles(FallLink::Head, rest);
  }
  std::vector<Square*> heads;
  for (Square* s : rest) {
    Square* head = s;
    for (Square* p = head->GetPreviousSquare(false); p != nullptr && !p->IsNone();
         p = head->GetPreviousSquare(false)) {
      head = p;
    }
    // A hole that nothing falls into heads nothing: a chain never holds a hole, and one
    // that did would leave the squares it links to under a solid, out of the board state.
    if (!head->IsNone()) {
      heads.push_back(head);
    }
  }
  std::vector<SquareChainRef> headed = ListofSequences(heads);
  chains.insert(chains.end(), headed.begin(), headed.end());
  return chains;
}

void FieldBoard::SetOrderInSequence() {
  sequences_ = BuildSquareSequence();
  // A square in several chains keeps the order and chain of the last one.
  for (const SquareChainRef& chain : sequences_) {
    for (std::size_t i = 0; i < chain->size(); ++i) {
      Square* s = (*chain)[i];
      s->orderInSequence = static_cast<std::int32_t>(i);
      s->sequence = chain;
    }
  }
}

Square* FieldBoard::GetEnterPoint(Square* square) const {
  // The nearest entry square upstream that is not a hole; without one, the head.
  Square* head = square;
  std::size_t steps = 0;
  for (Square* p = square->GetPreviousSquare(false); p != nullptr;
       p = p->GetPreviousSquare(false)) {
    CountStep(steps, squaresArray.size());
    if (p->isEnterPoint && !p->IsNone()) {
      return p;
    }
    head = p;
  }
  return head;
}

std::vector<Square*> FieldBoard::GetCurrentSequence(const Square* square) const {
  std::vector<Square*> out;
  for (const SquareChainRef& chain : sequences_) {
    if (std::find(chain->begin(), chain->end(), square) != chain->end()) {
      out.insert(out.end(), chain->begin(), chain->end());
    }
  }
  return out;
}

std::vector<Square*> FieldBoard::GetBottomRow() const {
  std::vector<Square*> out;
  for (const SquareChainRef& chain : sequences_) {
    if (!chain->empty() && !chain->front()->IsNone()) {
      out.push_back(chain->front());
    }
  }
  return out;
}

std::vector<Square*> FieldBoard::GetTopRow() const {
  std::vector<Square*> topOfColumn(static_cast<std::size_t>(std::max(maxCols(), 0)), nullptr);
  std::vector<std::int32_t> columns;
  for (Square* s : squaresArray) {
    if (s == nullptr || s->IsNone()) {
      continue;
    }
    Square*& top = topOfColumn[static_cast<std::size_t>(s->col)];
    if (top == nullptr) {
      top = s;
      columns.push_back(s->col);
    }
  }
  std::vector<Square*> out;
  out.reserve(columns.size());
  for (std::int32_t col : columns) {
    out.push_back(topOfColumn[static_cast<std::size_t>(col)]);
  }
  return out;
}

std::vector<Waypoint> FieldBoard::GetWaypoints(Square* startSquare, Square* destSquare,
                                               std::vector<Square*> list) const {
  std::vector<Waypoint> path;
  FillWaypoints(startSquare, destSquare, list, path);
  return path;
}

void FieldBoard::GetWaypoints(Square* startSquare, Square* destSquare,
                              std::vector<Waypoint>& path) const {
  static const std::vector<Square*> none;
  FillWaypoints(startSquare, destSquare, none, path);
}

void FieldBoard::FillWaypoints(Square* startSquare, Square* destSquare,
                               const std::vector<Square*>& list,
                               std::vector<Waypoint>& path) const {
  // The squares after `list`: the start (when `list` is empty) and each free next one.
  // Walked twice, to count and to fill, so that a fall's path is one allocation at most.
  const auto walk = [&](auto&& visit) {
    std::size_t steps = 0;
    bool first = list.empty();
    for (Square* s = startSquare; s != nullptr && s != destSquare;) {
      CountStep(steps, squaresArray.size() + 1);
      if (first) {
        visit(s);
        first = false;
      }
      Square* n = s->nextSquare;
      // The target may be a square that lets no piece out again (an empty wire cage).
      if (n == nullptr || (!n->IsFree() && n != destSquare)) {
        break;
      }
      visit(n);
      s = n;
    }
  };
  std::size_t count = list.size();
  walk([&count](Square*) { ++count; });
  path.clear();
  // Room, too, for the squares the fall may still claim beyond its target, so that the
  // fall task's path grows in place instead of moving once more. An empty path asks for
  // no room: the caller then builds another.
  if (count > 0 && destSquare != nullptr) {
    count += static_cast<std::size_t>(std::max(destSquare->orderInSequence, 0));
  }
  path.reserve(count);
  const auto add = [&path](Square* s) { path.emplace_back(s->transform().position(), s); };
  for (Square* s : list) {
    add(s);
  }
  walk(add);
}

bool FieldBoard::CountedFalling(const BoardPiece& item) const {
  const auto bySearch = [this, &item] {
    return std::any_of(
        fallingCandies.begin(), fallingCandies.end(),
        [&item](const BoardPiece* other) { return other->instanceID == item.instanceID; });
  };
  bool counted = false;
  if (item.countedFallingBy == this && item.countedFallingSlot < fallingCandies.size() &&
      fallingCandies[item.countedFallingSlot] == &item) {
    counted = true;
  } else if (item.countedFallingBy != nullptr || item.instanceID == 0) {
    // Listed by another board (a copy's list), or a piece without an id of its own yet,
    // which any other such piece matches.
    counted = bySearch();
  }
#ifndef NDEBUG
  if (counted != bySearch()) {
    std::fprintf(stderr, "falling count disagrees with its list for piece %d\n", item.instanceID);
    std::abort();
  }
#endif
  return counted;
}

void FieldBoard::UncountFalling(BoardPiece& item) {
  if (item.countedFallingBy == this && item.countedFallingSlot < fallingCandies.size() &&
      fallingCandies[item.countedFallingSlot] == &item) {
    // Listed once: the last piece takes its place.
    BoardPiece* last = fallingCandies.back();
    fallingCandies[item.countedFallingSlot] = last;
    if (last->countedFallingBy == this)
      last->countedFallingSlot = item.countedFallingSlot;
    fallingCandies.pop_back();
    item.countedFallingBy = nullptr;
  } else if (item.countedFallingBy != nullptr) {
    std::erase(fallingCandies, &item);
    if (item.countedFallingBy == this)
      item.countedFallingBy = nullptr;
  }
#ifndef NDEBUG
  if (std::find(fallingCandies.begin(), fallingCandies.end(), &item) != fallingCandies.end()) {
    std::fprintf(stderr, "piece %d stopped falling but is still counted\n", item.instanceID);
    std::abort();
  }
#endif
}

void FieldBoard::OnFallStarted(BoardPiece* item) {
  if (item == nullptr || item->destroying) {
    return;
  }
  OnCandiesFallingStateChanged.Raise(true);
  if (!CountedFalling(*item)) {
    item->countedFallingBy = this;
    item->countedFallingSlot = fallingCandies.size();
    fallingCandies.push_back(item);
  }
}

void FieldBoard::OnFallStopped(BoardPiece* item) {
  if (item != nullptr) {
    UncountFalling(*item);
  }
  if (fallingCandies.empty()) {
    OnCandiesFallingStateChanged.Raise(false);
    host().FindMatches();
  }
}

}  // namespace duomatch
