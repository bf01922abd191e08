/*
 * Hands out time through one process-wide source that can be swapped. Clock() loads an atomic
 * pointer and falls back to a built-in RealClock while it is null. The pointer is not owned, so a
 * source must outlive its use here.
 */
#include "engine/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace duomatch::engine {

namespace {
std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
RealClock& DefaultClock() {
  // Built on first use, so its real seconds count from the first Clock() call that found no source
  // set.
  static RealClock clock;
  return clock;
}
std::atomic<ClockSource*> currentClock{nullptr};
}  // namespace

RealClock::RealClock() : startSteadyNanos_(SteadyNanos()) {}

double RealClock::RealSeconds() const {
  // Subtracting as integers first keeps the nanoseconds that a double could lose on a large
  // steady-clock reading.
  return static_cast<double>(SteadyNanos() - startSteadyNanos_) * 1e-9;
}

std::int64_t RealClock::UtcNanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t RealClock::LocalOffsetNanos() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC: two hours ahead is 7200, giving 7.2e12 ns.
  return static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000'000;
}

VirtualClock::VirtualClock(std::int64_t utcMillis, std::int64_t localOffsetNanos)
    : utcNanos_(utcMillis * 1'000'000), localOffsetNanos_(localOffsetNanos) {}

double VirtualClock::RealSeconds() const {
  return static_cast<double>(realNanos_.load(std::memory_order_acquire)) * 1e-9;
}

std::int64_t VirtualClock::UtcNanos() const { return utcNanos_.load(std::memory_order_acquire); }

std::int64_t VirtualClock::LocalOffsetNanos() const {
  return localOffsetNanos_.load(std::memory_order_acquire);
}

void VirtualClock::Advance(double seconds) {
  // Zero, negative and NaN steps are dropped, so real time never runs backwards.
  if (!(seconds > 0)) return;
  const auto nanos = static_cast<std::int64_t>(std::llround(seconds * 1e9));
  // Both clocks get the same rounded step, but in two atomic operations: another thread may
  // briefly see only real time moved.
  realNanos_.fetch_add(nanos, std::memory_order_acq_rel);
  utcNanos_.fetch_add(nanos, std::memory_order_acq_rel);
}

void VirtualClock::SetUtcMillis(std::int64_t utcMillis) {
  utcNanos_.store(utcMillis * 1'000'000, std::memory_order_release);
}

void VirtualClock::SetLocalOffsetNanos(std::int64_t offset) {
  localOffsetNanos_.store(offset, std::memory_order_release);
}

void SetClockSource(ClockSource* source) { currentClock.store(source, std::memory_order_release); }

ClockSource& Clock() {
  ClockSource* source = currentClock.load(std::memory_order_acquire);
  return source != nullptr ? *source : DefaultClock();
}

}  // namespace duomatch::engine
