#pragma once
// The HUD as the match controller and the host link drive it: the loading overlay, the
// turn clock, the tint, whose turn the seat panels show, and the HUD's entry. The HUD
// implements it; the scene installs it on the event handler. Main thread.

#include <string>

namespace duomatch {

class Player;

class HudPort {
 public:
  virtual ~HudPort() = default;
  virtual void ShowLoadingMenu(bool value, const std::string& text) = 0;
  // The overlay with the translation of `key`.
  virtual void ShowTranslatedLoadingMenu(bool value, const std::string& key) = 0;
  // `myTurn`: the turn is the local player's, as the caller knows it at the call; the turn
  // caption that comes and goes with the clock says so.
  virtual void UpdateTimer(float time, float nudgeTime, bool show, bool myTurn) = 0;
  virtual void ShowTurnTimer(bool show, bool myTurn) = 0;
  // The turn went to the local player (true) or to the opponent: the panels' mover marks,
  // the tutorial nudge of a local turn, and the tint over the board in the opponent's.
  virtual void ShowTurnOf(bool myTurn) = 0;
  // Slides the HUD's parts in; UiLerpCompleted once they are there.
  virtual void LerpGameUiToNormal() = 0;
  virtual bool UiLerpCompleted() const = 0;
  // The player the local (true) or the opponent's panel shows; nullptr for none.
  virtual Player* ShownPlayer(bool mine) const = 0;
};

}  // namespace duomatch
