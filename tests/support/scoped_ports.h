#pragma once
// Test fixtures that swap the process-wide ports for recording or virtual ones and put
// the defaults back when the test ends.

#include "engine/clock.h"
#include "engine/log.h"

namespace duomatch::testing {

// Records every platform log line while alive.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  engine::RecordingLogSink& sink() { return sink_; }

 private:
  engine::RecordingLogSink sink_;
};

// Installs a virtual clock while alive.
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(std::int64_t utcMillis = 1767225600000);
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  engine::VirtualClock& clock() { return clock_; }

 private:
  engine::VirtualClock clock_;
};

}  // namespace duomatch::testing
