#pragma once
// Sets the process-wide screen size for one test and puts the previous one back.

#include "engine/screen.h"

namespace duomatch::engine {

class ScopedScreen {
 public:
  ScopedScreen(int width, int height) : width_(Screen::width()), height_(Screen::height()) {
    Screen::SetResolution(width, height);
  }
  ~ScopedScreen() { Screen::SetResolution(width_, height_); }
  ScopedScreen(const ScopedScreen&) = delete;
  ScopedScreen& operator=(const ScopedScreen&) = delete;

 private:
  int width_;
  int height_;
};

}  // namespace duomatch::engine
