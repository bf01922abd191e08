/*
 * Opens an SDL window and drives a scene in it. The constructor starts SDL, sizes the window and
 * creates the renderer, falling back to software. Run then repeats three steps: events into the
 * scene's input, a tick with the measured time, and a sleep for what is left of the frame. Drawing
 * is not called from that loop directly but through the render hook that AttachTo sets.
 */
#include "render/window.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/screen.h"

namespace duomatch::render {

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

// A positive request is taken as it is. Otherwise the window fits 90 % of the usable area both
// ways, never above full size: a 1080 x 1920 screen on 1920 x 1040 usable pixels gives min(1,
// 0.4875, 1.6) = 0.4875. If the display's bounds are unknown, it is 0.5.
float FitScale(float requested) {
  if (requested > 0)
    return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0)
    return 0.5f;
  const float byHeight = 0.9f * static_cast<float>(usable.h) / engine::Screen::size().y;
  const float byWidth = 0.9f * static_cast<float>(usable.w) / engine::Screen::size().x;
  return std::min({1.0f, byHeight, byWidth});
}

}  // namespace

Window::Window(WindowOptions options, RendererOptions rendererOptions) : vsync_(options.vsync) {
  if (!video_.ok())
    throw std::runtime_error("no display: " + video_.error());
  if (!ttf_.ok())
    throw std::runtime_error(std::string("cannot start the font library: ") + TTF_GetError());
  const float scale = FitScale(options.scale);
  // A very small scale could round to 0, so each side is at least one pixel.
  const int w = std::max(1, static_cast<int>(std::lround(engine::Screen::size().x * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(engine::Screen::size().y * scale)));
  window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE));
  if (!window_)
    throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
  const Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags));
  if (!renderer_)
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_)
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  // The scene is drawn in virtual screen pixels; SDL scales them to the window and maps
  // mouse positions back.
  SDL_RenderSetLogicalSize(renderer_.get(), engine::Screen::width(), engine::Screen::height());
  scene_ = std::make_unique<SceneRenderer>(renderer_.get(), std::move(rendererOptions));
}

// Released from the user to the used: the scene renderer draws with the SDL renderer, which in
// turn belongs to the window.
Window::~Window() {
  scene_.reset();
  renderer_.reset();
  window_.reset();
}

// On a screen 1920 high, row 0 maps to 1919.5 and row 1919 to 0.5.
engine::Vec2 Window::ToScreen(int x, int y) {
  // Pixel centres, with the row counted up from the bottom.
  return {static_cast<float>(x) + 0.5f, engine::Screen::size().y - (static_cast<float>(y) + 0.5f)};
}

bool Window::PumpEvents(engine::InputState& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
          closeRequested_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
          input.PressPointer(ToScreen(event.button.x, event.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
          input.ReleasePointer(ToScreen(event.button.x, event.button.y));
        break;
      case SDL_MOUSEMOTION:
        input.MovePointer(ToScreen(event.motion.x, event.motion.y));
        break;
      case SDL_KEYDOWN:
        // Auto-repeat is dropped, so a held key is one press until its release.
        if (event.key.repeat == 0 &&
            (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
          input.PressKey(engine::InputState::kEscape);
        break;
      case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK)
          input.ReleaseKey(engine::InputState::kEscape);
        break;
      default:
        break;
    }
  }
  return !closeRequested_;
}

void Window::Present(const engine::Scene& scene) {
  scene_->Draw(scene);
  SDL_RenderPresent(renderer_.get());
}

void Window::AttachTo(engine::Scene& scene) {
  // The hook captures this window, so it must be detached before the window is destroyed.
  scene.SetRenderHook([this](engine::Scene& s) { Present(s); });
}

void Window::Run(engine::Scene& scene, const std::function<bool()>& keepRunning) {
  AttachTo(scene);
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  // Events come first, so once a close is requested keepRunning is not asked again.
  while (PumpEvents(scene.input()) && (!keepRunning || keepRunning())) {
    const Uint64 now = SDL_GetPerformanceCounter();
    // Measured from the start of one frame to the start of the next, so it includes the sleep
    // below.
    const double dt = static_cast<double>(now - last) / ticksPerSecond;
    last = now;
    scene.Tick(dt);
    // Without vsync (or with a driver that ignores it) keep to about 60 frames a second.
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
    // A frame that took 5 ms sleeps 11 ms, the fraction being cut off. From 15 ms on there is no
    // sleep, which leaves frames already paced by vsync alone.
    if (spent < kFrameSeconds * 0.9)
      SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000));
  }
  Detach(scene);
}

}  // namespace duomatch::render
