#include "engine/vibration.h"

namespace duomatch::engine {

namespace {

std::atomic<Vibrator*> currentVibrator{nullptr};

}  // namespace

void SetVibrator(Vibrator* vibrator) {
  currentVibrator.store(vibrator, std::memory_order_release);
}

Vibrator& CurrentVibrator() {
  // Function-local so that it exists before first use from any translation unit.
  static NullVibrator none;
  Vibrator* vibrator = currentVibrator.load(std::memory_order_acquire);
  return vibrator != nullptr ? *vibrator : none;
}

}  // namespace duomatch::engine
