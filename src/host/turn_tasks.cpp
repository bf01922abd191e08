// Turn start, time-out and leave: who has the turn, with how much time, and who is gone.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "board/field_board.h"
#include "engine/camera.h"
#include "engine/custom_log.h"
#include "engine/log.h"
#include "engine/prefs_manager.h"
#include "engine/text_format.h"
#include "engine/transform.h"
#include "engine/vibration.h"
#include "host/event_bounds.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/kalvo_utils.h"
#include "host/response_codes.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "match/hud_port.h"
#include "match/player.h"
#include "scoring/score_manager.h"

namespace duomatch {

namespace {

// Looked up on each call instead of being kept, because the controller can be absent; callers must
// test the result.
CandyBoard* Controller() {
  return CandyBoard::Singelton.get();
}

// Whether the running turn is the local player's; without a controller no seat is.
bool LocalTurn() {
  const CandyBoard* controller = Controller();
  return controller != nullptr && controller->Game.isMyTurn();
}

// nullptr covers two cases: no controller, or a controller that has no board.
FieldBoard* Board() {
  CandyBoard* controller = Controller();
  return controller != nullptr ? controller->field : nullptr;
}

// to_chars writes the shortest text that reads back as the same float, whatever the locale and
// without a terminating zero, so the end comes from result.ptr. 2.5 gives "2.5" and 3.0 gives "3";
// 32 characters are enough for any float.
std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string PositionText(const engine::Vec3& v) {
  return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + ")";
}

std::string RectText(const engine::Rect& r) {
  return "(x:" + FloatText(r.x) + ", y:" + FloatText(r.y) + ", width:" + FloatText(r.width) +
         ", height:" + FloatText(r.height) + ")";
}

// A difference of two server times from outside data, saturated instead of overflowing.
std::int64_t MillisBetween(std::int64_t later, std::int64_t earlier) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(later, earlier, &difference)) {
    // A subtraction overflows only when the operands differ in sign, so the sign of earlier tells
    // the direction: 1 minus the smallest int64 is too large and gives the maximum, while -2 minus
    // the largest int64 is too small and gives the minimum.
    return earlier < 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
  }
  return difference;
}

// Casting a float outside the int32 range is undefined, so both ends are clamped first.
// 2147483648.0f is one more than the maximum, hence >=, while its negative still fits, hence the
// strict <. 27.5 gives 28.
std::int32_t CeilToInt(float value) {
  const float up = std::ceil(value);
  if (up >= 2147483648.0f)
    return std::numeric_limits<std::int32_t>::max();
  if (up < -2147483648.0f)
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(up);
}

// The player of a seat that must have one.
Player& SeatPlayer(CandyBoard& controller, std::int32_t seat) {
  // The throw ends the whole turn start: ProcessUserTurnStartedResponse catches it, so entries
  // applied earlier stay, but the turn is not handed over.
  auto found = controller.players.find(seat);
  if (found == controller.players.end())
    throw std::out_of_range(engine::Format("no player at seat {0}", seat));
  return found->second;
}

// A trace only reports: a seat without a player shows score 0.
std::int32_t TraceScore(const CandyBoard& controller, std::int32_t seat) {
  auto found = controller.players.find(seat);
  return found != controller.players.end() ? found->second.score() : 0;
}

}  // namespace

// Each event lambda is a plain function that returns the task, and the task takes the JSON by
// value, so the text lives in the coroutine's own frame while it is suspended. Leaving is
// different: its handler gets the text by reference and runs to the end without waiting. The
// lambdas hold this, so the handler must exist for as long as they can be called.
void GameEventHandler::InstallEventTasks() {
  SetEventTask(ResponseCodes::GetTableInfoResp,
               [this](std::string json) { return ProcessGetTableInfo(std::move(json)); });
  SetEventTask(ResponseCodes::UserTurnStartedResp, [this](std::string json) {
    return ProcessUserTurnStartedResponse(std::move(json));
  });
  SetEventTask(ResponseCodes::TurnTimeoutResp,
               [this](std::string json) { return ProcessTurnTimeOutResponse(std::move(json)); });
  SetEventTask(ResponseCodes::MoveUserKukriResp,
               [this](std::string json) { return MoveUserResponseReceived(std::move(json)); });
  SetLeaveHandler([this](const std::string& json) { ProcessLeaveTableResponse(json); });
}

// The turn start polls this while it waits, so a missing controller must count as not busy, or the
// wait would have nothing to end it. A running match search counts as busy before scoring is
// asked.
bool GameEventHandler::IsBoardBusy() {
  CandyBoard* controller = Controller();
  if (controller == nullptr)
    return false;
  if (controller->FindMatchesStarted)
    return true;
  if (const ScoreManager* scoring = ScoreManager::Singelton)
    return !scoring->IsBoardStable();
  // Without scoring only the drag block is left of its stability test.
  return controller->DragBlocked();
}

