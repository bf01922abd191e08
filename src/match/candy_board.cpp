/*
 * Runs a match from the controller's side: it ties the host link, the Java bridge, the HUD and the
 * board together and keeps the turn status. Awake registers the controller and creates the bridge,
 * OnEnable subscribes to events, Start opens the exchange with the host, and OnDisable and
 * OnDestroy undo these steps. Status changes pass through SetGameStatus, which raises the change
 * event, reports the local move and updates move counts. The small classes at the end forward to
 * the controller, so that the board, the pieces and other callers reach it through narrow
 * interfaces.
 */
#include "match/candy_board.h"

#include <stdexcept>
#include <utility>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/camera.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "engine/sound_base.h"
#include "engine/text_format.h"
#include "engine/tween.h"
#include "i18n/language_translator.h"
#include "items/item.h"
#include "match/hud_port.h"

namespace duomatch {

CandyBoard::CandyBoard() = default;
CandyBoard::~CandyBoard() = default;

void CandyBoard::Awake() {
  CandyBoard* previous = Singelton.Register(this);
  MatchPort::Current.Register(&matchPort_);
  MatchCommands::Current.Register(&commands_);
  // The new controller is registered before the old one's object is destroyed, so the old one's
  // OnDestroy finds it is no longer the registered one and leaves the announced board alone.
  if (previous != nullptr && previous != this)
    previous->gameObject().scene().Destroy(previous->gameObject());
  HostLink* link = HostLink::Current.get();
  try {
    javaBridge = HostLink::Current.Required().CreateBridge();
  } catch (const std::exception& e) {
    // The match goes on without a bridge after a failure here, which is why the methods below test
    // javaBridge before they use it.
    CustomLog::Log(std::string("JavaBridge not created: ") + e.what(), LogType::debug);
    javaBridge.reset();
  }
  if (link != nullptr)
    link->initVexelThread();
  Item::SetMatchView(&matchView_);
}

void CandyBoard::OnEnable() {
  // Subscribes and stores the matching unsubscribe step. The event is captured by reference, so it
  // must still exist when OnDisable runs that step.
  auto hold = [this](auto& event, auto handler) {
    const engine::SubscriptionId id = event.Subscribe(std::move(handler));
    unsubscribers_.push_back([&event, id] { event.Unsubscribe(id); });
  };
  if (HostLink* link = HostLink::Current.get()) {
    // This assignment replaces the whole list, so it has to come before hold adds its own entry;
    // the other way round, that entry would be lost and OnTurnEnd never unsubscribed.
    unsubscribers_ = link->Subscribe({
        .onBoardDataRecieved = [this](levelData& level) { OnBoardDataRecieved(level); },
        .onBoardCheckRequested =
            [this](const std::vector<char>& colors) {
              if (field != nullptr)
                field->CheckIfBoardIsInSync(colors);
            },
        .onGameStart = [this] { OnGameStart(); },
        .onGameParamsSet = [this] { OnGameParamsSet(); },
    });
  }
  hold(OnTurnEnd, [this] { CheckTurn(); });
}

void CandyBoard::OnDisable() {
  for (auto& unsubscribe : unsubscribers_)
    unsubscribe();
  // Emptied so that the next OnEnable does not keep steps that have already run, which matters
  // when there is no host link to replace the list.
  unsubscribers_.clear();
}

void CandyBoard::Start() {
  gameObject().scene().tweens().Init(800);
  if (HostLink* link = HostLink::Current.get())
    link->StartEventProcessing(*this);
  if (javaBridge) {
    // The host gets its callback before it hears that the room is ready, so its answer has a
    // listener to go to.
    javaBridge->setVexelCallback();
    javaBridge->sendOnRoomReadyEvent();
  }
  if (HudPort* ui = hud()) {
    ui->LerpGameUiToNormal();
    ui->ShowTranslatedLoadingMenu(true, "Game Start");
  }
}

void CandyBoard::OnDestroy() {
  // A successor may have installed its own view in Awake already; only this controller's view is
  // taken out.
  if (Item::matchView() == &matchView_)
    Item::SetMatchView(nullptr);
  // The board was given a pointer to this controller's boardHost_ when it was built. It is cleared
  // while field still names the board, before SetField drops it.
  if (field != nullptr)
    field->SetHost(nullptr);
  // A successor controller's board stays the one announced.
  if (Singelton.get() == this && field != nullptr)
    SetField(nullptr);
  Singelton.Unregister(this);
  MatchPort::Current.Unregister(&matchPort_);
  MatchCommands::Current.Unregister(&commands_);
}

// Asked anew on each use and null without a host link, so callers test the result each time.
HudPort* CandyBoard::hud() const {
  const HostLink* link = HostLink::Current.get();
  return link != nullptr ? link->hud(*this) : nullptr;
}

void CandyBoard::SetGameStatus(GameState value) {
  // Worked out before turnStatus_ is overwritten. In the sequence Playing, Reconnecting, Playing,
  // GameStatus takes all three values while turnStatus_ stays at Playing, so the last step raises
  // no change event.
  const bool turnStatusChanged = value != GameState::Reconnecting && value != turnStatus_;
  if (value != GameState::Reconnecting)
    turnStatus_ = value;
  GameStatus.store(value, std::memory_order_release);
  CustomLog::Log(std::string("Game status ") + std::string(GameStateName(value)), LogType::debug);
  // Reconnecting arrives on the host's thread and is not the match's own status.
  if (turnStatusChanged)
    OnTurnStatusChanged.Raise(value);
  // Runs even if the status is the same as before: setting UserTurnFinished twice in the local
  // turn reports and counts two moves.
  switch (value) {
    case GameState::WaitForPopup:
      // WaitForPopup is only passed through. It marks the level as loaded and moves straight on to
      // WaitingForNextTurn, after the listeners have been told of WaitForPopup.
      levelLoaded = true;
      SetGameStatus(GameState::WaitingForNextTurn);
      break;
    case GameState::UserTurnFinished:
      CustomLog::Log(engine::Format("CUrrent Turn Index {0} mySeat Index {1}",
                                    GameProperties::currTurnIndex, Game.selfSeatIndex),
                     LogType::debug);
      if (Game.isMyTurn())
        ReportLocalMove();
      if (HudPort* ui = hud())
        ui->UpdateTimer(0, 0, false, Game.isMyTurn());
      break;
    case GameState::UserTurnTimeout:
      if (Game.isMyTurn()) {
        Player* local = LocalPlayer();
        // A turn that timed out uses up a move, but the local count stops at the total: with 20
        // moves in all, 19 becomes 20 and 20 stays.
        if (local != nullptr && local->moveCount() < Game.totalMovesCount) {
          local->SetMoveCount(local->moveCount() + 1);
        }
      } else if (Player* opponent = OpponentPlayer()) {
        opponent->SetMoveCount(opponent->moveCount() + 1);
      }
      CustomLog::Log("Skip Move Count", LogType::debug);
      if (HudPort* ui = hud())
        ui->UpdateTimer(0, 0, false, Game.isMyTurn());
      break;
    default:
      break;
  }
}

// Sends the host the squares of the last swap, dragged piece first, and then counts the move. If a
// piece or its square is missing it throws before anything is sent or counted. Without a bridge
// the move is still counted.
void CandyBoard::ReportLocalMove() {
  if (javaBridge) {
    Item* dragged = lastDraggedItem.get();
    Item* switched = lastSwitchedItem.get();
    if (dragged == nullptr || switched == nullptr || dragged->square == nullptr ||
        switched->square == nullptr) {
      throw std::logic_error("move report without the two swapped pieces on their squares");
    }
    javaBridge->sendUserMoveEvent(GetSquareNumber(dragged->square->row, dragged->square->col),
                                  GetSquareNumber(switched->square->row, switched->square->col));
  }
  if (Player* local = LocalPlayer()) {
    local->SetMoveCount(local->moveCount() + 1);
  } else {
    CustomLog::Log("PLayer is null", LogType::debug);
  }
}

// Seat 1's remaining moves: with 20 in all and 7 made, 13. Empty until that seat has been added to
// players.
std::optional<std::int32_t> CandyBoard::SecondSeatMovesLeft() const {
  const auto second = players.find(1);
  if (second == players.end())
    return std::nullopt;
  return Game.totalMovesCount - second->second.moveCount();
}

// The HUD decides which player is the local one, so without a HUD there is none and callers must
// handle null.
Player* CandyBoard::LocalPlayer() const {
  const HudPort* ui = hud();
  return ui != nullptr ? ui->ShownPlayer(true) : nullptr;
}

Player* CandyBoard::OpponentPlayer() const {
  const HudPort* ui = hud();
  return ui != nullptr ? ui->ShownPlayer(false) : nullptr;
}

void CandyBoard::SetDragBlocked(bool value) {
  // Set before the event, so that a handler reading the flag finds dragging unblocked. The event
  // is raised on each false, even if dragging was not blocked.
  dragBlocked = value;
  if (!value) {
    OnDragUnblocked.Raise();
    CustomLog::Log("Find Matches false Drag", LogType::debug);
  }
}

void CandyBoard::SetfindMatchesStarted(bool value) {
  FindMatchesStarted = value;
  if (!value)
    OnFindMatchesStop.Raise();
}

std::int32_t CandyBoard::GetSquareNumber(std::int32_t row, std::int32_t col) const {
  if (field == nullptr || !field->fieldData)
    throw std::logic_error("no board to number squares");
  // Squares are numbered row by row from 0: with 9 columns, row 2 and column 4 give 4 + 2 * 9 =
  // 22.
  return col + row * field->fieldData->maxCols;
}

void CandyBoard::OnGameParamsSet() {
  // Raised on the host's thread; the camera's background alpha is safe to set there.
  if (engine::Camera* camera = mainCamera.load(std::memory_order_acquire)) {
    camera->SetBackgroundAlpha(1.0f);
  }
}

// The start may come before the board. The value is then kept in alpha, which BuildBoard applies
// to the new board; an existing board gets its target colour changed instead.
void CandyBoard::OnGameStart() {
  if (field == nullptr) {
    alpha = 1;
  } else {
    field->targetColor.a = 1.0f;
  }
}

void CandyBoard::InitPlayers() {
  for (std::int32_t seat : {0, 1}) {
    // try_emplace leaves an existing seat untouched, so a second call with the seats still in
    // place throws at seat 0 and keeps the players' figures.
    auto [it, added] = players.try_emplace(seat);
    if (!added)
      throw std::invalid_argument("An item with the same key has already been added");
    it->second.seatIndex = seat;
  }
}

void CandyBoard::LeaveTable() {
  if (HudPort* ui = hud())
    ui->ShowLoadingMenu(true, "Please wait...");
  // The leave goes through the registered controller, which need not be this one. Its
  // leaveRequested is set first, and stays set even when there is no bridge to carry the event.
  CandyBoard* registered = Singelton.get();
  if (registered != nullptr)
    registered->leaveRequested = true;
  if (registered != nullptr && registered->javaBridge) {
    registered->javaBridge->sendLeaveTableEvent(registered->Game.tableId,
                                                registered->Game.selfSeatIndex);
  }
}

void CandyBoard::OpenTermsAndCondition() {
  if (javaBridge)
    javaBridge->ShowTermsAndCondition();
}

void CandyBoard::SendCallToOpenUserProfile(const std::string& uid) {
  if (javaBridge)
    javaBridge->showProfileDialog(uid);
}

void CandyBoard::SetField(FieldBoard* board) {
  field = board;
  // Raised after the assignment, so handlers that read field see the new board. A null board tells
  // them that the old one is gone.
  OnFieldChanged.Raise(board);
}

void ControllerCommands::LeaveTable() {
  board_.LeaveTable();
}
void ControllerCommands::SendCallToOpenUserProfile(const std::string& uid) {
  board_.SendCallToOpenUserProfile(uid);
}
void ControllerCommands::updateMusicPref(bool value) {
  if (board_.javaBridge)
    board_.javaBridge->updateMusicPref(value);
}
void ControllerCommands::updateSoundPref(bool value) {
  if (board_.javaBridge)
    board_.javaBridge->updateSoundPref(value);
}

// ---- The controller as the board and the pieces see it. ----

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
  // Points into the controller, so it must not be kept beyond the controller's life.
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
  auto it = board_.players.find(seatIndex);
  if (it == board_.players.end())
    return std::nullopt;
  const Player& player = it->second;
  // A copy of the figures at this moment; later changes to the player do not show in it.
  return SeatFigures{player.score(), player.skips(), player.moveCount()};
}
LIMIT ControllerMatchPort::limitType() const {
  return board_.limitType;
}
std::int32_t ControllerMatchPort::totalMovesCount() const {
  return board_.Game.totalMovesCount;
}
// ReportLocalMove reads this pair, so it has to be set before the status becomes UserTurnFinished.
void ControllerMatchPort::SetLastSwap(Item* dragged, Item* partner) {
  board_.lastDraggedItem = dragged;
  board_.lastSwitchedItem = partner;
}
void ControllerMatchPort::StartSwap(engine::Task swap) {
  // The swap runs as a coroutine of the controller, not of the caller that made the task.
  board_.StartCoroutine(std::move(swap));
}

GameState ControllerMatchView::gameStatus() const {
  // Answers with the turn status, as the board host does, so pieces and board decide on the same
  // value.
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
