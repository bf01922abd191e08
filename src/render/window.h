#pragma once
// A desktop window that shows the scene in real time: it turns the window's mouse and keys
// into the engine's input (screen pixels of the virtual screen, y up from the bottom-left;
// Escape as the back key) and presents each frame. The window keeps the virtual screen's
// aspect and letterboxes when resized. Main thread only.

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/input.h"
#include "engine/scene.h"
#include "render/scene_renderer.h"
#include "render/sdl_handles.h"

namespace duomatch::render {

struct WindowOptions {
  std::string title = "duomatch";
  // Window size over the virtual screen's; 0 fits the display (90 % of its usable height).
  float scale = 0;
  bool vsync = true;
};

class Window {
 public:
  // Opens the window for the current Screen size; throws std::runtime_error when there
  // is no display.
  explicit Window(WindowOptions options = {}, RendererOptions renderer = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Feeds the window's events since the last call into `input`; false once the user asked
  // to close the window (then and after).
  bool PumpEvents(engine::InputState& input);
  // Draws the scene and shows it.
  void Present(const engine::Scene& scene);
  // Makes the scene's render phase present into this window. Detach before either goes.
  void AttachTo(engine::Scene& scene);
  static void Detach(engine::Scene& scene) { scene.SetRenderHook({}); }
  // Runs frames in real time until the window closes or `keepRunning` returns false: the
  // events, then scene.Tick with the measured frame time, which presents in its render
  // phase. The clock source should be the real one.
  void Run(engine::Scene& scene, const std::function<bool()>& keepRunning = {});

  bool closeRequested() const { return closeRequested_; }
  SDL_Window* handle() const { return window_.get(); }
  SceneRenderer& renderer() { return *scene_; }
  // The engine's screen point for a position in the renderer's logical pixels.
  static engine::Vec2 ToScreen(int x, int y);

 private:
  SdlSubsystem video_{SDL_INIT_VIDEO};
  TtfLibrary ttf_;
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<SceneRenderer> scene_;
  bool vsync_ = true;
  bool closeRequested_ = false;
};

}  // namespace duomatch::render
