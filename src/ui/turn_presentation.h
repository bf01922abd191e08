#pragma once
// The look of a turn assignment until the HUD and the nudge controller carry it: the
// board tint, the dimming of the seat panel that waits, and the bottom nudge panel.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/component.h"

namespace duomatch {

class PlayerView;
class UIManager;

enum class NudgeType : std::int32_t {
  yourTurn = 0,
  opponentTurn = 1,
  gameOver = 2,
  Tutorial = 3,
  TextOnly = 4,
};

// Lives on the HUD's object; Of() adds it on first use.
class TurnPresentation : public engine::Component {
 public:
  static constexpr float kTintShownAlpha = 0.35f;
  static constexpr double kTutorialSeconds = 3;
  static constexpr double kWrongMoveSeconds = 4;

  // Target alpha of the board tint.
  float tintTargetAlpha = 0;
  // The tutorial hint is considered at the first local turn of a match only.
  bool isFirstMove = true;
  // What the bottom panel shows while it is out, and for how much longer (seconds).
  std::optional<NudgeType> bottomNudge;
  std::string bottomNudgeText;
  double bottomNudgeSecondsLeft = 0;

  static TurnPresentation& Of(UIManager& hud);

  void ShowTint(bool show);
  // Tutorial: the hint of the player's first match on this device; TextOnly: "Wrong
  // Move". Other types show nothing.
  void ShowBottomNudge(NudgeType type);

 protected:
  void Update() override;

 private:
  void SlideBottomNudge(NudgeType type, const std::string& key, double seconds);
};

// Alpha of a seat panel's fading parts: 1 while the seat moves, 0.3 while it waits.
class MoverFade : public engine::Component {
 public:
  static constexpr float kInactiveAlpha = 0.3f;
  float alpha = 1;
};

void SetActiveMover(PlayerView& panel);
void SetInactiveMover(PlayerView& panel);

}  // namespace duomatch