// The table's own turn time is used once table info has been stored, and the slow-table value
// until then. A relaxed load is enough because no other data is read on the strength of this
// number.
std::int32_t GameEventHandler::GetTableTurnTime() const {
  if (gti)
    return gti->data.stt;
  return GameProperties::SLOW_TABLE_TIMER.load(std::memory_order_relaxed);
}

// Takes the time since sending off the seconds left at that moment, rounds up and caps the result
// at the table's turn time. 30 seconds sent 2.5 seconds ago leave 27.5, so 28; a send time 4
// seconds ahead of the clock gives 34, cut to 30 if that is the turn time. The result is zero or
// negative once the time has run out: SetPlayerTurn raises it to 0, and RestoreRunningTurn ignores
// anything below 1.
std::int32_t GameEventHandler::SecondsLeftSince(std::int32_t secondsAtSend, std::int64_t sentAt,
                                                std::string_view pattern) const {
  const float elapsed =
      static_cast<float>(MillisBetween(KalvoUtils::CurrentTimeMillis(), sentAt)) / 1000.0f;
  // The pattern's placeholders must follow this order: seconds at sending, now, send time,
  // elapsed, skew. The clock is read again for the log, so the logged time can be slightly later
  // than the one used for elapsed.
  CustomLog::Log(engine::Format(pattern, secondsAtSend, KalvoUtils::CurrentTimeMillis(), sentAt,
                                FloatText(elapsed), GameProperties::skew.load()),
                 LogType::debug);
  return std::min(CeilToInt(static_cast<float>(secondsAtSend) - elapsed), GetTableTurnTime());
}

// Only a missing bridge stops the trace. Without a board, table info or a controller it still goes
// out, with empty texts or zero scores in their place.
void GameEventHandler::SendEventTrace(std::string_view eventName, const std::string& serverState) {
  if (_javaBridge == nullptr)
    return;
  CandyBoard* controller = Controller();
  FieldBoard* board = Board();
  const std::string clientState = board != nullptr ? board->getCurrentBoardState() : "";
  const std::string tableId = gti ? gti->data._id : "";
  _javaBridge->logAnalyticsEventToFirebase(tableId, std::string(eventName), clientState,
                                           serverState,
                                           controller != nullptr ? TraceScore(*controller, 0) : 0,
                                           controller != nullptr ? TraceScore(*controller, 1) : 0);
}

// Compares localScore, not score(), with the server's value and changes nothing. After a stay in
// the background or a reconnect a difference is neither logged nor sent.
void GameEventHandler::ReportScoreMismatch(const Player& player, const PlayerData& server,
                                           std::string_view trace) {
  if (player.localScore == server.score || wasInBackground || wasReconnecting.load())
    return;
  CustomLog::Log(engine::Format("SCORE_MISMATCH : Server Score {0} localScore {1} for SI {2} "
                                "wasInBackground {3} wasReconnecting {4}",
                                server.score, player.localScore, server.si, wasInBackground,
                                wasReconnecting.load()),
                 LogType::debug);
  if (_javaBridge == nullptr)
    return;
  CandyBoard* controller = Controller();
  _javaBridge->logAnalyticsEventToClevertap(
      "SCORE_MISMATCH", controller != nullptr ? controller->Game.tableId : "",
      std::to_string(player.localScore), std::to_string(server.score),
      engine::Format(std::string(trace) + " seat Index {0} id {1}", server.si, server.id));
}

// The steps before the read run even for an event that cannot be read. The rest waits until the
// board is idle, so that the sync check does not compare a board that is still changing. Both
// exits call LeaveRunningList with this event's code.
engine::Task GameEventHandler::ProcessUserTurnStartedResponse(std::string eventJson) {
  if (hud != nullptr)
    hud->ShowLoadingMenu(false, "");
  CheckBoardIsVisible();
  onGameStart.Raise();

  const engine::Result<UTS::Data> data = ReadUTSData(eventJson);
  if (!data) {
    CustomLog::Log("Turn start not read: " + data.error().reason, LogType::warning);
    LeaveRunningList(ResponseCodes::UserTurnStartedResp);
    co_return;
  }
  co_await engine::WaitWhile([] { return IsBoardBusy(); });

  try {
    ApplyTurnStart(*data);
  } catch (const std::exception& ex) {
    DoOnException(ex, "ProcessUserTurnStartedResponse");
  }

  // Cleared only after ApplyTurnStart, which reads both flags to decide whether mismatches are
  // reported. An exception there does not keep them set, but an unreadable event returns earlier
  // and does.
  wasInBackground = false;
  wasReconnecting.store(false);
  LeaveRunningList(ResponseCodes::UserTurnStartedResp);
  co_await engine::NextFrame();
}

