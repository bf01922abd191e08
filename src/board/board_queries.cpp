// Selections over the board, the line search over the grid, and the board's copy.

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "board/board_host.h"
#include "board/board_piece.h"
#include "board/field_board.h"
#include "board/long_destroyable.h"
#include "board/piece_actions.h"
#include "board/square.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace duomatch {
namespace {

// Compares addresses rather than contents and scans the list from the front, so a call costs up to
// one pass over it.
bool Contains(const std::vector<BoardPiece*>& items, const BoardPiece* piece) {
  return std::find(items.begin(), items.end(), piece) != items.end();
}

// Both types have to be NONE: a piece with something set in nextType is not plain, even while its
// currentType is still NONE.
bool IsPlain(const BoardPiece& piece) {
  return piece.currentType == ItemsTypes::NONE && piece.nextType == ItemsTypes::NONE;
}

// Live components of type T on active objects, in scene order, appended to `out`.
template <class T>
void FindActive(const engine::Scene& scene, std::vector<T*>& out) {
  for (const engine::GameObject* root : scene.roots()) {
    if (!root->IsDestroyed()) {
      root->AppendComponentsInChildren<T>(out, false);
    }
  }
}

template <class T>
std::vector<T*> FindActive(const engine::Scene& scene) {
  std::vector<T*> out;
  FindActive(scene, out);
  return out;
}

// GetDestroyingItems and DestroyingItemsExist share this test so that the list and the yes/no
// answer agree on what counts as running.
bool StillRunning(const ILongDestroyable* d) {
  return !d->IsAnimationFinished() && d->CanBeStarted();
}

}  // namespace

// Returns each piece once, in grid order, even when several squares hold it. Instead of searching
// the result for duplicates, it stamps the piece with this selection's number, so the method
// writes to pieces although it is const. A null `exceptItems` excludes nothing, and pieces being
// destroyed are left out only when `nonDestroying` is set.
std::vector<BoardPiece*> FieldBoard::GetItems(bool onlySimple,
                                              const std::vector<BoardPiece*>* exceptItems,
                                              bool nonDestroying) const {
  // Numbered over all threads, so that a mark is never one made by another selection.
  static std::atomic<std::uint64_t> selections{0};
  // fetch_add returns the value before the addition, so the first selection is numbered 1. Relaxed
  // order is enough because only the uniqueness of the number matters, not its timing against
  // other memory.
  const std::uint64_t mark = selections.fetch_add(1, std::memory_order_relaxed) + 1;
  std::vector<BoardPiece*> items;
  items.reserve(squaresArray.size());
  for (const Square* square : squaresArray) {
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    // Every test after the first reads only the piece, so a piece seen once, taken or
    // not, is passed over when met again.
    if (piece == nullptr || piece->selectionMark == mark)
      continue;
    piece->selectionMark = mark;
    if ((exceptItems != nullptr && Contains(*exceptItems, piece)) ||
        (onlySimple && !IsPlain(*piece)) || (nonDestroying && piece->destroying)) {
      continue;
    }
    items.push_back(piece);
  }
  return items;
}

std::vector<Square*> FieldBoard::GetEmptySquares() const {
  std::vector<Square*> out;
  for (Square* s : squaresArray) {
    // The tests run left to right, so enterSquare is checked for null before its isEnterPoint is
    // read. A square that is empty but cut off, by a solid above or by having nothing upstream to
    // feed it, is not reported.
    if (s != nullptr && s->IsFree() && s->item() == nullptr && !s->IsHaveSolidAbove() &&
        s->linkedEnterSquare && s->enterSquare != nullptr && s->enterSquare->isEnterPoint &&
        s->IsFedFromUpstream()) {
      out.push_back(s);
    }
  }
  return out;
}

std::atomic<std::int64_t> ILongDestroyable::alive_{0};

