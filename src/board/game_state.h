#pragma once
// The match status. The values travel in logs and the scriptable host's state.

#include <cstdint>
#include <string_view>

namespace duomatch {

enum class GameState : std::int32_t {
  PrepareGame = 0,
  RegenLevel = 1,
  Tutorial = 2,
  Pause = 3,
  Playing = 4,
  GameOver = 5,
  WaitForPopup = 6,
  WaitAfterClose = 7,
  BlockedGame = 8,
  UserTurnFinished = 9,
  UserTurnTimeout = 10,
  WaitingForNextTurn = 11,
  Reconnecting = 12,
};

std::string_view GameStateName(GameState state);

}  // namespace duomatch
