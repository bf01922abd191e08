/*
 * Keeps the on-screen parts in step with the match. Notices from the host, the board and the items
 * arrive through subscriptions that last from OnEnable to OnDisable, while direct calls set the
 * clock, the turn look and the loading text. Update has two slow matters to handle, a changed
 * language and the glide of the tint, and sleeps once the tint has arrived, so a new tint goal has
 * to wake it. The end of the match runs as a coroutine that CheckGameOver starts.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "clock/turn_timer.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/text_format.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"
#include "i18n/language_translator.h"
#include "items/item_events.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "scoring/score_manager.h"
#include "ui/nudge_controller.h"
#include "ui/player_view.h"
#include "ui/rect_lerper.h"

namespace duomatch {

void UIManager::OnEnable() {
  subscriptions_.emplace_back(GameEventHandler::onNewPlayerAdded,
                              [this](Player& player) { OnNewPlayerAdded(player); });
  subscriptions_.emplace_back(GameEventHandler::OnMoveReceived,
                              [this](std::optional<std::int32_t> left) { CheckGameOver(left); });
  subscriptions_.emplace_back(CandyBoard::CheckGameOver,
                              [this](std::optional<std::int32_t> left) { CheckGameOver(left); });
  // A swap of the local turn that found no match tells the player so.
  subscriptions_.emplace_back(ItemEvents::OnLocalSwapUndone, [this] {
    if (NudgeController* nudges = nudgeController.get())
      nudges->ShowBottomNudge(NudgeType::TextOnly);
  });
  // Seats added before a disable were let go with it; their counts may have moved since.
  for (const Seat& seat : seats_) {
    // Tested before the player is touched, since the raw pointer beside it can outlast the player
    // it names.
    if (seat.alive.expired())
      continue;
    FollowMoveCount(*seat.player);
    UpdateTotalMoveCounts(*seat.player);
  }
  language_.Start(*this);
}

void UIManager::OnDisable() {
  subscriptions_.clear();
  moveCountSubscriptions_.clear();
  language_.Stop();
}

void UIManager::Start() {
  // With the image's own colour as the goal, Update has no step to take until ShowTint changes it.
  if (const engine::Image* image = tint.get())
    tintColor = image->color;
}

void UIManager::Update() {
  // TakeChange stands first so that the notice is taken even when no key is stored; CheckAsleep
  // aborts on one that was missed.
  if (language_.TakeChange() && loadingKey_)
    SetLoadingText(
        LanguageTranslator::Instance().TranslateToCurrentLanguage(*loadingKey_).value_or(""));
  engine::Image* image = tint.get();
  // Each step covers a tenth of what remains: on the way from 0 to 0.35 the alpha goes to 0.035,
  // then to 0.0665, ever more slowly.
  if (image != nullptr && image->color != tintColor)
    image->color = engine::Lerp(image->color, tintColor, kTintFollow);
  // Until the next language notice or tint change.
  if (TintArrived())
    SleepUpdate();
}

bool UIManager::TintArrived() const {
  const engine::Image* image = tint.get();
  // Asks whether one more step would change the colour, not whether the goal is reached. Rounding
  // can stop the glide just short of the goal, and a plain comparison with it would then keep the
  // HUD awake for ever.
  return image == nullptr || engine::Lerp(image->color, tintColor, kTintFollow) == image->color;
}

void UIManager::CheckAsleep() {
  if (language_.Missed(*this) || !TintArrived()) {
    std::fprintf(stderr, "HUD rests with a language notice or a tint step to take\n");
    std::abort();
  }
}

void UIManager::ShowLoadingMenu(bool value, const std::string& text) {
  // A key left from an earlier call would replace this text at the next language change.
  loadingKey_.reset();
  SetLoadingText(text);
  loadingMenuShown = value;
  if (engine::GameObject* overlay = loadingMenu.get())
    overlay->SetActive(value);
}

void UIManager::ShowTranslatedLoadingMenu(bool value, const std::string& key) {
  ShowLoadingMenu(value,
                  LanguageTranslator::Instance().TranslateToCurrentLanguage(key).value_or(""));
  // Stored after ShowLoadingMenu, which clears the key.
  loadingKey_ = key;
}

void UIManager::SetLoadingText(const std::string& text) {
  loadingText = text;
  if (engine::TextLabel* label = loadingLabel.get())
    label->text = text;
}

void UIManager::UpdateTimer(float time, float nudgeTime, bool show, bool myTurn) {
  if (turnTimer != nullptr)
    turnTimer->setTurnTimer(static_cast<std::int32_t>(time), nudgeTime);
  ShowTurnTimer(show, myTurn);
}

void UIManager::ShowTurnTimer(bool show, bool myTurn) {
  if (turnTimer != nullptr) {
    if (!turnTimer->shown && show)
      turnTimer->shown = true;
    if (!show)
      turnTimer->ClearText();
  }
  if (NudgeController* nudges = nudgeController.get())
    nudges->ShowTurnNudge(show, myTurn);
}

void UIManager::ShowTint(bool show) {
  // Only the alpha gets a new goal; the colour itself stays as Start read it.
  tintColor.a = show ? kTintShownAlpha : 0.0f;
  WakeUpdate();
}

Player* UIManager::ShownPlayer(bool mine) const {
  const PlayerView* view = mine ? myPlayer : opponent;
  return view != nullptr ? view->player : nullptr;
}

void UIManager::ShowTurnOf(bool myTurn) {
  if (myTurn) {
    if (myPlayer != nullptr)
      myPlayer->SetActiveMover();
    if (opponent != nullptr)
      opponent->SetInactiveMover();
    if (NudgeController* nudges = nudgeController.get())
      nudges->ShowBottomNudge(NudgeType::Tutorial);
  } else {
    if (myPlayer != nullptr)
      myPlayer->SetInactiveMover();
    if (opponent != nullptr)
      opponent->SetActiveMover();
  }
  ShowTint(!myTurn);
}

void UIManager::OnNewPlayerAdded(Player& player) {
  PlayerView* view = player.IsMyPlayer() ? myPlayer : opponent;
  if (view != nullptr)
    view->SetPlayer(player);
  // The seat is remembered even when no panel shows it, because OnEnable has to follow its move
  // count again after a disable.
  seats_.push_back({&player, player.OnPlayerMoveCountUpdated.Lifetime()});
  FollowMoveCount(player);
}

void UIManager::FollowMoveCount(Player& player) {
  moveCountSubscriptions_.emplace_back(player.OnPlayerMoveCountUpdated,
                                       [this](Player& p) { UpdateTotalMoveCounts(p); });
}

void UIManager::UpdateTotalMoveCounts(Player& player) {
  if (!player.IsMyPlayer())
    return;
  const std::optional<std::int32_t> left = player.movesLeft();
  if (!left)
    return;
  // A move that ends at the limit still counts, so the count can pass the total; the
  // player has no moves left then, not fewer than none.
  moves_left = std::to_string(std::max(0, *left));
  if (engine::TextLabel* label = movesLeftLabel.get())
    label->text = moves_left;
}

void UIManager::CheckGameOver(std::optional<std::int32_t> secondSeatMovesLeft) {
  if (!secondSeatMovesLeft)
    return;
  const std::int32_t left = *secondSeatMovesLeft;
  CustomLog::Log(engine::Format("Game Over Player Moves {0}", left), LogType::debug);
  // The count can drop below zero, so -1 ends the match just as 0 does.
  if (left <= 0)
    StartCoroutine(ShowGameOver());
}

engine::Task UIManager::ShowGameOver() {
  // The fixed wait comes before the first look at the board. The nudge is then asked for with a
  // delay of its own, another half second.
  co_await engine::WaitForSeconds(kGameOverWait);
  // Without scoring nothing can tell a moving board; it counts as at rest.
  co_await engine::WaitWhile([] {
    const ScoreManager* scoring = ScoreManager::Singelton;
    return scoring != nullptr && !scoring->IsBoardStable();
  });
  if (NudgeController* nudges = nudgeController.get())
    nudges->ShowNudge(kGameOverNudgeSeconds, NudgeType::gameOver, kGameOverNudgeDelay);
}

void UIManager::LerpGameUiToNormal() {
  engine::ObjectRef<UIManager> self(this);
  int sliding = 0;
  for (const auto& ref : gameUI) {
    RectLerper* part = ref.get();
    // Slide makes no tween without a rectangle, so such a part would never call back. Counting it
    // as sliding could leave the flag unset for good.
    if (part == nullptr || !part->_rectTransform)
      continue;
    ++sliding;
    // The parts share one callback: the first arrival sets the flag, and later ones set it again
    // to no effect. The reference is resolved on arrival because the HUD may be gone by then.
    part->TranslateToTarget([self] {
      if (UIManager* live = self.get())
        live->isUILerpCompleted = true;
    });
  }
  // With nothing to slide no arrival would ever come, and the board would wait for the
  // HUD for ever.
  if (sliding == 0)
    isUILerpCompleted = true;
}

}  // namespace duomatch
