// The turn resolution loop: drives the cascade pass by pass until the board is at rest,
// and closes a seat's turn.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "board/field_board.h"
#include "board/linq_utils.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/text_format.h"
#include "items/combine_manager.h"
#include "items/destroying_pipeline.h"
#include "items/item.h"
#include "items/item_events.h"
#include "match/candy_board.h"

namespace duomatch {

namespace {

using ItemRefs = std::vector<engine::ObjectRef<Item>>;

// Refills `refs` with the Items behind `pieces`, keeping its room (grown once to the
// whole list, not a step at a time).
void SetRefs(ItemRefs& refs, const std::vector<BoardPiece*>& pieces) {
  refs.clear();
  refs.reserve(pieces.size());
  for (BoardPiece* piece : pieces)
    refs.emplace_back(AsItem(piece));
}

// Refills `out` with the pieces on the board's squares as the board lists them: square
// order, a piece on several squares once, optionally without those being destroyed. The
// loop asks for them in many frames of a cascade; the list keeps its room. A piece met
// again is known by its selection mark; these marks have the top bit set, so that they
// never equal one of the board's own selections.
void ListPieces(const FieldBoard& field, bool nonDestroying, std::vector<BoardPiece*>& out) {
  static std::atomic<std::uint64_t> lists{0};
  constexpr std::uint64_t kListMarks = std::uint64_t{1} << 63;
  const std::uint64_t mark = kListMarks | (lists.fetch_add(1, std::memory_order_relaxed) + 1);
  out.clear();
  for (const Square* square : field.squaresArray) {
    BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    if (piece == nullptr || piece->selectionMark == mark)
      continue;
    piece->selectionMark = mark;
    if (nonDestroying && piece->destroying)
      continue;
    out.push_back(piece);
  }
#ifndef NDEBUG
  if (out != field.GetItems(false, nullptr, nonDestroying)) {
    std::fprintf(stderr, "cascade piece list differs from the board's at frame %llu\n",
                 static_cast<unsigned long long>(engine::Time::frameCount()));
    std::abort();
  }
#endif
}

// Whether a piece on a square of the board, not being destroyed, passes `test`: a look
// without a list, before asking the board for one.
template <class Test>
bool AnyPieceOnBoard(const FieldBoard& field, Test test) {
  return std::any_of(field.squaresArray.begin(), field.squaresArray.end(),
                     [&test](const Square* square) {
                       const BoardPiece* piece = square != nullptr ? square->item() : nullptr;
                       return piece != nullptr && !piece->destroying && test(*AsItem(piece));
                     });
}

// A piece of a captured list that still counts: not freed and active.
bool StillPresent(const engine::ObjectRef<Item>& ref) {
  Item* item = ref.get();
  return item != nullptr && item->gameObject().activeInHierarchy();
}

// Whether a listed piece that still counts (not freed, active) has `flag` set. Asked in
// every frame of a cascade over every piece of the board: the look starts at the piece
// found last time (`from`), which mostly is still at it, so that a frame reads one piece
// rather than the board. The flag, false on most pieces, is read before the object's state.
bool AnyFlagged(const ItemRefs& items, bool BoardPiece::*flag, std::size_t& from) {
  const std::size_t count = items.size();
  if (from >= count)
    from = 0;
  bool found = false;
  for (std::size_t k = 0; k < count && !found; ++k) {
    const std::size_t i = from + k < count ? from + k : from + k - count;
    const Item* item = items[i].get();
    if (item != nullptr && item->*flag && item->gameObject().activeInHierarchy()) {
      from = i;
      found = true;
    }
  }
#ifndef NDEBUG
  const bool scanned = std::any_of(items.begin(), items.end(), [flag](const auto& ref) {
    const Item* item = ref.get();
    return item != nullptr && item->*flag && item->gameObject().activeInHierarchy();
  });
  if (scanned != found) {
    std::fprintf(stderr, "cascade piece look differs from a scan at frame %llu\n",
                 static_cast<unsigned long long>(engine::Time::frameCount()));
    std::abort();
  }
#endif
  return found;
}

bool AnyDestroying(const ItemRefs& items, std::size_t& from) {
  return AnyFlagged(items, &BoardPiece::destroying, from);
}

bool AnyFalling(const ItemRefs& items, std::size_t& from) {
  return AnyFlagged(items, &BoardPiece::falling, from);
}

// A wire whose square takes no more damage keeps its piece for good: destroying it
// changes nothing.
bool HeldForGood(const Item* item) {
  return item != nullptr && item->square != nullptr && item->square->HoldsPieceForGood();
}

// A match that destroying can change; one made only of pieces held for good would be
// found, marked and kept again on every pass, and the loop would never end.
bool CanBeDestroyed(const Combine& combine) {
  return std::any_of(combine.items.begin(), combine.items.end(),
                     [](const Item* item) { return !HeldForGood(item); });
}

bool AnyPiece(const std::vector<CombinePtr>& combines) {
  return std::any_of(combines.begin(), combines.end(),
                     [](const CombinePtr& c) { return c && CanBeDestroyed(*c); });
}

}  // namespace

void CandyBoard::FindMatches() {
  CustomLog::Log("Find Matches Called", LogType::debug);
  if (!FindMatchesStarted) {
    StartCoroutine(FallingDown());
  } else {
    checkMatchesAgain = true;
  }
}

bool CandyBoard::BoardAtRest(const std::vector<CombinePtr>& combines) const {
  return !AnyPiece(combines) && !field->DestroyingItemsExist() &&
         field->GetEmptySquares().empty() && !checkMatchesAgain;
}

void CandyBoard::MarkMatches(const std::vector<CombinePtr>& combines, CascadeLists& lists) {
  std::vector<const Combine*>& valid = lists.valid;
  valid.clear();
  for (const CombinePtr& combine : combines) {
    if (!combine || (!combine->items.empty() && !CanBeDestroyed(*combine)))
      continue;
    const bool protectedPiece = std::any_of(
        combine->items.begin(), combine->items.end(),
        [](const Item* item) { return item != nullptr && item->dontDestroyForThisCombine; });
    if (!protectedPiece)
      valid.push_back(combine.get());
  }
  for (const Combine* combine : valid) {
    if (combine->items.empty())
      continue;
    Item* chosen = LinqUtilsCC::NextRandom(combine->items);
    if (chosen != nullptr)
      chosen->SetNextType(combine->nextType);
  }
  std::vector<Item*>& destroyed = lists.destroyed;
  destroyed.clear();
  for (const Combine* combine : valid) {
    destroyed.insert(destroyed.end(), combine->items.begin(), combine->items.end());
  }
  // Raised even when empty: scoring resets its running count then.
  if (!ItemEvents::OnItemsDestroyed.Empty())
    ItemEvents::RaiseItemsDestroyed(destroyed);
  for (Item* item : destroyed) {
    if (item != nullptr)
      item->destroyNext = true;
  }
}

bool CandyBoard::CollectIngredients() {
  // An ingredient that has come down to a square with no square after it is collected
  // (this module's choice): it leaves the board, and what is above falls after it.
  bool collected = false;
  // Most boards hold none.
  if (!AnyPieceOnBoard(*field,
                       [](const Item& p) { return p.currentType == ItemsTypes::INGREDIENT; }))
    return collected;
  for (BoardPiece* item : field->GetItems(false, nullptr, true)) {
    if (item->currentType != ItemsTypes::INGREDIENT || item->falling || item->needFall ||
        item->square == nullptr || item->square->nextSquare != nullptr) {
      continue;
    }
    AsItem(item)->DestroyItem(false, true, AsItem(item), false);
    collected = collected || item->destroying;
  }
  return collected;
}

engine::Task CandyBoard::WaitForDestruction(CascadeLists& lists) {
  ListPieces(*field, false, lists.onBoard);
  ItemRefs& items = lists.destroying;
  SetRefs(items, lists.onBoard);
  // The wait's condition holds one reference, so that it is kept without an allocation.
  struct Watch {
    const ItemRefs& items;
    double start;
    std::size_t from = 0;
    bool Late() const { return engine::Time::time() - start > 1.0; }
    bool Destroying() { return AnyDestroying(items, from); }
  } watch{items, engine::Time::time()};
  // Like every wait, this one hands control back at least once. The task itself resumes
  // only when the destruction is over or has taken too long.
  for (;;) {
    co_await engine::WaitFramesWhile([&watch] { return !watch.Late() && watch.Destroying(); });
    // In time, the condition has just found no piece being destroyed.
    if (!watch.Late())
      break;
    // A destruction that was requested but never began must not hold the loop.
    for (const engine::ObjectRef<Item>& ref : items) {
      if (!StillPresent(ref) || !ref->destroying)
        continue;
      ref->destroying = false;
      ref->DestroyItem(false, true, nullptr, false);
    }
    if (!watch.Destroying())
      break;
  }
}

engine::Task CandyBoard::FallingDown() {
  FindMatchesStarted = true;
  // The pass's lists live in the task frame for the whole loop: waits refer to them, and
  // GCC 12 destroys loop-body locals of a suspended coroutine twice when it is stopped.
  CascadeLists lists = std::exchange(spareCascadeLists_, {});
  std::vector<Item*>& marked = lists.marked;
  ItemRefs& pieces = lists.pieces;
  ListPieces(*field, true, lists.onBoard);
  for (BoardPiece* item : lists.onBoard) {
    if (item->anim != nullptr)
      item->anim->StopPlayback();
  }
  destLoopIterations = 0;
  std::vector<CollectAnimation*> collecting;
  std::vector<CombinePtr> combines;
  std::size_t from = 0;  // where the look for a falling piece starts
  for (;;) {
    checkMatchesAgain = false;
    ++destLoopIterations;
    marked.clear();
    if (AnyPieceOnBoard(*field, [](const Item& p) { return p.destroyNext; })) {
      ListPieces(*field, true, lists.onBoard);
      for (BoardPiece* onBoard : lists.onBoard) {
        if (Item* item = AsItem(onBoard); item->destroyNext)
          marked.push_back(item);
      }
    }
    if (!marked.empty())
      co_await WaitWhileDestroyPipeline(marked, Delays{});
    co_await WaitForDestruction(lists);
    co_await engine::WaitWhile([this] { return StopFall(); });
    ListPieces(*field, false, lists.onBoard);
    SetRefs(pieces, lists.onBoard);
    co_await engine::WaitWhile([&pieces, &from] { return AnyFalling(pieces, from); });
    collecting = CollectTargets();
    co_await engine::WaitUntil([this, &collecting] { return CollectFinished(collecting); });
    if (CustomLog::Enabled())
      CustomLog::Log("Before Match Board State: " + field->GetBoardString(), LogType::debug);
    const bool collected = CollectIngredients();
    combines = combineManager.GetCombines(*field, true, ItemsTypes::NONE);
    if (!collected && BoardAtRest(combines))
      break;
    // Matches present after the first pass's waits are marked on the second pass.
    if (destLoopIterations < 2)
      continue;
    MarkMatches(combines, lists);
  }
  spareCascadeLists_ = std::move(lists);
  if (CustomLog::Enabled()) {
    CustomLog::Log("Final Board State: " + field->GetBoardString(), LogType::debug);
  }
  SetDragBlocked(false);
  if (CustomLog::Enabled()) {
    CustomLog::Log(engine::Format("Setting Find Matches False {0}", destLoopIterations),
                   LogType::debug);
  }
  SetfindMatchesStarted(false);
  checkMatchesAgain = false;
  const GameState status = TurnStatus();
  if (status == GameState::UserTurnFinished || status == GameState::Playing) {
    if (!animateItems.empty())
      co_await engine::WaitWhile([this] { return !animateItems.empty(); });
    OnTurnEnd.Raise();
  }
}

std::vector<CollectAnimation*> CandyBoard::CollectTargets() const {
  std::vector<CollectAnimation*> targets;
  for (CollectAnimation* animation : animateItems) {
    if (animation != nullptr && animation->target)
      targets.push_back(animation);
  }
  return targets;
}

bool CandyBoard::CollectFinished(const std::vector<CollectAnimation*>& animations) const {
  // An animation removes itself from the list when it ends.
  return std::none_of(animations.begin(), animations.end(), [this](CollectAnimation* a) {
    return std::find(animateItems.begin(), animateItems.end(), a) != animateItems.end();
  });
}

engine::Task CandyBoard::FinishUserTurn(std::int32_t seatIndex) {
  if (HostLink* link = HostLink::Current.get())
    link->DisableTurn(*this, seatIndex);
  if (!animateItems.empty())
    co_await engine::WaitWhile([this] { return !animateItems.empty(); });
  OnTurnEnd.Raise();
  CheckGameOver.Raise(SecondSeatMovesLeft());
}

}  // namespace duomatch
