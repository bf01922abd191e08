#pragma once
// Draws an engine Scene onto an SDL renderer whose output is the virtual screen.
//
// A frame: clear to the main camera's background colour (opaque: nothing shows behind
// the game here); the live sprites of the world through the main camera, by sorting
// layer, then sortingOrder, then scene order; then each drawn canvas (camera canvases,
// then overlay canvases, each by sortingOrder), its live images and labels in scene
// order. Pictures come by name from the PictureStore or the procedural painter; a name
// that is neither draws as a plain rectangle in the tint, warned of once. Main thread
// only; the scene is only read.

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "i18n/font_assets.h"
#include "render/font_library.h"
#include "render/picture_cache.h"
#include "render/quad_geometry.h"
#include "render/text_renderer.h"

namespace duomatch::render {

struct RendererOptions {
  // Drawing order of sorting layers; a layer not listed draws as "Default".
  std::vector<std::string> sortingLayers = {"Default", "Item mask"};
  // Sprites on this layer show only over the board's squares (the pictures below), so
  // that pieces entering from above the board stay hidden until they reach it.
  std::string maskLayer = "Item mask";
  std::vector<std::string> maskPictures = {"Square", "Square_alt"};
  // Label fonts; empty reads the "fonts" resource.
  std::vector<FontAsset> fonts;
};

// What the last frame drew.
struct FrameStats {
  int sprites = 0;
  int images = 0;
  int labels = 0;
  int fallbacks = 0;      // pictures or labels drawn as plain rectangles
  int missingGlyphs = 0;  // characters of labels that no font has
};

class SceneRenderer {
 public:
  // `renderer` is not owned and must outlive this.
  explicit SceneRenderer(SDL_Renderer* renderer, RendererOptions options = {});
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  void Draw(const engine::Scene& scene);
  const FrameStats& lastFrame() const { return stats_; }
  FontLibrary& fonts() { return fonts_; }
  TextRenderer& text() { return text_; }

 private:
  struct SpriteItem {
    const engine::SpriteRenderer* sprite;
    int layer;
    std::size_t order;
  };
  struct CanvasItem {
    const engine::Canvas* canvas;
    std::vector<const engine::Graphic*> graphics;
  };
  struct Frame;
  struct TextEntry {
    TexturePtr texture;
    int width = 0;
    int height = 0;
    int missingGlyphs = 0;
    std::uint64_t lastUse = 0;
  };

  // `canvas` is the index of the canvas the object's graphics join, -1 for none.
  void Collect(const engine::GameObject& object, int canvas, Frame& frame);
  int LayerRank(const std::string& layer) const;
  PointF ToTarget(engine::Vec2 screen) const;
  void DrawWorld(Frame& frame);
  void DrawCanvas(const CanvasItem& item);
  void DrawImage(const engine::Image& image, const Quad& quad);
  void DrawLabel(const engine::TextLabel& label, const Quad& quad);
  void DrawPicture(const std::string& name, const Quad& quad, const std::vector<UV>& triangles,
                   engine::Color tint, bool flipX = false, bool flipY = false);
  void DrawTexture(SDL_Texture* texture, const Quad& quad, const std::vector<UV>& triangles,
                   engine::Color tint, bool flipX, bool flipY);
  void DrawPlain(const Quad& quad, const std::vector<UV>& triangles, engine::Color color);
  const TextEntry* LabelTexture(const engine::TextLabel& label, const TextStyle& style);

  SDL_Renderer* renderer_;
  RendererOptions options_;
  PictureCache pictures_;
  FontLibrary fonts_;
  TextRenderer text_;
  std::map<std::string, TextEntry, std::less<>> texts_;
  std::uint64_t frame_ = 0;
  engine::Vec2 screen_;
  float targetWidth_ = 0;
  float targetHeight_ = 0;
  FrameStats stats_;
};

}  // namespace duomatch::render
