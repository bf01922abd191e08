/*
 * Passes the bottom nudge on to the HUD's controller, looked up at each call.
 */
#include "ui/turn_presentation.h"

#include "ui/ui_manager.h"

namespace duomatch {

void TurnPresentation::ShowBottomNudge(NudgeType type) const {
  if (NudgeController* nudges = hud_.nudgeController.get())
    nudges->ShowBottomNudge(type);
}

}  // namespace duomatch
