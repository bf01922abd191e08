#pragma once
// A bare scene with one overlay canvas (canvas units are screen pixels at the default
// 1080 x 1920 screen) on a virtual clock: the fixture of the presentation component
// tests that need no match.

#include <gtest/gtest.h>

#include <string>

#include "engine/canvas.h"
#include "engine/scene.h"
#include "support/scoped_ports.h"

namespace duomatch::testing {

class UiSceneTest : public ::testing::Test {
 protected:
  UiSceneTest();

  // A UI rectangle of `size` at `position`, anchored at the parent's centre.
  engine::RectTransform& Rect(const std::string& name, engine::Vec2 position, engine::Vec2 size,
                              engine::GameObject* parent = nullptr);
  // Frames of 1/60 s.
  void Frames(int count);
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

  ScopedVirtualClock clock_;
  ScopedLogCapture log_;
  engine::Scene scene_;
  engine::GameObject& canvasObject_;
  engine::Canvas& canvas_;
};

}  // namespace duomatch::testing
