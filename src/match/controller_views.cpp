#include "match/controller_views.h"

#include "match/candy_board.h"
#include "match/sound_base.h"

namespace duomatch {

// The board and the pieces see the match's own status: a reconnect notice from the
// host must not change how a cascade plays out, which both devices play alike.
GameState ControllerBoardHost::gameStatus() const {
  return board_.TurnStatus();
}
bool ControllerBoardHost::StopFall() const {
  return board_.StopFall();
}
void ControllerBoardHost::FindMatches() {
  board_.FindMatches();
}
std::int32_t ControllerBoardHost::destLoopIterations() const {
  return board_.destLoopIterations;
}
bool ControllerBoardHost::onlyFalling() const {
  return board_.onlyFalling;
}
GameProperties* ControllerBoardHost::Game() {
  return &board_.Game;
}
void ControllerBoardHost::StartDeleteMatches(FieldBoard& field) {
  board_.StartDeleteMatches(field);
}
void ControllerBoardHost::PlayLayerBreakSound() {
  SoundBase::PlayOneShot(SoundBase::kBlockBreak);
}

GameState ControllerMatchView::gameStatus() const {
  return board_.TurnStatus();
}
bool ControllerMatchView::FindMatchesStarted() const {
  return board_.FindMatchesStarted;
}
const FieldBoard* ControllerMatchView::field() const {
  return board_.field;
}
LIMIT ControllerMatchView::limitType() const {
  return board_.limitType;
}
const engine::AnimationCurve& ControllerMatchView::fallingCurve() const {
  return board_.fallingCurve;
}
float ControllerMatchView::waitAfterFall() const {
  return board_.waitAfterFall;
}

}  // namespace duomatch
