#include "host/kalvo_utils.h"

#include "board/game_properties.h"
#include "engine/clock.h"

namespace duomatch {

namespace {

// Floor division for a positive divisor: a tick count is the number of whole ticks
// elapsed, also before 1970 where truncation would count one tick too many.
constexpr std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if (value % divisor < 0)
    --quotient;
  return quotient;
}

}  // namespace

std::int64_t KalvoUtils::CurrentTimeMillis() {
  const std::chrono::sys_time<std::chrono::nanoseconds> now{
      std::chrono::nanoseconds(engine::Clock().UtcNanos())};
  // duration_cast truncates toward zero.
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now - Jan1st1970);
  return sinceEpoch.count() + GameProperties::skew.load(std::memory_order_relaxed);
}

std::int32_t KalvoUtils::GetKalvoClockCurrentTimeStamp() {
  const engine::ClockSource& clock = engine::Clock();
  // The sum is done in unsigned arithmetic: it can only overflow within a time-zone
  // offset of the end of the int64 nanosecond range (year 2262), and must not be UB.
  const auto localNanos =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(clock.UtcNanos()) +
                                static_cast<std::uint64_t>(clock.LocalOffsetNanos()));
  // Positive for every int64 nanosecond count (the range starts in 1677).
  const std::int64_t ticks = FloorDiv(localNanos, 100) + kTicksAtJan1st1970;
  const std::int64_t millis = ticks / 10000;
  const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(millis));
  const auto skew =
      static_cast<std::uint32_t>(GameProperties::skew.load(std::memory_order_relaxed));
  // Unsigned addition wraps; the conversion to int32 is two's complement (C++20).
  return static_cast<std::int32_t>(low + skew);
}

}  // namespace duomatch
