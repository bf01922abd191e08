#include "items/combine_cleanup.h"

#include <algorithm>
#include <utility>

#include "board/field_board.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "items/combine_manager.h"
#include "items/item.h"

namespace duomatch {
namespace {

void Recolor(Item* piece) {
  if (piece != nullptr && !piece->tutorialItem) {
    piece->GenColor();
  }
}

// For the finder's result (CombinePtr) and its run list (Combine*) alike.
template <class List>
bool AnyHoldsPiece(const List& combines) {
  return std::any_of(combines.begin(), combines.end(),
                     [](const auto& c) { return !c->items.empty(); });
}

template <class List>
bool OnlyPrePlaced(const List& combines) {
  return std::all_of(combines.begin(), combines.end(), [](const auto& c) {
    return std::all_of(c->items.begin(), c->items.end(),
                       [](const Item* piece) { return piece->tutorialItem; });
  });
}

bool AnyFalling(const std::vector<BoardPiece*>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(), [](const BoardPiece* piece) {
    return piece->gameObject().activeInHierarchy() && piece->falling;
  });
}

}  // namespace

void ChangeFoundCombines(const std::vector<CombinePtr>& combines) {
  for (const CombinePtr& combine : combines) {
    for (Item* piece : combine->items) {
      Recolor(piece);
    }
  }
}

void ChangeFoundCombines(std::span<Combine* const> combines) {
  for (const Combine* combine : combines) {
    for (Item* piece : combine->items) {
      Recolor(piece);
    }
  }
}

void ChangeFoundCombines(const std::vector<std::vector<Item*>>& combines) {
  for (const std::vector<Item*>& pieces : combines) {
    for (Item* piece : pieces) {
      Recolor(piece);
    }
  }
}

engine::Task DeleteMatches(FieldBoard* board, CombineManager* manager,
                           std::function<void(GameState)> setGameStatus) {
  const std::vector<Combine*>* allFoundCombines = nullptr;
  std::vector<std::vector<Item*>> bonusCombines;
  for (;;) {
    const std::vector<CombinePtr>* combs =
        &manager->GetCombines(*board, allFoundCombines, ItemsTypes::NONE, true);
    ChangeFoundCombines(*combs);
    ChangeFoundCombines(*allFoundCombines);
    combs = &manager->GetCombines(*board, allFoundCombines, ItemsTypes::NONE, true);
    bonusCombines.clear();
    ChangeFoundCombines(bonusCombines);
    // Decided before the wait: the lists belong to the finder and change with any scan.
    const bool again =
        !combs->empty() || AnyHoldsPiece(*allFoundCombines) || !bonusCombines.empty();
    const bool stuck = again && OnlyPrePlaced(*combs) && OnlyPrePlaced(*allFoundCombines);
    co_await engine::EndOfFrame();
    if (!again) {
      break;
    }
    if (stuck) {
      // Nothing here can be recoloured, so every later pass would find the same run.
      CustomLog::Log("start-up clean-up leaves a match of pre-placed pieces on the board",
                     LogType::warning);
      break;
    }
  }

  for (BoardPiece* piece : board->GetItems(false, nullptr, true)) {
    AsItem(piece)->Hide(false);
  }
  // The list lives in the task's frame; the condition holds only a pointer to it, since
  // a condition that owns a vector is destroyed twice by this compiler's coroutines.
  const std::vector<BoardPiece*> pieces = board->GetItems(false, nullptr, false);
  co_await engine::WaitWhile([list = &pieces] { return AnyFalling(*list); });
  setGameStatus(GameState::WaitForPopup);
}

engine::TaskHandle StartDeleteMatches(FieldBoard& board, CombineManager& manager,
                                      std::function<void(GameState)> setGameStatus) {
  return board.StartCoroutine(DeleteMatches(&board, &manager, std::move(setGameStatus)));
}

}  // namespace duomatch
