/*
 * Answers the questions of the board, the pieces and the input side from one CandyBoard, and
 * passes their requests on to it. The adapters keep no state beyond that reference, so an answer
 * reflects the controller at the moment of the call. Requests go through the controller's own
 * methods where it has them, which keeps their side effects; the last swap is written straight to
 * its fields.
 */
#include "match/controller_views.h"

#include <utility>

#include "engine/sound_base.h"
#include "match/candy_board.h"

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
// FallingDown sets the count to 0 and raises it at the start of each pass, so it reads 1 during
// the first.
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

FieldBoard* ControllerMatchPort::field() const {
  return board_.field;
}
CombineManager& ControllerMatchPort::combineManager() {
  return board_.combineManager;
}
GameState ControllerMatchPort::TurnStatus() const {
  return board_.TurnStatus();
}
// Unlike TurnStatus, this is the status shown, which can turn to Reconnecting at any moment.
GameState ControllerMatchPort::gameStatus() const {
  return board_.gameStatus();
}
bool ControllerMatchPort::DragBlocked() const {
  return board_.DragBlocked();
}
bool ControllerMatchPort::leaveRequested() const {
  return board_.leaveRequested;
}
std::int32_t ControllerMatchPort::selfSeatIndex() const {
  return board_.Game.selfSeatIndex;
}
bool ControllerMatchPort::isMyTurn() const {
  return board_.Game.isMyTurn();
}
bool ControllerMatchPort::StopFall() const {
  return board_.StopFall();
}
bool ControllerMatchPort::FindMatchesStarted() const {
  return board_.FindMatchesStarted;
}
// While a cascade runs this only sets checkMatchesAgain, so a second loop never starts beside it.
void ControllerMatchPort::FindMatches() {
  board_.FindMatches();
}
void ControllerMatchPort::SetGameStatus(GameState value) {
  board_.SetGameStatus(value);
}
void ControllerMatchPort::SetDragBlocked(bool value) {
  board_.SetDragBlocked(value);
}
std::optional<SeatFigures> ControllerMatchPort::Seat(std::int32_t seatIndex) const {
  // find, not operator[], so that asking about an unknown seat does not add a player to the map.
  auto it = board_.players.find(seatIndex);
  if (it == board_.players.end())
    return std::nullopt;
  const Player& player = it->second;
  // A copy of the figures: later changes to the player do not reach it.
  return SeatFigures{player.score(), player.skips(), player.moveCount()};
}
LIMIT ControllerMatchPort::limitType() const {
  return board_.limitType;
}
std::int32_t ControllerMatchPort::totalMovesCount() const {
  return board_.Game.totalMovesCount;
}
void ControllerMatchPort::SetLastSwap(Item* dragged, Item* partner) {
  board_.lastDraggedItem = dragged;
  board_.lastSwitchedItem = partner;
}
// The controller runs the swap as its own coroutine; the task is moved in, so the caller gives it
// up.
void ControllerMatchPort::StartSwap(engine::Task swap) {
  board_.StartCoroutine(std::move(swap));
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