// The order matters: request missing table info, trace and compare the board, take over the
// server's scores, finish a local turn that is still open, and only then start the next one.
void GameEventHandler::ApplyTurnStart(const UTS::Data& data) {
  // This must stand before the return below, because a table without a board is the very case in
  // which GTI_FAILED gets set.
  if (GTI_FAILED && !data.tbid.empty() && _javaBridge != nullptr)
    _javaBridge->sendGTIEvent(data.tbid);
  // Without a board (its level could not be built) there is no turn to play.
  if (!gti || Board() == nullptr)
    return;
  SendEventTrace("UTS", data.bfs);

  if (FieldBoard* board = Board()) {
    const bool inSync = board->CheckIfBoardIsInSync(std::span<const char>(data.bfs));
    if (!inSync) {
      CustomLog::Log(engine::Format("BOARD_MISMATCH : wasInBackground {0} wasReconnecting {1}",
                                    wasInBackground, wasReconnecting.load()),
                     LogType::debug);
      // The log line above is written either way; the analytics event is sent only when neither
      // the background nor a reconnect can explain the difference. Controller() needs no null test
      // here, since Board() found the board through it.
      if (!wasInBackground && !wasReconnecting.load() && _javaBridge != nullptr) {
        const GameProperties& game = Controller()->Game;
        _javaBridge->logAnalyticsEventToClevertap("BOARD_MISMATCH", game.tableId,
                                                  game.oldBoardStateBeforeSync.value_or(""),
                                                  data.bfs, "");
      }
    }
  }
  ApplyTurnStartScores(data.tbdata);

  CandyBoard* controller = Controller();
  // The local turn is still open; a reconnect notice shown meanwhile does not close it.
  if (data.pt != -1 && controller != nullptr && controller->TurnStatus() == GameState::Playing)
    controller->StartCoroutine(controller->FinishUserTurn(data.si));

  // A turnStartTime of -1 means that no start time was given, so the full turn time stands.
  // Otherwise the time already gone is taken off: a 30-second turn that began 4.2 seconds ago has
  // 25.8 left, shown as 26.
  std::int32_t timer = GetTableTurnTime();
  if (data.turnStartTime != -1) {
    timer = SecondsLeftSince(timer, data.turnStartTime,
                             "MORVA_LOGS,Time Left {0} Time Passed {1} - {2} = {3}, Skew = {4}");
  }
  SetPlayerTurn(data.nt, timer, data.ngt);
}

void GameEventHandler::ApplyTurnStartScores(const std::vector<PlayerData>& tbdata) {
  CandyBoard* controller = Controller();
  if (controller == nullptr)
    return;
  // One entry per seat: more cannot be real and would cost host calls each.
  for (const PlayerData& server :
       FirstEntries(tbdata, controller->players.size(), "the turn start's tbdata")) {
    Player& player = SeatPlayer(*controller, server.si);
    // The report comes before the server's values overwrite the player's, and the score event
    // comes last, so its subscribers read the new score.
    ReportScoreMismatch(player, server, "UTS");
    player.SetMoveCount(server.tc);
    player.SetScore(server.score);
    player.SetSkips(server.TCount);
    onScoreReceived.Raise(player);
  }
}

// Shared by turn starts and by table info that restores a running turn. The seat is stored first,
// so that the HUD calls, the event's subscribers and the status below all work with the new turn.
// A negative timer becomes 0.
void GameEventHandler::SetPlayerTurn(std::int32_t turnOfSeat, std::int32_t timer, float nudgeTime) {
  GameProperties::currTurnIndex = turnOfSeat;
  timer = std::max(timer, 0);
  if (hud != nullptr)
    hud->UpdateTimer(static_cast<float>(timer), nudgeTime, true, LocalTurn());
  // Raised before the controller test and before the status changes: subscribers hear of the turn
  // even without a controller, and SetGameStatus has not yet run for it.
  OnNewTurnBegin.Raise();
  CandyBoard* controller = Controller();
  if (controller == nullptr)
    return;
  CustomLog::Log(engine::Format("Set player turn: own seat {0}, turn of seat {1}, timer {2}",
                                controller->Game.selfSeatIndex, turnOfSeat, timer),
                 LogType::debug);
  const bool myTurn = controller->Game.isMyTurn();
  controller->SetGameStatus(myTurn ? GameState::Playing : GameState::WaitingForNextTurn);
  // The game status above is set even without a HUD; the rest, vibration included, is skipped
  // then.
  if (hud == nullptr)
    return;
  hud->ShowTurnOf(myTurn);
  if (myTurn && PrefsManager::GetBool(PrefsManager::VIBRATION_KEY))
    engine::CurrentVibrator().Vibrate();
}

