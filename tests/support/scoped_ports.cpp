/*
 * Installs a member as the process-wide log sink or clock, and passes nullptr on destruction, so
 * overlapping instances do not nest.
 */
#include "support/scoped_ports.h"

namespace duomatch::testing {

ScopedLogCapture::ScopedLogCapture() {
  engine::SetLogSink(&sink_);
}
ScopedLogCapture::~ScopedLogCapture() {
  engine::SetLogSink(nullptr);
}

ScopedVirtualClock::ScopedVirtualClock(std::int64_t utcMillis) : clock_(utcMillis) {
  engine::SetClockSource(&clock_);
}
ScopedVirtualClock::~ScopedVirtualClock() {
  engine::SetClockSource(nullptr);
}

}  // namespace duomatch::testing
