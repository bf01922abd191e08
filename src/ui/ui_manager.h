#pragma once
// The heads-up display around the board: loading overlay, turn clock, moves left, the
// tint over the board while the opponent plays, the two seat panels, the entry motion
// of the HUD's parts, and the end-of-match display. It decides nothing about the match
// but when to show its end. Works with any of its scene parts missing. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "i18n/language_watch.h"
#include "match/hud_port.h"

namespace duomatch {

namespace engine {
class Image;
class TextLabel;
}  // namespace engine

class NudgeController;
class Player;
class PlayerView;
class RectLerper;
class TurnTimer;

class UIManager : public engine::Component, public HudPort {
 public:
  static constexpr float kTintShownAlpha = 0.35f;
  // Share of the remaining way the tint covers each frame.
  static constexpr float kTintFollow = 0.1f;
  static constexpr double kGameOverWait = 0.5;
  static constexpr int kGameOverNudgeSeconds = 5;
  static constexpr float kGameOverNudgeDelay = 0.5f;

  // The loading overlay: its object, and the label that shows loadingText.
  engine::ObjectRef<engine::GameObject> loadingMenu;
  engine::ObjectRef<engine::TextLabel> loadingLabel;
  bool loadingMenuShown = false;
  std::string loadingText;
  TurnTimer* turnTimer = nullptr;
  // The local player's moves left, and the label that shows it.
  std::string moves_left;
  engine::ObjectRef<engine::TextLabel> movesLeftLabel;
  // The HUD's parts that slide in at start.
  std::vector<engine::ObjectRef<RectLerper>> gameUI;
  // The board tint and the colour it follows (the image's own colour at start). The
  // HUD rests while the tint has arrived, until ShowTint or a language notice.
  engine::ObjectRef<engine::Image> tint;
  engine::Color tintColor = engine::Color::Clear();
  engine::ObjectRef<NudgeController> nudgeController;
  PlayerView* myPlayer = nullptr;
  PlayerView* opponent = nullptr;
  bool isUILerpCompleted = false;

  void ShowLoadingMenu(bool value, const std::string& text) override;
  // The same with the translation of `key` (empty without one); the text follows the
  // language when the host changes it.
  void ShowTranslatedLoadingMenu(bool value, const std::string& key) override;
  void UpdateTimer(float time, float nudgeTime, bool show, bool myTurn) override;
  // Shows a hidden clock when `show` (never hides a shown one); clears its text when
  // not; shows or hides the turn caption with it, worded for `myTurn`.
  void ShowTurnTimer(bool show, bool myTurn) override;
  void ShowTint(bool show);
  void ShowTurnOf(bool myTurn) override;
  void OnNewPlayerAdded(Player& player);
  void UpdateTotalMoveCounts(Player& player);
  // When seat 1 has used up its moves (what the move and turn-end notifications carry):
  // the game-over nudge, once the board is at rest.
  void CheckGameOver(std::optional<std::int32_t> secondSeatMovesLeft);
  // Slides every part of gameUI to its target; complete when the first one arrives, or
  // at once when there is no part to slide.
  void LerpGameUiToNormal() override;
  bool UiLerpCompleted() const override { return isUILerpCompleted; }
  Player* ShownPlayer(bool mine) const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  // The tint is gone, or one more step would not change its colour.
  bool TintArrived() const;
  engine::Task ShowGameOver();
  void SetLoadingText(const std::string& text);
  void FollowMoveCount(Player& player);

  // A seat the HUD was told of, with the life of its move-count list: a HUD enabled
  // again follows the seats it already has, and never one that is gone.
  struct Seat {
    Player* player;
    std::weak_ptr<const void> alive;
  };
  std::vector<Seat> seats_;

  // The key the overlay's text was translated from; none for a text given as it stands.
  std::optional<std::string> loadingKey_;
  LanguageWatch language_;

  std::vector<engine::ScopedSubscription> subscriptions_;
  std::vector<engine::ScopedSubscription> moveCountSubscriptions_;
};

}  // namespace duomatch
