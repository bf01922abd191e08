// FIXME: placeholder until the swap lands with its own definition of ReplayOpponentSwap;
// delete this file then. Until that, replaying an opponent's move ends the move-result
// task with this failure instead of leaving the build unlinkable.

#include <stdexcept>

#include "items/swap_replay.h"

namespace duomatch {

void ReplayOpponentSwap(Item& /*draggedPiece*/, bool /*isHorizontalMovement*/,
                        std::int32_t /*delta*/) {
  throw std::logic_error("the opponent's swap cannot be replayed: the swap is not built yet");
}

}  // namespace duomatch
