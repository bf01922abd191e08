// Table info: the event that sets up, or resets, the local picture of a table.

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "board/field_board.h"
#include "board/game_state.h"
#include "board/level_data.h"
#include "engine/custom_log.h"
#include "engine/text_format.h"
#include "host/event_bounds.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/response_codes.h"
#include "match/candy_board.h"
#include "match/hud_port.h"
#include "match/player.h"

namespace duomatch {

namespace {

void SetSelfSeat(CandyBoard& controller, const Data& table) {
  const std::string myUid = controller.Game.myUid();
  for (const PlayerInfo& info :
       std::span(table.pi).first(std::min(table.pi.size(), kMaxTableSeats))) {
    CustomLog::Log(engine::Format("Comparing user {0} with {1}", info.ui._id, myUid),
                   LogType::debug);
    if (info.ui._id == myUid) {
      controller.Game.selfSeatIndex = info.si;
      break;
    }
  }
  CustomLog::Log(engine::Format("Self Seat Index Updated {0}", controller.Game.selfSeatIndex),
                 LogType::debug);
}

// Maps the level text onto a fresh wrapper and makes sure a board can be built from it,
// so that a level no board can come from fails here instead of holding the queue.
BoardData ReadLevel(const std::string& levelJson) {
  engine::Result<BoardData> wrapper = ReadBoardData(levelJson);
  if (!wrapper)
    throw std::invalid_argument("the level of the table info cannot be read: " +
                                wrapper.error().reason);
  FieldBoard::ValidateFieldData(wrapper->levelData.GetField());
  return std::move(*wrapper);
}

}  // namespace

engine::Task GameEventHandler::ProcessGetTableInfo(std::string eventJson) {
  GTI_FAILED = false;
  isGtiPending.store(false, std::memory_order_release);
  const engine::Result<GTI> record = ReadGTI(eventJson);
  CustomLog::Log(engine::Format("Table info tasks running {0}", _gtiQueue.size()), LogType::debug);

  bool applied = false;
  try {
    applied = ApplyTableInfo(record);
  } catch (const std::exception& ex) {
    DoOnException(ex, "ProcessGetTableInfo");
    applied = true;
  }

  if (applied) {
    CandyBoard& controller = CandyBoard::Singelton.Required();
    // A level that could not be built leaves no board: the next turn start asks for
    // table info again, and that table info builds the board.
    if (controller.field == nullptr)
      GTI_FAILED = true;
    // Only a board that is being built can still come up; without one there is
    // nothing to wait for. The wait is for the board, not for a status: a reconnect
    // notice from the host can replace WaitingForNextTurn before the wait looks at it.
    if (!controller.levelLoaded && controller.field != nullptr) {
      co_await engine::WaitWhile([] {
        CandyBoard* board = CandyBoard::Singelton.get();
        return board != nullptr && board->field != nullptr && !board->levelLoaded;
      });
    }
    if (record && record->data.tst == "RoundStarted")
      RestoreRunningTurn(record->data);
  }

  LeaveRunningList(ResponseCodes::GetTableInfoResp);
  co_await engine::NextFrame();
}

bool GameEventHandler::ApplyTableInfo(const engine::Result<GTI>& record) {
  if (!record) {
    CustomLog::Log("Table info not read: " + record.error().reason, LogType::warning);
    if (_javaBridge != nullptr)
      _javaBridge->logNonFatalToFirebase("Null GTI");
    return false;
  }
  const Data& table = record->data;
  if (table.rjt) {
    if (hud != nullptr)
      hud->ShowLoadingMenu(false, "");
    onGameStart.Raise();
  }
  gti = *record;
  OnGtiReceived.Raise(*gti);

  CandyBoard& controller = CandyBoard::Singelton.Required();
  controller.Game.tableId = table._id;
  controller.Game.normalCandyScore = table.nlsc;
  controller.Game.specialCandyScore = table.spsc;
  controller.Game.specialCandyColor = table.scc;
  controller.Game.maxSeat = table.ms;
  controller.Game.hasUserRejoined = table.rjt;
  SetSelfSeat(controller, table);
  controller.Game.totalMovesCount = table.tmvc;
  CustomLog::Log(engine::Format("Total moves count : {0} and {1}", controller.Game.totalMovesCount,
                                table.tmvc),
                 LogType::debug);
  SetupPlayersInfo();

  GameProperties::levelJson = table.boardInfo;
  if (controller.field == nullptr) {
    BoardData wrapper = ReadLevel(GameProperties::levelJson);
    CustomLog::Log("Creating Board Invoke", LogType::debug);
    onBoardDataRecieved.Raise(wrapper.levelData);
  } else {
    CustomLog::Log("ReSesetting Scene", LogType::debug);
    const std::vector<char> colors(table.bfs.begin(), table.bfs.end());
    onBoardCheckRequested.Raise(colors);
  }
  return true;
}

void GameEventHandler::SetupPlayersInfo() {
  if (!gti)
    return;
  try {
    CandyBoard& controller = CandyBoard::Singelton.Required();
    const std::span<const PlayerInfo> seated =
        FirstEntries(gti->data.pi, kMaxTableSeats, "the table info's pi");
    for (std::size_t index = 0; index < seated.size(); ++index) {
      const PlayerInfo& info = seated[index];
      CustomLog::Log(engine::Format("Setting Player Info for index {0} and SI {1}", index, info.si),
                     LogType::debug);
      auto [entry, created] = controller.players.try_emplace(info.si);
      Player& player = entry->second;
      if (created) {
        player.seatIndex = info.si;
        CustomLog::Log(engine::Format("Creating New Player {0}", info.ui.si), LogType::debug);
        onNewPlayerAdded.Raise(player);
      }
      player.uid = info.ui._id;
      player.seatIndex = info.si;
      player.SetSkips(info.TCount);
      player.isActive = true;
      player.SetMoveCount(info.tc);
      player.SetScore(info.score);
      player.profileUrl = info.ui.pp;
      player.SetName(info.ui.un);
      player.AnnounceMoveCount();
      onPlayerDataUpdated.Raise(player);
      onScoreReceived.Raise(player);
    }
  } catch (const std::exception& ex) {
    DoOnException(ex, "SetupPlayersInfo");
  }
}

void GameEventHandler::RestoreRunningTurn(const Data& table) {
  if (CandyBoard::Singelton.Required().field == nullptr) {
    // The clock starts on a visible board only.
    CustomLog::Log("No board: the running turn is not restored", LogType::warning);
    return;
  }
  std::int32_t timer = table.Timer;
  if (table.gtiSentTime != -1) {
    timer =
        SecondsLeftSince(table.Timer, table.gtiSentTime,
                         "MORVA_LOGS,Time Left GTI {0} Time Passed {1} - {2} = {3}, Skew = {4}");
  }
  if (timer >= 1)
    SetPlayerTurn(table.tos, timer, 0);
}

}  // namespace duomatch
