#pragma once
// A tiny scene drawn offscreen: a 200 x 200 screen, a camera that shows 10 x 10 world
// units (20 pixels a unit, the origin at the centre), and helpers that add sprites and
// UI graphics. Logs are recorded; warnings are reset so each test sees its own.

#include <gtest/gtest.h>

#include <string>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "render/offscreen.h"
#include "render/warn_once.h"
#include "support/scoped_ports.h"
#include "support/scoped_screen.h"

namespace duomatch::render::testing {

inline constexpr int kScreen = 200;

// Channels within `tolerance` of each other.
::testing::AssertionResult ColorNear(engine::Color actual, engine::Color expected,
                                     float tolerance = 0.08f);
// Mostly red: red well above green and blue.
bool IsReddish(engine::Color c);
bool IsGreenish(engine::Color c);

class RenderTest : public ::testing::Test {
 protected:
  RenderTest();

  engine::SpriteRenderer& AddSprite(const std::string& picture, engine::Vec2 position,
                                    engine::Vec2 size, int order = 0);
  // An overlay canvas whose units are the screen's pixels.
  engine::GameObject& Canvas();
  // A rectangle of `size` pixels centred at `centre` (screen pixels, y up).
  engine::Image& AddImage(const std::string& picture, engine::Vec2 centre, engine::Vec2 size);
  engine::TextLabel& AddLabel(const std::string& text, engine::Vec2 centre, engine::Vec2 size);
  // Renders and returns the target.
  OffscreenRenderer& Draw();
  // The drawn pixel at screen pixel (x, y), y up.
  engine::Color At(float x, float y) { return target_.ScreenPixel(x, y); }
  // Pixels in the screen rectangle that differ from the background.
  int InkCount(float x0, float y0, float x1, float y1);
  engine::Color Background() const;

  duomatch::testing::ScopedLogCapture log_;
  engine::ScopedScreen screen_{kScreen, kScreen};
  engine::Scene scene_;
  engine::Camera* camera_ = nullptr;
  engine::GameObject* canvas_ = nullptr;
  OffscreenRenderer target_{kScreen, kScreen};
};

}  // namespace duomatch::render::testing
