/*
 * Gives each match status the text of its enumerator as a view of a string literal, so the result
 * stays valid without anyone owning it.
 */
#include "board/game_state.h"

namespace duomatch {

std::string_view GameStateName(GameState state) {
  switch (state) {
    case GameState::PrepareGame:
      return "PrepareGame";
    case GameState::RegenLevel:
      return "RegenLevel";
    case GameState::Tutorial:
      return "Tutorial";
    case GameState::Pause:
      return "Pause";
    case GameState::Playing:
      return "Playing";
    case GameState::GameOver:
      return "GameOver";
    case GameState::WaitForPopup:
      return "WaitForPopup";
    case GameState::WaitAfterClose:
      return "WaitAfterClose";
    case GameState::BlockedGame:
      return "BlockedGame";
    case GameState::UserTurnFinished:
      return "UserTurnFinished";
    case GameState::UserTurnTimeout:
      return "UserTurnTimeout";
    case GameState::WaitingForNextTurn:
      return "WaitingForNextTurn";
    case GameState::Reconnecting:
      return "Reconnecting";
  }
  // Reached by a number outside the enumeration, such as 13 cast to GameState; leaving out a
  // default lets compilers warn about an unnamed enumerator.
  return "Unknown";
}

}  // namespace duomatch
