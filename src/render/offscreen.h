#pragma once
// Drawing a scene with no display: SDL's software renderer on a surface of the virtual
// screen's size, and PNG files of what it drew. Needs no video driver. Main thread only.

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/scene.h"
#include "render/scene_renderer.h"
#include "render/sdl_handles.h"

namespace duomatch::render {

class OffscreenRenderer {
 public:
  // Throws std::runtime_error when SDL cannot make the surface or its renderer.
  OffscreenRenderer(int width, int height, RendererOptions options = {});
  // The current Screen size.
  explicit OffscreenRenderer(RendererOptions options = {});
  ~OffscreenRenderer();

  int width() const { return surface_->w; }
  int height() const { return surface_->h; }
  // Draws the scene as it stands (no frame is run).
  void Render(const engine::Scene& scene);
  // The drawn pixel in target rows (y down from the top), 0..1 channels; transparent
  // black outside the picture.
  engine::Color PixelAt(int x, int y) const;
  // The same pixel addressed as the engine's screen does (y up from the bottom).
  engine::Color ScreenPixel(float x, float y) const;
  // Writes the picture as a PNG file; false with the reason in `error`.
  bool SavePng(const std::string& path, std::string* error = nullptr) const;
  SDL_Surface* surface() const { return surface_.get(); }
  SceneRenderer& renderer() { return *scene_; }

 private:
  TtfLibrary ttf_;
  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<SceneRenderer> scene_;
};

// Draws the scene's current frame at the Screen size and writes it as a PNG file; false
// with the reason in `error`. Needs no display.
bool CaptureFrame(const engine::Scene& scene, const std::string& path,
                  std::string* error = nullptr);

// Writes a surface as a PNG file.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path, std::string* error);

}  // namespace duomatch::render
