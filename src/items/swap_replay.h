#pragma once
// The replay of the opponent's swap on the local board; the swap implements it.

#include <cstdint>

namespace duomatch {

class Item;

// Swaps `draggedPiece` with its neighbour as if the player had dragged it
// (AutomatedMoveSwitchDirection): along x when `isHorizontalMovement`, else along y, by
// `delta` squares in world axes (x -1 takes the right neighbour, y +1 the bottom one).
// Starts the swap and returns; the swap and the resolution loop play out in later frames.
void ReplayOpponentSwap(Item& draggedPiece, bool isHorizontalMovement, std::int32_t delta);

}  // namespace duomatch
