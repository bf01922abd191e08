#pragma once
// The host floor's side of scoring's link: the event processor's notifications and the
// seat panels' players.

#include "scoring/scoring_link.h"

namespace duomatch {

// The one link; it holds no state, so it lives for the whole process.
ScoringLink& ScoringHostLink();

}  // namespace duomatch