// Lists the running long destructions with the lowest priority value first. The AnyAlive test
// comes first because it spares the walk over the whole scene.
std::vector<ILongDestroyable*> FieldBoard::GetDestroyingItems() const {
  if (!ILongDestroyable::AnyAlive())
    return {};
  std::vector<ILongDestroyable*> running = FindActive<ILongDestroyable>(scene());
  std::erase_if(running, [](const ILongDestroyable* d) { return !StillRunning(d); });
  // The stable sort keeps scene order between equal priorities, so the result does not vary from
  // one call to the next.
  std::stable_sort(running.begin(), running.end(),
                   [](const ILongDestroyable* a, const ILongDestroyable* b) {
                     return a->GetPriority() < b->GetPriority();
                   });
  return running;
}

bool FieldBoard::FindWhetherEverySquareHoldsAPiece() const {
  // The counters are read before the scan and stored after it. If something changed in between,
  // the older numbers would be kept, and they could not pass for the newer state.
  const std::uint64_t occupancy = Square::OccupancyChanges();
  const std::uint64_t freed = engine::Object::FreedCount();
  const std::uint64_t frame = engine::Time::frameCount();
  // Only a negative answer is reused, and only within the frame that found it. A gap closed later
  // in the same frame therefore shows up here from the next frame on.
  if (fullnessKnown_ && !everySquareFull_ && frame == fullnessFrame_)
    return false;
  // A grid with a gap is not known to be full.
  everySquareFull_ = std::all_of(squaresArray.begin(), squaresArray.end(), [](const Square* s) {
    return s != nullptr && (s->IsNone() || s->item() != nullptr);
  });
  fullnessKnown_ = true;
  fullnessOccupancy_ = occupancy;
  fullnessFreed_ = freed;
  fullnessFrame_ = frame;
  return everySquareFull_;
}

bool FieldBoard::DestroyingItemsExist() const {
  // Asked every frame of a cascade: the walk's list is kept for its capacity.
  if (!ILongDestroyable::AnyAlive())
    return false;
  // The list is a member that this const method overwrites, so its contents hold only until the
  // next call. Unlike GetDestroyingItems, nothing is filtered out or sorted, and the test stops at
  // the first running one.
  destroyingScratch_.clear();
  FindActive(scene(), destroyingScratch_);
  return std::any_of(destroyingScratch_.begin(), destroyingScratch_.end(), StillRunning);
}

// Tries each cell as the start of a group, column by column and from row 0 within a column. The
// record in countedSquares is shared with FindMatchesAround, and a piece already in it does not
// start another group.
std::vector<std::vector<BoardPiece*>> FieldBoard::GetMatches(FindSeparating separating,
                                                             std::int32_t matches) {
  // Starting from a fresh record keeps an earlier search from hiding pieces. It stays filled after
  // the call, and DeepCopy carries it over.
  countedSquares = CountedSquares();
  std::vector<std::vector<BoardPiece*>> groups;
  for (std::int32_t col = 0; col < maxCols(); ++col) {
    for (std::int32_t row = 0; row < maxRows(); ++row) {
      Square* square = GetSquare(col, row);
      const BoardPiece* piece = square->item();
      const bool counted =
          piece != nullptr &&
          std::any_of(countedSquares.begin(), countedSquares.end(),
                      [piece](const auto& entry) { return entry.second == piece; });
      if (counted) {
        continue;
      }
      std::vector<BoardPiece*> group =
          square->FindMatchesAround(separating, matches, &countedSquares);
      // The size is widened to a signed type so that a negative `matches` is not turned into a
      // huge unsigned number. With `matches` at 3, a group of 3 is kept and a group of 2 is
      // dropped.
      if (static_cast<std::int64_t>(group.size()) >= matches) {
        groups.push_back(std::move(group));
      }
    }
  }
  return groups;
}

