#include "render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "support/scoped_ports.h"
#include "support/scoped_screen.h"

namespace duomatch::render {
namespace {

TEST(WindowWithoutDisplayTest, RefusesToOpen) {
  const std::string old = SDL_getenv("SDL_VIDEODRIVER") ? SDL_getenv("SDL_VIDEODRIVER") : "";
  SDL_setenv("SDL_VIDEODRIVER", "no_such_display", 1);
  EXPECT_THROW(Window window, std::runtime_error);
  SDL_setenv("SDL_VIDEODRIVER", old.empty() ? "offscreen" : old.c_str(), 1);
}

// Runs with SDL's offscreen video driver: a real window object with no display.
class WindowTest : public ::testing::Test {
 protected:
  // Each window's renderer makes the offscreen driver load and unload the system's GL
  // libraries, which leave allocations behind that LeakSanitizer reports once unloaded.
  // The suite keeps video started and GL loaded (never stopped), so they load once.
  static void SetUpTestSuite() {
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr)
      SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    static SdlSubsystem* const kept = new SdlSubsystem(SDL_INIT_VIDEO);
    ASSERT_TRUE(kept->ok()) << kept->error();
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;  // without GL the window draws in software; nothing to keep then
  }

  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window_.handle());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  SDL_Event Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window_.handle());
    e.key.keysym.sym = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
  }

  duomatch::testing::ScopedLogCapture log_;
  engine::ScopedScreen screen_{400, 800};
  // A window a quarter of the virtual screen: events arrive in window pixels.
  Window window_{WindowOptions{.title = "test", .scale = 0.25f, .vsync = false}};
  engine::InputState input_;
};

TEST_F(WindowTest, PointerEventsArriveInScreenPixelsWithYUp) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_.handle(), &w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
  // Window pixel (25, 50) is virtual pixel (100, 200) from the top: (100.5, 599.5) up.
  Push(Button(SDL_MOUSEBUTTONDOWN, 25, 50));
  ASSERT_TRUE(window_.PumpEvents(input_));
  input_.Sample();
  EXPECT_TRUE(input_.pointerDown());
  EXPECT_NEAR(input_.pointerPosition().x, 100.5f, 2.5f);
  EXPECT_NEAR(input_.pointerPosition().y, 599.5f, 2.5f);
  Push(Button(SDL_MOUSEBUTTONUP, 75, 150));
  window_.PumpEvents(input_);
  input_.Sample();
  EXPECT_TRUE(input_.pointerUp());
  EXPECT_NEAR(input_.pointerPosition().x, 300.5f, 2.5f);
  EXPECT_NEAR(input_.pointerPosition().y, 199.5f, 2.5f);
}

// A resized window keeps the virtual screen's aspect: the bars beside or above it take
// no part of the picture, and window pixels map through the scale and the offset.
TEST_F(WindowTest, PointerEventsMapThroughTheLetterboxAfterAResize) {
  struct Case {
    int windowW, windowH;    // new window size
    int x, y;                // window pixel
    float screenX, screenY;  // virtual screen point, y up
  };
  const Case cases[] = {
      // 300 x 200: the picture is 100 x 200 in the middle, from x 100 to 200.
      {300, 200, 100, 0, 0.5f, 799.5f},
      {300, 200, 150, 100, 200.5f, 399.5f},
      {300, 200, 199, 199, 396.5f, 3.5f},
      // 100 x 600: the picture is 100 x 200 in the middle, from y 200 to 400.
      {100, 600, 0, 200, 0.5f, 799.5f},
      {100, 600, 50, 300, 200.5f, 399.5f},
      {100, 600, 99, 399, 396.5f, 3.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " at " +
                 std::to_string(c.x) + "," + std::to_string(c.y));
    SDL_SetWindowSize(window_.handle(), c.windowW, c.windowH);
    window_.PumpEvents(input_);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.handle(), &w, &h);
    ASSERT_EQ(w, c.windowW);
    ASSERT_EQ(h, c.windowH);
    Push(Button(SDL_MOUSEBUTTONDOWN, c.x, c.y));
    window_.PumpEvents(input_);
    input_.Sample();
    ASSERT_TRUE(input_.pointerDown());
    // One window pixel covers four virtual ones.
    EXPECT_NEAR(input_.pointerPosition().x, c.screenX, 2.5f);
    EXPECT_NEAR(input_.pointerPosition().y, c.screenY, 2.5f);
    Push(Button(SDL_MOUSEBUTTONUP, c.x, c.y));
    window_.PumpEvents(input_);
    input_.Sample();
  }
}

TEST_F(WindowTest, EscapeIsTheBackKey) {
  Push(Key(SDL_KEYDOWN, SDLK_ESCAPE));
  window_.PumpEvents(input_);
  input_.Sample();
  EXPECT_TRUE(input_.GetKeyDown(engine::InputState::kEscape));
  Push(Key(SDL_KEYUP, SDLK_ESCAPE));
  window_.PumpEvents(input_);
  input_.Sample();
  EXPECT_TRUE(input_.GetKeyUp(engine::InputState::kEscape));
}

TEST_F(WindowTest, QuitEndsTheRun) {
  engine::Scene scene;
  int frames = 0;
  window_.Run(scene, [&frames] {
    if (++frames == 3) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    return frames < 100;
  });
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(window_.closeRequested());
  EXPECT_FALSE(window_.PumpEvents(input_));
}

TEST_F(WindowTest, PresentDrawsTheSceneIntoTheWindow) {
  engine::Scene scene;
  engine::GameObject& eye = scene.CreateObject("Main Camera");
  eye.transform().localPosition = {0, 0, -10};
  eye.AddComponent<engine::Camera>().SetBackgroundColor({0, 0, 1, 1});
  window_.Present(scene);
  // Read back before the next present: the window's own pixels.
  window_.renderer().Draw(scene);
  Uint32 pixel = 0;
  const SDL_Rect one{50, 100, 1, 1};
  SDL_Renderer* r = SDL_GetRenderer(window_.handle());
  ASSERT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
      << SDL_GetError();
  EXPECT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
}  // namespace duomatch::render
