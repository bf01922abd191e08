/*
 * Builds a software renderer step by step, draws scenes through it and reads the result back as
 * pixels or a PNG file. The scene renderer draws through the SDL renderer, which writes into the
 * surface; PixelAt and SavePng read that same surface, so they show what the last Render left
 * there. A failed step in the constructor throws, and CaptureFrame turns that into false and a
 * message.
 */
#include "render/offscreen.h"

#include <SDL_image.h>

#include <stdexcept>

#include "engine/screen.h"

namespace duomatch::render {

OffscreenRenderer::OffscreenRenderer(int width, int height, RendererOptions options) {
  if (width <= 0 || height <= 0)
    throw std::runtime_error("offscreen size must be positive");
  if (!ttf_.ok())
    throw std::runtime_error(std::string("cannot start the font library: ") + TTF_GetError());
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface_)
    throw std::runtime_error(std::string("cannot make the offscreen surface: ") + SDL_GetError());
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_)
    throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
  scene_ = std::make_unique<SceneRenderer>(renderer_.get(), std::move(options));
}

OffscreenRenderer::OffscreenRenderer(RendererOptions options)
    : OffscreenRenderer(engine::Screen::width(), engine::Screen::height(), std::move(options)) {}

// The scene renderer holds textures of the renderer: it goes first.
OffscreenRenderer::~OffscreenRenderer() {
  scene_.reset();
  renderer_.reset();
}

void OffscreenRenderer::Render(const engine::Scene& scene) {
  scene_->Draw(scene);
  // Presenting flushes SDL's queued drawing into the surface; without it the readers could see an
  // unfinished picture.
  SDL_RenderPresent(renderer_.get());
}

engine::Color OffscreenRenderer::PixelAt(int x, int y) const {
  SDL_Surface* s = surface_.get();
  if (x < 0 || y < 0 || x >= s->w || y >= s->h)
    return engine::Color::Clear();
  SDL_LockSurface(s);
  // Rows are pitch bytes apart, which may be more than width * 4.
  const auto* row =
      static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
  Uint32 value = 0;
  SDL_memcpy(&value, row + static_cast<std::size_t>(x) * 4, 4);
  SDL_UnlockSurface(s);
  Uint8 r, g, b, a;
  SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

engine::Color OffscreenRenderer::ScreenPixel(float x, float y) const {
  const engine::Vec2 screen = engine::Screen::size();
  // Scales to the target's size and flips y. With screen and target both 100 high, y = 0.5 gives
  // ty = 99.5 and row 99, the bottom one; y = 0 gives row 100, which PixelAt answers with the
  // clear colour.
  const float tx = x * static_cast<float>(width()) / screen.x;
  const float ty = (screen.y - y) * static_cast<float>(height()) / screen.y;
  return PixelAt(static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty)));
}

bool OffscreenRenderer::SavePng(const std::string& path, std::string* error) const {
  return SaveSurfacePng(surface_.get(), path, error);
}

bool SaveSurfacePng(SDL_Surface* surface, const std::string& path, std::string* error) {
  // IMG_SavePNG returns 0 on success.
  if (IMG_SavePNG(surface, path.c_str()) == 0)
    return true;
  if (error != nullptr)
    *error = "cannot write " + path + ": " + IMG_GetError();
  return false;
}

bool CaptureFrame(const engine::Scene& scene, const std::string& path, std::string* error) {
  try {
    OffscreenRenderer target;
    target.Render(scene);
    return target.SavePng(path, error);
  } catch (const std::exception& e) {
    if (error != nullptr)
      *error = e.what();
    return false;
  }
}

}  // namespace duomatch::render
