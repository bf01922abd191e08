#include "clock/turn_timer.h"

namespace duomatch {

void TurnTimer::setTurnTimer(float seconds, float nudgeSeconds) {
  // FIXME: the countdown itself (nudge phase, warning, local expiry) comes with the turn
  // flow; until then the clock only holds its values.
  time = seconds;
  nudgeTime = nudgeSeconds;
}

}  // namespace duomatch
