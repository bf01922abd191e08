/*
 * Checks a requested screen size, then publishes it through the shared atomics or logs the
 * refusal.
 */
#include "engine/screen.h"

#include <string>

#include "engine/log.h"

namespace duomatch::engine {

bool Screen::SetResolution(int width, int height) {
  if (width <= 0 || height <= 0) {
    PlatformLog(LogLevel::Warning,
                "Screen size refused: " + std::to_string(width) + " x " + std::to_string(height));
    return false;
  }
  // Two independent stores: another thread can briefly pair the new width with the old height.
  width_.store(width, std::memory_order_relaxed);
  height_.store(height, std::memory_order_relaxed);
  return true;
}

}  // namespace duomatch::engine
