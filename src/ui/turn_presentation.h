#pragma once
// The turn look as the swap reaches it: a forwarder to the HUD's nudge controller.

#include "ui/nudge_controller.h"

namespace duomatch {

class UIManager;

class TurnPresentation {
 public:
  static TurnPresentation Of(UIManager& hud) { return TurnPresentation(hud); }

  // See NudgeController::ShowBottomNudge; nothing without a nudge controller.
  void ShowBottomNudge(NudgeType type) const;

 private:
  explicit TurnPresentation(UIManager& hud) : hud_(hud) {}
  UIManager& hud_;
};

}  // namespace duomatch
