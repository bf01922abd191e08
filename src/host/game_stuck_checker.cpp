/*
 * Turns elapsed frame time and successive copies of the board's text into a report for the host.
 * Update runs three countdowns: to the next board sample, to the end of the unchanged period and
 * to the next network mark. A differing sample or new table info restarts the unchanged period.
 * Start must load the countdowns before the first Update.
 */
#include "host/game_stuck_checker.h"

#include <string_view>

#include "board/field_board.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "engine/text_format.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "match/candy_board.h"

namespace duomatch {

namespace {

CandyBoard* Controller() {
  return CandyBoard::Singelton.get();
}

// The board's own text, read in place: a sample copies it into the checker's string,
// whose room lasts from sample to sample.
std::string_view BoardString() {
  // Without a match or a board the text is empty, so a sample compares a missing board like any
  // other state.
  CandyBoard* controller = Controller();
  if (controller == nullptr || controller->field == nullptr)
    return {};
  return controller->field->GetBoardString();
}

}  // namespace

void GameStuckChecker::OnEnable() {
  newEventSubscription_ = engine::ScopedSubscription(GameEventHandler::onNewEventRecieved,
                                                     [this] { OnNewEventRecieved(); });
  thresholdSubscription_ =
      engine::ScopedSubscription(JavaBridge::onGameStuckThresholdReceived,
                                 [this](std::int32_t seconds) { SetStateCheckTimer(seconds); });
  gtiSubscription_ = engine::ScopedSubscription(GameEventHandler::OnGtiReceived,
                                                [this](const GTI& gti) { OnGtiReceived(gti); });
}

void GameStuckChecker::OnDisable() {
  newEventSubscription_.Reset();
  thresholdSubscription_.Reset();
  gtiSubscription_.Reset();
}

void GameStuckChecker::SetStateCheckTimer(std::int32_t value) {
  CustomLog::Log(engine::Format("Setting game Check timer to {0}", value), LogType::debug);
  if (value < 1) {
    off_.store(true);
    CustomLog::Log(engine::Format("Game check timer {0} is below 1 s: the stuck-board "
                                  "watchdog is off",
                                  value),
                   LogType::warning);
    return;
  }
  // The period is stored before off_ is cleared, so an Update that sees the watchdog come back on
  // finds the full new countdown. ResetTimer must not be called here: it clears networkStability,
  // a plain string that the main thread appends to.
  stateCheckTime.store(static_cast<float>(value));
  tempStateChecker.store(static_cast<float>(value));
  off_.store(false);
}

void GameStuckChecker::OnGtiReceived(const GTI& /*gti*/) {
  ResetTimer();
}

void GameStuckChecker::ResetTimer() {
  tempStateChecker.store(stateCheckTime.load());
  networkStability.clear();
}

void GameStuckChecker::AppendNetworkState() {
  CandyBoard* controller = Controller();
  const bool reconnecting =
      controller != nullptr && controller->gameStatus() == GameState::Reconnecting;
  // Without a controller the second counts as normal.
  networkStability += reconnecting ? "0" : "1";
  oneSecondTimer = 1;
}

void GameStuckChecker::Start() {
  tempTimer = boardCheckThreshold;
  // The countdown is initialised to 0, which Update would take for a period already run out.
  tempStateChecker.store(stateCheckTime.load());
}

void GameStuckChecker::Update() {
  if (off_.load())
    return;
  const auto dt = static_cast<float>(engine::Time::deltaTime());
  tempTimer -= dt;
  // fetch_sub, so that a new period stored by the host's thread meanwhile is not lost.
  tempStateChecker.fetch_sub(dt);
  oneSecondTimer -= dt;

  // Sampling comes before the expiry check, so a change seen in this frame holds back the report.
  // With 3 s and 30 s, a change at 4 s is seen at about 6 s and, if nothing else moves, reported
  // at about 36 s.
  if (tempTimer <= 0) {
    tempTimer = boardCheckThreshold;
    newBoardState.assign(BoardString());
    if (newBoardState != oldBoardState) {
      ResetTimer();
      oldBoardState = newBoardState;
    }
  }
  if (tempStateChecker.load() <= 0) {
    // The report reads networkStability, so it must go out before ResetTimer clears it. A board
    // that stays still is reported again after each further period.
    BoardStateNotChangedForThresholdPeriod();
    ResetTimer();
  }
  if (oneSecondTimer <= 0)
    AppendNetworkState();
}

void GameStuckChecker::BoardStateNotChangedForThresholdPeriod() {
  CandyBoard* controller = Controller();
  if (controller == nullptr || !controller->javaBridge)
    return;
  const FieldBoard* board = controller->field;
  const std::string inView = board != nullptr ? (board->checkIsInView() ? "True" : "False") : "";
  const GameEventHandler* handler = controller->gameEventHandler;
  const std::string meta = engine::Format(
      "User {0} , for {1} seconds NetworkState {2} coroutineQueue {3} isBoardInView {4}",
      controller->Game.myUid(), stateCheckTime.load(), networkStability,
      handler != nullptr ? handler->GetFrameTaskCount() : 0, inView);
  controller->javaBridge->logAnalyticsEventToClevertap(
      "BOARD_STATE_NOT_CHANGED", controller->Game.tableId, oldBoardState, "", meta);
}

}  // namespace duomatch
