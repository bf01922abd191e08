#pragma once
// What the board asks of the match controller. The controller installs one on its board
// (FieldBoard::SetHost); a board without a host behaves as outside a match: status
// PrepareGame, no falls held back, no match search, destruction-loop count 0.

#include <cstdint>

#include "board/game_state.h"

namespace duomatch {

class FieldBoard;
class GameProperties;

class BoardHost {
 public:
  virtual ~BoardHost() = default;

  // The match status (the controller's gameStatus).
  virtual GameState gameStatus() const { return GameState::PrepareGame; }
  // Falls are held back (the controller's StopFall).
  virtual bool StopFall() const { return false; }
  // The last falling piece stopped: look for matches (the controller's FindMatches).
  virtual void FindMatches() {}
  // The controller's destruction-loop count, the guard value of layer damage.
  virtual std::int32_t destLoopIterations() const { return 0; }
  // The match search only takes just-created pieces (the controller's onlyFalling).
  virtual bool onlyFalling() const { return false; }
  // The table's properties, for the pre-sync state; nullptr when there are none.
  virtual GameProperties* Game() { return nullptr; }
  // The board has been built and filled: start the start-up match clean-up task.
  virtual void StartDeleteMatches(FieldBoard& /*board*/) {}
  // A square layer broke.
  virtual void PlayLayerBreakSound() {}
};

}  // namespace duomatch