// Draws from the plain pieces that are not being destroyed and throws away repeats. This ends only
// because GetItems returns distinct pieces and the target never exceeds their number.
std::vector<BoardPiece*> FieldBoard::GetRandomItems(std::int32_t count) const {
  std::vector<BoardPiece*> source = GetItems(true, nullptr, true);
  std::vector<BoardPiece*> picked;
  // With 5 pieces to choose from, a count of 8 becomes 5. A negative count becomes 0 and gives an
  // empty list without a draw.
  const auto wanted = static_cast<std::size_t>(
      std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(source.size())));
  while (picked.size() < wanted) {
    BoardPiece* piece = source[static_cast<std::size_t>(
        engine::Rng().Range(0, static_cast<std::int32_t>(source.size())))];
    if (!Contains(picked, piece)) {
      picked.push_back(piece);
    }
  }
  return picked;
}

std::vector<BoardPiece*> FieldBoard::GetItemsByColor(std::int32_t color) const {
  std::vector<BoardPiece*> items = GetItems(false, nullptr, true);
  std::erase_if(items, [color](const BoardPiece* piece) { return piece->color() != color; });
  return items;
}

// Works straight from the squares, not through GetItems, so a piece held by two squares is listed
// twice and pieces being destroyed stay in.
std::vector<BoardPiece*> FieldBoard::GetAllExtaItems() const {
  std::vector<BoardPiece*> items;
  for (const Square* square : squaresArray) {
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    if (piece != nullptr && piece->currentType != ItemsTypes::NONE && piece->Combinable) {
      items.push_back(piece);
    }
  }
  return items;
}

// Searches the scene instead of the grid, so a piece that no square holds yet is found too. What
// remains is waiting to fall but has not started; a piece without a top interface is treated as
// not static.
std::vector<BoardPiece*> FieldBoard::GetJustCreatedItems() const {
  std::vector<BoardPiece*> items = FindActive<BoardPiece>(scene());
  std::erase_if(items, [](const BoardPiece* piece) {
    const BoardPieceInterface* face = piece->GetTopItemInterface();
    const bool staticOnStart = face != nullptr && face->IsStaticOnStart();
    return !piece->JustCreatedItem() || !piece->needFall || piece->falling || staticOnStart;
  });
  return items;
}

// Chains are stored from their downstream end, so index 0 is the bottom. Each piece gets its
// square's index, gaps included: pieces at indices 0 and 2 keep 0 and 2. A piece met in several
// chains is listed for each and keeps the last index.
std::vector<BoardPiece*> FieldBoard::GetItemsFromBottomOrder() const {
  std::vector<BoardPiece*> items;
  for (const SquareChainRef& chain : sequences_) {
    for (std::size_t i = 0; i < chain->size(); ++i) {
      if (BoardPiece* piece = (*chain)[i]->item()) {
        piece->orderInSequence = static_cast<std::int32_t>(i);
        items.push_back(piece);
      }
    }
  }
  // Adds the pieces that no chain reached, leaving their orderInSequence as it was. This second
  // pass skips pieces being destroyed, whereas the pass over the chains does not.
  for (BoardPiece* piece : GetItems(false, nullptr, true)) {
    if (!Contains(items, piece)) {
      items.push_back(piece);
    }
  }
  return items;
}

std::vector<BoardPiece*> FieldBoard::GetLonelyItemsOrCage() const {
  std::vector<BoardPiece*> items;
  for (const Square* square : squaresArray) {
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    // Either reason is enough: no neighbours in the cross directions, or a square that does not
    // let its piece out.
    if (piece != nullptr && (square->GetAllNeghborsCross().empty() || !square->CanGoOut())) {
      items.push_back(piece);
    }
  }
  return items;
}

Square* FieldBoard::GetTopSquareInCol(std::int32_t col) const {
  for (std::int32_t row = 0; row < maxRows(); ++row) {
    Square* s = GetSquare(col, row);
    if (s != nullptr && s->IsFree()) {
      return s;
    }
  }
  return nullptr;
}

