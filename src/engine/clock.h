#pragma once
// The clock source behind game time, real time and the wall clock. A window uses the
// real one; headless runs and tests use a virtual one that only moves when told, so a
// test can advance minutes in microseconds.

#include <atomic>
#include <cstdint>

namespace duomatch::engine {

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Monotonic seconds since the source was created.
  virtual double RealSeconds() const = 0;
  // UTC wall clock, nanoseconds since 1970-01-01.
  virtual std::int64_t UtcNanos() const = 0;
  // Local time minus UTC, in nanoseconds (the time-zone offset).
  virtual std::int64_t LocalOffsetNanos() const = 0;
};

class RealClock final : public ClockSource {
 public:
  RealClock();
  double RealSeconds() const override;
  std::int64_t UtcNanos() const override;
  std::int64_t LocalOffsetNanos() const override;

 private:
  std::int64_t startSteadyNanos_;
};

// Moves only through Advance and SetUtcMillis. Readable from any thread.
class VirtualClock final : public ClockSource {
 public:
  explicit VirtualClock(std::int64_t utcMillis = 1767225600000, std::int64_t localOffsetNanos = 0);
  double RealSeconds() const override;
  std::int64_t UtcNanos() const override;
  std::int64_t LocalOffsetNanos() const override;

  // Moves real time and the wall clock forward together.
  void Advance(double seconds);
  // Sets the wall clock; real time is unaffected.
  void SetUtcMillis(std::int64_t utcMillis);
  void SetLocalOffsetNanos(std::int64_t offset);

 private:
  std::atomic<std::int64_t> realNanos_{0};
  std::atomic<std::int64_t> utcNanos_;
  std::atomic<std::int64_t> localOffsetNanos_;
};

// The process-wide clock source; nullptr restores a real clock. Set it before any
// thread reads it.
void SetClockSource(ClockSource* source);
ClockSource& Clock();

}  // namespace duomatch::engine
