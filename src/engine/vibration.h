#pragma once
// The vibration port: one short device vibration per call. Thread-safe.

#include <atomic>

namespace duomatch::engine {

class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void Vibrate() = 0;
};

// Does nothing: the default, for headless runs.
class NullVibrator final : public Vibrator {
 public:
  void Vibrate() override {}
};

// Counts the calls, for tests and the scriptable host.
class CountingVibrator final : public Vibrator {
 public:
  void Vibrate() override { count_.fetch_add(1, std::memory_order_relaxed); }
  int count() const { return count_.load(std::memory_order_relaxed); }
  void Reset() { count_.store(0, std::memory_order_relaxed); }

 private:
  std::atomic<int> count_{0};
};

// The process-wide vibrator; nullptr restores the null one. It must outlive every
// thread that may still use it.
void SetVibrator(Vibrator* vibrator);
Vibrator& CurrentVibrator();

}  // namespace duomatch::engine
