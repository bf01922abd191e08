#include "state_report.h"

#include "host/custom_log.h"
#include "host/game_event_handler.h"
#include "host/vexel_thread.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "ui/ui_manager.h"

namespace duomatch::tools {

namespace {
nlohmann::ordered_json PlayersReport(const CandyBoard& board) {
  nlohmann::ordered_json players = nlohmann::ordered_json::array();
  for (const auto& [seat, player] : board.players) {
    players.push_back({{"seat", seat},
                       {"uid", player.uid},
                       {"name", player.name().value_or("")},
                       {"score", player.score()},
                       {"localScore", player.localScore},
                       {"moveCount", player.moveCount()},
                       {"skips", player.skips()},
                       {"isActive", player.isActive}});
  }
  return players;
}

nlohmann::ordered_json QueueReport(const GameEventHandler* handler) {
  nlohmann::ordered_json running = nullptr;
  int holders = 0;
  if (handler != nullptr) {
    holders = handler->GetFrameTaskCount();
    if (auto code = handler->RunningEventCode())
      running = *code;
  }
  return {{"actions", VexelThread::PendingCount()}, {"holders", holders}, {"running", running}};
}
}  // namespace

nlohmann::ordered_json StateReport(Module::Impl& module) {
  const CandyBoard* board = module.objects.candyBoard;
  const GameEventHandler* handler = module.objects.gameEventHandler;
  const UIManager* ui = module.objects.uiManager;
  nlohmann::ordered_json state;
  if (board != nullptr) {
    state["status"] = std::string(GameStateName(board->gameStatus()));
    state["levelLoaded"] = board->levelLoaded;
    state["boardExists"] = board->field != nullptr;
    state["myUid"] = board->Game.myUid();
    state["selfSeatIndex"] = board->Game.selfSeatIndex;
    state["tableId"] = board->Game.tableId;
    state["totalMovesCount"] = board->Game.totalMovesCount;
    state["players"] = PlayersReport(*board);
    state["dragBlocked"] = board->dragBlocked;
    state["findMatchesStarted"] = board->FindMatchesStarted;
  }
  state["currTurnIndex"] = GameProperties::currTurnIndex;
  state["skew"] = GameProperties::skew.load();
  state["slowTableTimer"] = GameProperties::SLOW_TABLE_TIMER.load();
  state["languageKey"] = LanguageTranslator::Instance().languageKey.load();
  state["logEnabled"] = CustomLog::isLogginEnabled.load();
  state["loading"] = {{"shown", ui != nullptr && ui->loadingMenuShown},
                      {"text", ui != nullptr ? ui->loadingText : std::string()}};
  state["queue"] = QueueReport(handler);
  state["gtiFailed"] = handler != nullptr && handler->GTI_FAILED;
  state["wasInBackground"] = handler != nullptr && handler->wasInBackground;
  state["wasReconnecting"] = handler != nullptr && handler->wasReconnecting.load();
  return state;
}

}  // namespace duomatch::tools
