/*
 * Forwards a replayed opponent swap to the dragged piece's own automated move.
 */
#include "items/swap_replay.h"

#include "items/item.h"

namespace duomatch {

void ReplayOpponentSwap(Item& draggedPiece, bool isHorizontalMovement, std::int32_t delta) {
  draggedPiece.AutomatedMoveSwitchDirection(isHorizontalMovement, delta);
}

}  // namespace duomatch
