#pragma once
// The screen's size in pixels, process-wide. Pixels have y up from the
// bottom-left corner. Default 1080 x 1920 (portrait phone); the window or the scriptable
// host sets the real size. Set on the main thread; readable from any thread.

#include <atomic>

#include "engine/math.h"

namespace duomatch::engine {

struct Screen {
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width() { return width_.load(std::memory_order_relaxed); }
  static int height() { return height_.load(std::memory_order_relaxed); }
  static Vec2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
  // Refused with a warning (size unchanged, false) unless both are positive, so that
  // no projection divides by zero.
  static bool SetResolution(int width, int height);

 private:
  static inline std::atomic<int> width_{kDefaultWidth};
  static inline std::atomic<int> height_{kDefaultHeight};
};

}  // namespace duomatch::engine
