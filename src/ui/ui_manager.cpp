#include "ui/ui_manager.h"

#include <string>

#include "clock/turn_timer.h"
#include "host/game_event_handler.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "ui/player_view.h"

namespace duomatch {

void UIManager::OnEnable() {
  newPlayerSubscription_ = engine::ScopedSubscription(
      GameEventHandler::onNewPlayerAdded, [this](Player& player) { OnNewPlayerAdded(player); });
}

void UIManager::OnDisable() {
  newPlayerSubscription_.Reset();
  moveCountSubscriptions_.clear();
}

void UIManager::ShowLoadingMenu(bool value, const std::string& text) {
  loadingText = text;
  loadingMenuShown = value;
}

void UIManager::UpdateTimer(float time, float nudgeTime, bool show) {
  if (turnTimer != nullptr)
    turnTimer->setTurnTimer(time, nudgeTime);
  ShowTurnTimer(show);
}

void UIManager::ShowTurnTimer(bool show) {
  if (turnTimer == nullptr)
    return;
  // A shown clock is never hidden here.
  if (!turnTimer->shown && show)
    turnTimer->shown = true;
  if (!show)
    turnTimer->ClearText();
}

void UIManager::OnNewPlayerAdded(Player& player) {
  PlayerView* view = player.IsMyPlayer() ? myPlayer : opponent;
  if (view != nullptr)
    view->SetPlayer(player);
  moveCountSubscriptions_.emplace_back(player.OnPlayerMoveCountUpdated,
                                       [this](Player& p) { UpdateTotalMoveCounts(p); });
}

void UIManager::UpdateTotalMoveCounts(Player& player) {
  if (!player.IsMyPlayer())
    return;
  CandyBoard* board = CandyBoard::Singelton.load();
  if (board == nullptr)
    return;
  moves_left = std::to_string(board->Game.totalMovesCount - player.moveCount());
}

void UIManager::LerpGameUiToNormal() {
  // FIXME: the HUD parts' slide-in arrives with the presentation work; with no part to
  // slide, the entry motion is complete at once.
  isUILerpCompleted = true;
}

}  // namespace duomatch
