#pragma once
// The turn clock shown on the HUD.

#include <string>

#include "engine/component.h"

namespace duomatch {

class TurnTimer : public engine::Component {
 public:
  // Seconds of the running turn and of its nudge phase.
  float time = 0;
  float nudgeTime = 0;
  std::string text;
  bool shown = false;

  void setTurnTimer(float seconds, float nudgeSeconds);
  void ClearText() { text.clear(); }
};

}  // namespace duomatch
