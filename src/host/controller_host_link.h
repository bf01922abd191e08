#pragma once
// The host floor's side of the controller's host link: the bridge, the main-thread queue,
// the event processor's notifications and controls.

#include "match/host_link.h"

namespace duomatch {

// The one link; it holds no state, so it lives for the whole process.
HostLink& ControllerHostLink();

}  // namespace duomatch