// Counts layers, not squares: a square with two layers of the named type adds 2.
std::int32_t FieldBoard::CountSquaresByType(std::string_view typeName) const {
  // Target class names may come with a namespace in front.
  if (const std::size_t dot = typeName.rfind('.'); dot != std::string_view::npos) {
    // Cuts at the last dot, so "A.B.Name" is compared as "Name". Only the local view moves; the
    // caller's text is unchanged.
    typeName.remove_prefix(dot + 1);
  }
  std::int32_t count = 0;
  for (const Square* square : squaresArray) {
    if (square == nullptr) {
      continue;
    }
    for (const auto& layer : square->subSquares) {
      if (layer && SquareTypeName(layer->type) == typeName) {
        ++count;
      }
    }
  }
  return count;
}

// Collects free squares with a free square directly above and below, grouped by row, and returns
// one row picked at random. The squares share a row but need not be side by side, and there may be
// fewer than `count`. Throws when no row qualifies.
std::vector<Square*> FieldBoard::GetSimpleItemsInRow(std::int32_t count) const {
  std::vector<std::vector<Square*>> groups;
  std::vector<std::int32_t> groupRows;
  for (Square* s : squaresArray) {
    if (s == nullptr) {
      continue;
    }
    const Square* below = s->GetNeighborBottom();
    const Square* above = s->GetNeighborTop();
    if (!s->GetSubSquare()->IsFree() || below == nullptr || !below->IsFree() || above == nullptr ||
        !above->IsFree()) {
      continue;
    }
    // groupRows and groups grow together, so the position of a row in one is the position of its
    // squares in the other.
    const auto it = std::find(groupRows.begin(), groupRows.end(), s->row);
    if (it == groupRows.end()) {
      groupRows.push_back(s->row);
      groups.push_back({s});
    } else {
      groups[static_cast<std::size_t>(it - groupRows.begin())].push_back(s);
    }
  }
  if (groups.empty()) {
    throw std::out_of_range("no row has free squares between free squares");
  }
  for (std::vector<Square*>& group : groups) {
    // A negative count is raised to 0 before the cast, which would otherwise make it an enormous
    // size. With a count of 3, a row of 5 keeps its first 3 squares.
    if (static_cast<std::int64_t>(group.size()) > std::max(count, 0)) {
      group.resize(static_cast<std::size_t>(std::max(count, 0)));
    }
  }
  return groups[static_cast<std::size_t>(
      engine::Rng().Range(0, static_cast<std::int32_t>(groups.size())))];
}

// Gives nine entries row by row, with the centre fifth. Callers use them without a null test, so
// GetSquare called with `true` has to yield a square for cells past the border as well.
std::vector<Square*> FieldBoard::GetSquaresAroundSquare(const Square& square) const {
  std::vector<Square*> around;
  around.reserve(9);
  for (std::int32_t row = square.row - 1; row <= square.row + 1; ++row) {
    for (std::int32_t col = square.col - 1; col <= square.col + 1; ++col) {
      around.push_back(GetSquare(col, row, true));
    }
  }
  return around;
}

// Finds pieces by casting a line from the centre to each of the nine squares, not by asking the
// squares for their items. Two lines can settle on the same piece, which is then listed twice.
std::vector<BoardPiece*> FieldBoard::GetItemsAround8(const Square& square) const {
  constexpr std::size_t kHitsConsidered = 3;
  std::vector<BoardPiece*> items;
  const engine::Vec2 from = square.transform().position().xy();
  for (const Square* target : GetSquaresAroundSquare(square)) {
    const engine::Vec2 to = target->transform().position().xy();
    std::vector<engine::RaycastHit2D> hits = engine::Physics2D::LinecastAll(from, to, "Item");
    // The cut comes before distances are compared, so a piece that is fourth among the hits is not
    // considered, however close it is to the target.
    if (hits.size() > kHitsConsidered) {
      hits.resize(kHitsConsidered);
    }
    BoardPiece* nearest = nullptr;
    float nearestDistance = 0;
    for (const engine::RaycastHit2D& hit : hits) {
      BoardPiece* piece = hit.collider->gameObject().GetComponentInParent<BoardPiece>();
      if (piece == nullptr) {
        continue;
      }
      const float d = engine::Distance(piece->transform().position().xy(), to);
      if (nearest == nullptr || d < nearestDistance) {
        nearest = piece;
        nearestDistance = d;
      }
    }
    if (nearest != nullptr) {
      items.push_back(nearest);
    }
  }
  return items;
}

