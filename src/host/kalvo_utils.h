#pragma once
// The module's clocks: server time estimated from the clock source's
// UTC wall clock plus the host's skew, and the short local timestamp sent with
// "onVexelSceneLoaded". Both read engine::Clock() and GameProperties::skew; any thread.

#include <chrono>
#include <cstdint>

namespace duomatch {

class KalvoUtils {
 public:
  // 1970-01-01 00:00:00 UTC, the epoch of CurrentTimeMillis.
  static constexpr std::chrono::sys_seconds Jan1st1970{};

  // 100-nanosecond ticks from 0001-01-01 to 1970-01-01.
  static constexpr std::int64_t kTicksAtJan1st1970 = 621355968000000000;

  // Estimated server time in milliseconds since 1970-01-01 UTC: the UTC clock's
  // nanoseconds since Jan1st1970 truncated toward zero to milliseconds, plus the skew.
  static std::int64_t CurrentTimeMillis();

  // Local time in milliseconds since 0001-01-01, low 32 bits as a signed value, plus
  // the skew with 32-bit wrap-around. Not milliseconds since 1970; may be negative;
  // wraps about every 50 days.
  static std::int32_t GetKalvoClockCurrentTimeStamp();
};

}  // namespace duomatch