// A call for a seat that does not have the turn is only logged, so it cannot blank the running
// timer: with the turn at seat 1, a call for seat 0 changes nothing.
void GameEventHandler::DisableTurn(std::int32_t seatIndex) {
  CustomLog::Log(engine::Format("CURRENT TURN INDEX {0}, skip for {1}",
                                GameProperties::currTurnIndex, seatIndex),
                 LogType::debug);
  if (seatIndex != GameProperties::currTurnIndex || hud == nullptr)
    return;
  hud->UpdateTimer(0, 0, true, LocalTurn());
  hud->ShowTurnTimer(false, LocalTurn());
}

// Touches the timer display only; the turn, the game status and the events stay as they are.
void GameEventHandler::DummyMove() {
  if (hud != nullptr)
    hud->UpdateTimer(20, 5, true, LocalTurn());
}

// A missing board is treated like one out of view: it is logged and reported with an empty
// boardPos, but no view reset is raised, as there is nothing to move.
void GameEventHandler::CheckBoardIsVisible() {
  FieldBoard* board = Board();
  if (board != nullptr && board->checkIsInView())
    return;
  // Written whatever the log switch says.
  engine::PlatformLog(engine::LogLevel::Debug, "BOARD is not in View");
  if (board != nullptr)
    OnBoardViewResetRequested.Raise();
  if (_javaBridge == nullptr)
    return;
  const engine::Camera* camera = engine::Camera::Main();
  const std::string camPos =
      "camPos " + (camera != nullptr ? PositionText(camera->transform().position()) : "");
  const std::string boardPos =
      "boardPos " + (board != nullptr ? RectText(board->GetFieldRect()) : "");
  CandyBoard* controller = Controller();
  _javaBridge->logAnalyticsEventToClevertap("BOARD_NOT_VISIBLE",
                                            controller != nullptr ? controller->Game.tableId : "",
                                            camPos, boardPos, "");
}

// The trace goes out even if the event cannot be read. An unreadable event, a missing controller
// or an unknown seat then just costs one frame.
engine::Task GameEventHandler::ProcessTurnTimeOutResponse(std::string eventJson) {
  const engine::Result<TurnTimeout> record = ReadTurnTimeout(eventJson);
  if (!record)
    CustomLog::Log("Turn time-out not read: " + record.error().reason, LogType::warning);
  SendEventTrace("TUT", "");
  CandyBoard* controller = Controller();
  if (record && controller != nullptr) {
    const TurnTimeout::Data& data = record->data;
    auto found = controller->players.find(data.si);
    if (found != controller->players.end()) {
      Player& player = found->second;
      player.SetSkips(data.TCount);
      // Seat 0 having made all its moves marks the last round. With a total of 20 and seat 0 at
      // 20, a time-out of seat 1 sets its count to 20 as well; with seat 0 at 19 the count stays.
      auto first = controller->players.find(0);
      // The second seat's last missed turn uses up its remaining moves, so the match ends.
      if (player.seatIndex == 1 && first != controller->players.end() &&
          controller->Game.totalMovesCount == first->second.moveCount()) {
        player.SetMoveCount(controller->Game.totalMovesCount);
      }
      // The count must be set before this starts, so that finishing the turn sees it. The task
      // stays suspended until the turn is finished, then returns without the extra frame below.
      co_await engine::WaitFor(controller->StartCoroutine(controller->FinishUserTurn(data.si)));
      co_return;
    }
  }
  co_await engine::NextFrame();
}

// Runs at once, outside the event tasks, so it may arrive while one of them is suspended. The
// local player's own leave is ignored.
void GameEventHandler::ProcessLeaveTableResponse(const std::string& eventJson) {
  const engine::Result<LeaveTable::Data> record = ReadLeaveTableData(eventJson);
  if (!record) {
    CustomLog::Log("Leave table not read: " + record.error().reason, LogType::warning);
    return;
  }
  CandyBoard* controller = Controller();
  if (controller == nullptr || record->uid == controller->Game.myUid())
    return;
  const LeaveTable::Data& data = *record;
  if (data.si == GameProperties::currTurnIndex && hud != nullptr)
    hud->UpdateTimer(0, 0, false, controller->Game.isMyTurn());
  // The player is marked inactive, not erased, so later score entries and traces for the seat
  // still find it; SetupPlayersInfo makes a listed seat active again.
  if (auto found = controller->players.find(data.si); found != controller->players.end())
    found->second.isActive = false;
  // Counted after the mark above, so the leaver is no longer included: with two active players,
  // one leaving gives 1, and the menu is shown if tbStatus is not empty.
  const auto active = std::count_if(controller->players.begin(), controller->players.end(),
                                    [](const auto& seat) { return seat.second.isActive; });
  if (active <= 1 && !data.tbStatus.empty() && hud != nullptr) {
    hud->ShowTranslatedLoadingMenu(true, "Leave Game");
  }
}

}  // namespace duomatch
