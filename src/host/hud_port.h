#pragma once
// The HUD as the host link drives it: the loading overlay, the turn clock, the tint and
// whose turn the seat panels show. The HUD implements it; the scene installs it on the
// event handler. Main thread.

#include <string>

namespace duomatch {

class HudPort {
 public:
  virtual ~HudPort() = default;
  virtual void ShowLoadingMenu(bool value, const std::string& text) = 0;
  // The overlay with the translation of `key`.
  virtual void ShowTranslatedLoadingMenu(bool value, const std::string& key) = 0;
  virtual void UpdateTimer(float time, float nudgeTime, bool show) = 0;
  virtual void ShowTurnTimer(bool show) = 0;
  // The turn went to the local player (true) or to the opponent: the panels' mover marks,
  // the tutorial nudge of a local turn, and the tint over the board in the opponent's.
  virtual void ShowTurnOf(bool myTurn) = 0;
};

}  // namespace duomatch