std::vector<BoardPiece*> FieldBoard::GetItemsAround9(const Square& square) const {
  std::vector<BoardPiece*> items = GetItemsAround8(square);
  // Appended without checking whether a line has already found it, so callers must cope with the
  // same piece appearing twice.
  if (BoardPiece* own = square.item()) {
    items.push_back(own);
  }
  return items;
}

// The pieces are gathered in full before the first is destroyed, so the destruction cannot disturb
// the search. Without installed actions the pieces are left alone, but the blocks of the nine
// squares are still hit.
void FieldBoard::DestroyItemsAround(Square& square, BoardPiece* item1) {
  if (PieceActions* actions = PieceActions::Installed()) {
    for (BoardPiece* piece : GetItemsAround9(square)) {
      if (piece != nullptr && (piece->Combinable || piece->Explodable())) {
        actions->DestroyItem(*piece, false, true, item1, false);
      }
    }
  }
  for (Square* s : GetSquaresAroundSquare(square)) {
    s->DestroyBlock(false);
  }
}

// Turns up to two plain pieces into marmalade, passing over tutorial pieces and those being
// destroyed. With fewer candidates it makes fewer, and without installed actions it makes none.
void FieldBoard::CreateMarmalade() {
  PieceActions* actions = PieceActions::Installed();
  std::vector<BoardPiece*> candidates = GetItems(true, nullptr, true);
  std::erase_if(candidates, [](const BoardPiece* piece) { return piece->tutorialItem; });
  for (int made = 0; made < 2 && !candidates.empty() && actions != nullptr; ++made) {
    const auto index = static_cast<std::size_t>(
        engine::Rng().Range(0, static_cast<std::int32_t>(candidates.size())));
    BoardPiece* piece = candidates[index];
    actions->SetType(*piece, ItemsTypes::MARMALADE, false);
    // The chosen piece is removed by index, whatever SetType did to it, so it cannot be drawn
    // twice. The sweep after it also drops other candidates that have become marmalade or are
    // about to.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    std::erase_if(candidates, [](const BoardPiece* p) {
      return p->currentType == ItemsTypes::MARMALADE || p->nextType == ItemsTypes::MARMALADE;
    });
  }
}

// Builds the copy on a new object in the same scene. Squares are duplicated, but sequences_ and
// fallingCandies still refer to the original's squares and pieces; SetOrderInSequence would
// rebuild the chains. The cached fullness answer is not carried over.
FieldBoard& FieldBoard::DeepCopy() const {
  engine::GameObject& object = scene().CreateObject(gameObject().name() + " (copy)");
  FieldBoard& copy = object.AddComponent<FieldBoard>();
  copy.squareTemplate = squareTemplate;
  copy.squareSprite1 = squareSprite1;
  copy.outline1 = outline1;
  copy.outline2 = outline2;
  copy.outline3 = outline3;
  copy.teleportEffect = teleportEffect;
  copy.squareWidth = squareWidth;
  copy.squareHeight = squareHeight;
  copy.firstSquarePosition = firstSquarePosition;
  copy.countedSquares = countedSquares;
  copy.fieldData = fieldData;
  copy.pivot = pivot;
  copy.enterPoints = enterPoints;
  copy.IngredientsByEditor = IngredientsByEditor;
  copy.currentColor = currentColor;
  copy.targetColor = targetColor;
  copy.fallingCandies = fallingCandies;
  copy.host_ = host_;
  copy.sequences_ = sequences_;
  // Sized with nulls first so that each square keeps its index and a null entry stays null.
  copy.squaresArray.assign(squaresArray.size(), nullptr);
  for (std::size_t n = 0; n < squaresArray.size(); ++n) {
    if (const Square* s = squaresArray[n]) {
      copy.squaresArray[n] = &s->CopyInto(object);
    }
  }
  return copy;
}

}  // namespace duomatch
