/*
 * Draws a scene in two stages: Collect walks the object tree once and files what is live as
 * sprites and per-canvas lists, then DrawWorld and DrawCanvas project each item to a quad in
 * target pixels and paint it. Both projections end in ToTarget, which needs the screen and target
 * sizes that Draw reads at the start of the frame. Pictures, colour blocks and text all come down
 * to DrawTexture or DrawPlain, which choose between a cheap rectangle call and triangles. Label
 * textures outlive the frame in texts_, keyed by what shapes them and aged by frame_.
 */
#include "render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "i18n/devanagari_fixup.h"
#include "render/picture_store.h"
#include "render/warn_once.h"

namespace duomatch::render {

namespace {

// Most label textures kept at once; at this count LabelTexture drops the least recently used
// before it adds another.
constexpr std::size_t kTextCapacity = 256;

// Clamping first makes a component outside 0..1 saturate instead of wrapping: 1.2 gives 255, and
// 0.5 gives 127.5, rounded to 128.
std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(engine::Color c) {
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// Compares the point list itself, order included, not the area covered: the same area cut into
// other triangles takes the slower path.
bool IsFull(const std::vector<UV>& triangles) {
  return triangles == FullTriangles();
}

TextAlign HorizontalOf(engine::TextAlignment a) {
  using engine::TextAlignment;
  // The left column, and a value not listed, falls to the default.
  switch (a) {
    case TextAlignment::Top:
    case TextAlignment::Center:
    case TextAlignment::Bottom:
      return TextAlign::Center;
    case TextAlignment::TopRight:
    case TextAlignment::Right:
    case TextAlignment::BottomRight:
      return TextAlign::Right;
    default:
      return TextAlign::Left;
  }
}

// 0 top, 1 middle, 2 bottom.
int VerticalOf(engine::TextAlignment a) {
  using engine::TextAlignment;
  switch (a) {
    case TextAlignment::Left:
    case TextAlignment::Center:
    case TextAlignment::Right:
      return 1;
    case TextAlignment::BottomLeft:
    case TextAlignment::Bottom:
    case TextAlignment::BottomRight:
      return 2;
    default:
      return 0;
  }
}

// Direction of length 1, so (0, 0) to (3, 4) gives (0.6, 0.8). Points no more than 0.0001 apart
// give `otherwise`, since dividing by a length near zero would give a meaningless axis.
PointF Unit(PointF from, PointF to, PointF otherwise) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float len = std::hypot(dx, dy);
  return len > 1e-4f ? PointF{dx / len, dy / len} : otherwise;
}

}  // namespace

// Lives for one Draw call. It holds raw pointers into the scene, so it must not be kept beyond
// that.
struct SceneRenderer::Frame {
  const engine::Camera* camera = nullptr;
  std::vector<SpriteItem> sprites;
  std::vector<CanvasItem> canvases;
  // Running number of the sprites in walk order, the last tie-break when DrawWorld sorts.
  std::size_t order = 0;
  // While this is false the bounds mean nothing, and sprites on the mask layer are drawn
  // unclipped.
  bool hasMask = false;
  float maskX0 = 0, maskY0 = 0, maskX1 = 0, maskY1 = 0;
};

// Members are initialised in the order the header declares them: fonts_ reads options_ and text_
// is built from fonts_, so that order must stay.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, RendererOptions options)
    : renderer_(renderer),
      options_(std::move(options)),
      pictures_(renderer),
      fonts_(options_.fonts.empty() ? LoadFontAssets() : options_.fonts),
      text_(fonts_) {}

SceneRenderer::~SceneRenderer() = default;

// The rank is the position in sortingLayers. An unlisted layer takes the default layer's rank, or
// 0 if that is not listed either.
int SceneRenderer::LayerRank(const std::string& layer) const {
  const auto& layers = options_.sortingLayers;
  auto it = std::find(layers.begin(), layers.end(), layer);
  if (it == layers.end())
    it = std::find(layers.begin(), layers.end(), engine::kDefaultSortingLayer);
  return it == layers.end() ? 0 : static_cast<int>(it - layers.begin());
}

// With an 800 x 600 screen and a 400 x 300 target, (200, 150) gives x = 200 * 400 / 800 = 100 and
// y = (600 - 150) * 300 / 600 = 225. Both parts of screen_ must be non-zero.
PointF SceneRenderer::ToTarget(engine::Vec2 screen) const {
  // Screen pixels have y up from the bottom-left; the target's rows run down.
  return {screen.x * targetWidth_ / screen_.x, (screen_.y - screen.y) * targetHeight_ / screen_.y};
}

// Depth first, an object's own components before its children; this fixes the paint order of
// graphics within a canvas. An inactive object ends the walk for its whole subtree.
void SceneRenderer::Collect(const engine::GameObject& object, int canvas, Frame& frame) {
  if (!object.activeInHierarchy() || object.IsDestroyed())
    return;
  // `canvas` is passed by value, so a nested canvas takes over its own object and subtree while
  // siblings go on with the outer one.
  if (const auto* c = object.GetComponent<engine::Canvas>()) {
    // A canvas that is not drawn hides the graphics below it.
    canvas = -1;
    if (c->isActiveAndEnabled()) {
      frame.canvases.push_back({c, {}});
      // An index is handed down, not a pointer, because a later push_back may move the items.
      canvas = static_cast<int>(frame.canvases.size()) - 1;
    }
  }
  for (const auto& component : object.components()) {
    const engine::Component* c = component.get();
    if (!c->isActiveAndEnabled())
      continue;
    if (const auto* s = dynamic_cast<const engine::SpriteRenderer*>(c)) {
      // A sprite renderer without a picture name is skipped, whereas an image without one is
      // painted as a colour block by DrawImage.
      if (!s->sprite.empty())
        frame.sprites.push_back({s, LayerRank(s->sortingLayerName), frame.order++});
    } else if (const auto* g = dynamic_cast<const engine::Graphic*>(c); g && canvas >= 0) {
      frame.canvases[static_cast<std::size_t>(canvas)].graphics.push_back(g);
    }
  }
  for (const engine::GameObject* child : object.children())
    Collect(*child, canvas, frame);
}

void SceneRenderer::Draw(const engine::Scene& scene) {
  // Advanced before drawing, so label textures used now carry a newer stamp than those last used
  // in earlier frames.
  ++frame_;
  pictures_.NextFrame();
  stats_ = {};
  screen_ = engine::Screen::size();
  int w = 0;
  int h = 0;
  SDL_RenderGetLogicalSize(renderer_, &w, &h);
  // SDL reports 0 x 0 when no logical size is set; drawing coordinates are then plain output
  // pixels.
  if (w <= 0 || h <= 0)
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  targetWidth_ = static_cast<float>(w);
  targetHeight_ = static_cast<float>(h);

  Frame frame;
  // Without a main camera the frame is cleared to black and its sprites are skipped, but canvases
  // are still drawn.
  frame.camera = engine::Camera::Main();
  const SDL_Color clear =
      frame.camera != nullptr ? ToSdl(frame.camera->backgroundColor()) : SDL_Color{0, 0, 0, 255};
  // A clip rectangle left set on the renderer would cut everything drawn below.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  for (const engine::GameObject* root : scene.roots())
    Collect(*root, -1, frame);
  if (frame.camera != nullptr)
    DrawWorld(frame);
  // The sort is stable, so canvases of equal sortingOrder keep their scene order.
  std::stable_sort(frame.canvases.begin(), frame.canvases.end(),
                   [](const CanvasItem& a, const CanvasItem& b) {
                     const bool overlayA = a.canvas->EffectiveCamera() == nullptr;
                     const bool overlayB = b.canvas->EffectiveCamera() == nullptr;
                     // When just one of the two is an overlay, a goes first exactly if b is that
                     // one.
                     if (overlayA != overlayB)
                       return overlayB;
                     return a.canvas->sortingOrder < b.canvas->sortingOrder;
                   });
  for (const CanvasItem& item : frame.canvases)
    DrawCanvas(item);
}

// The first pass projects every sprite and grows the mask rectangle, the second draws in sorted
// order. They can't be merged: the mask must be complete before the first masked sprite is clipped
// by it.
void SceneRenderer::DrawWorld(Frame& frame) {
  const engine::Camera& camera = *frame.camera;
  // No clipping by depth: the game is flat, and its camera glides to z = -0.1 in front
  // of pieces at z = 0, closer than a near plane.
  std::vector<std::pair<const SpriteItem*, Quad>> placed;
  // The entries point into frame.sprites, which must not grow from here on.
  placed.reserve(frame.sprites.size());
  for (const SpriteItem& item : frame.sprites) {
    const engine::SpriteRenderer& s = *item.sprite;
    const engine::Vec2 half = s.size / 2;
    const engine::Transform& t = s.transform();
    const auto at = [&](float x, float y) {
      return ToTarget(camera.WorldToScreenPoint(t.TransformPoint({x, y, 0})).xy());
    };
    // Corners run bottom-left, top-left, top-right, bottom-right as seen in local space with y up,
    // the same order as the text quad in DrawLabel.
    const Quad quad{at(-half.x, -half.y), at(-half.x, half.y), at(half.x, half.y),
                    at(half.x, -half.y)};
    placed.emplace_back(&item, quad);
    // Matched by picture name, whatever layer the sprite is on. The mask is one bounding box
    // around all matches, so gaps between them lie inside it.
    if (std::find(options_.maskPictures.begin(), options_.maskPictures.end(), s.sprite) !=
        options_.maskPictures.end()) {
      float x0, y0, x1, y1;
      quad.Bounds(x0, y0, x1, y1);
      if (!frame.hasMask) {
        frame.maskX0 = x0, frame.maskY0 = y0, frame.maskX1 = x1, frame.maskY1 = y1;
        frame.hasMask = true;
      } else {
        frame.maskX0 = std::min(frame.maskX0, x0), frame.maskY0 = std::min(frame.maskY0, y0);
        frame.maskX1 = std::max(frame.maskX1, x1), frame.maskY1 = std::max(frame.maskY1, y1);
      }
    }
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    if (a.first->layer != b.first->layer)
      return a.first->layer < b.first->layer;
    if (a.first->sprite->sortingOrder != b.first->sprite->sortingOrder)
      return a.first->sprite->sortingOrder < b.first->sprite->sortingOrder;
    return a.first->order < b.first->order;
  });
  // Rounded outwards to whole pixels: 10.4 to 50.2 gives x = 10 and a width of ceil(50.2 - 10) =
  // 41, so the right edge reaches 51 and no partly covered pixel is lost.
  const SDL_Rect mask{static_cast<int>(std::floor(frame.maskX0)),
                      static_cast<int>(std::floor(frame.maskY0)),
                      static_cast<int>(std::ceil(frame.maskX1 - std::floor(frame.maskX0))),
                      static_cast<int>(std::ceil(frame.maskY1 - std::floor(frame.maskY0)))};
  const std::vector<UV> full = FullTriangles();
  for (const auto& [item, quad] : placed) {
    const engine::SpriteRenderer& s = *item->sprite;
    const bool masked = frame.hasMask && s.sortingLayerName == options_.maskLayer;
    // Set and lifted around each sprite, so the clip can't leak into the next sprite or the
    // canvases.
    if (masked)
      SDL_RenderSetClipRect(renderer_, &mask);
    DrawPicture(s.sprite, quad, full, s.color, s.flipX, s.flipY);
    if (masked)
      SDL_RenderSetClipRect(renderer_, nullptr);
    ++stats_.sprites;
  }
}

void SceneRenderer::DrawCanvas(const CanvasItem& item) {
  const engine::Camera* camera = item.canvas->EffectiveCamera();
  for (const engine::Graphic* g : item.graphics) {
    const engine::RectTransform* rect = g->rectTransform();
    // DrawLabel dereferences rectTransform() unchecked and relies on this skip.
    if (rect == nullptr)
      continue;
    const std::array<engine::Vec3, 4> corners = rect->GetWorldCorners();
    std::array<PointF, 4> p;
    for (std::size_t i = 0; i < 4; ++i)
      p[i] = ToTarget(engine::RectTransformUtility::WorldToScreenPoint(camera, corners[i]));
    const Quad quad{p[0], p[1], p[2], p[3]};
    // A graphic that is neither an image nor a label draws nothing.
    if (const auto* image = dynamic_cast<const engine::Image*>(g))
      DrawImage(*image, quad);
    else if (const auto* label = dynamic_cast<const engine::TextLabel*>(g))
      DrawLabel(*label, quad);
  }
}

void SceneRenderer::DrawImage(const engine::Image& image, const Quad& box) {
  ++stats_.images;
  Quad quad = box;
  if (image.preserveAspect && !image.sprite.empty()) {
    // Only received pictures have a shape of their own; painted ones fit any box.
    if (auto stored = PictureStore::Instance().Find(image.sprite); stored && !stored->empty()) {
      const float aspect = static_cast<float>(stored->width) / static_cast<float>(stored->height);
      const float w = box.Width();
      const float h = box.Height();
      // A box without width or height would divide by zero below, so it is kept as it is.
      if (w > 0 && h > 0) {
        // Shares of the box the picture takes up; the larger is 1. A 200 x 100 picture (aspect 2)
        // in a 100 x 100 box gives fw = min(1, 2) = 1 and fh = min(1, 0.5) = 0.5, so Sub keeps the
        // middle half, 0.25 to 0.75.
        const float fw = std::min(1.0f, h * aspect / w);
        const float fh = std::min(1.0f, w / aspect / h);
        quad = box.Sub((1 - fw) / 2, (1 - fh) / 2, (1 + fw) / 2, (1 + fh) / 2);
      }
    }
  }
  // The fill is measured on the quad after the aspect fit, so half a fill shows half the picture,
  // not half the box.
  const std::vector<UV> triangles = image.type == engine::ImageType::Filled
                                        ? FillTriangles(image.fillMethod, image.fillOrigin,
                                                        image.fillClockwise, image.fillAmount())
                                        : FullTriangles();
  if (triangles.empty())
    return;
  // A colour block is not counted as a fallback.
  if (image.sprite.empty()) {
    DrawPlain(quad, triangles, image.color);
    return;
  }
  DrawPicture(image.sprite, quad, triangles, image.color);
}

// Asks the cache for a texture at the quad's drawn size, which lets DrawTexture copy it unscaled.
// Without a texture the same triangles are filled with the tint, so a partial fill keeps its
// shape.
void SceneRenderer::DrawPicture(const std::string& name, const Quad& quad,
                                const std::vector<UV>& triangles, engine::Color tint, bool flipX,
                                bool flipY) {
  if (SDL_Texture* texture = pictures_.Get(name, quad.Width(), quad.Height())) {
    DrawTexture(texture, quad, triangles, tint, flipX, flipY);
    return;
  }
  ++stats_.fallbacks;
  DrawPlain(quad, triangles, tint);
}

// An upright, unfilled quad is blitted with the tint set on the texture; anything else goes out as
// triangles with the tint in their vertices.
void SceneRenderer::DrawTexture(SDL_Texture* texture, const Quad& quad,
                                const std::vector<UV>& triangles, engine::Color tint, bool flipX,
                                bool flipY) {
  const SDL_Color c = ToSdl(tint);
  if (c.a == 0)
    return;
  if (IsFull(triangles) && quad.IsUprightRect()) {
    // The common case takes the renderer's blit, much cheaper than triangles.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_FRect dst{quad.tl.x, quad.tl.y, quad.tr.x - quad.tl.x, quad.bl.y - quad.tl.y};
    // A texture painted for this size goes on whole pixels at its own size: a copy without
    // scaling is several times cheaper in the software renderer.
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // The difference is split evenly: a texture 50 wide for a box 50.6 wide at x = 10 lands at
    // round(10 + 0.3) = 10.
    if (std::fabs(static_cast<float>(tw) - dst.w) <= 1 &&
        std::fabs(static_cast<float>(th) - dst.h) <= 1) {
      dst = {std::round(dst.x + (dst.w - static_cast<float>(tw)) / 2),
             std::round(dst.y + (dst.h - static_cast<float>(th)) / 2), static_cast<float>(tw),
             static_cast<float>(th)};
    }
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // The software renderer copies through a scratch surface for any Ex copy, so the
    // plain copy is taken when nothing is mirrored.
    if (flip == 0)
      SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    else
      SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr,
                        static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // The texture may still carry the tint of an earlier blit; here the vertex colours hold the
  // tint, so the modulation goes back to neutral.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  // Quad coordinates run up while texture rows run down, so v is turned over; flipY mirrors by
  // leaving it alone.
  const auto vertex = [&](UV uv) {
    const PointF p = quad.At(uv);
    const float u = flipX ? 1 - uv.u : uv.u;
    const float v = flipY ? uv.v : 1 - uv.v;
    return SDL_Vertex{{p.x, p.y}, c, {u, v}};
  };
  // SDL's software renderer takes two triangles that form an upright rectangle for a
  // plain copy and loses a quarter turn of the picture on the way; a turned quad is
  // therefore cut at each triangle's centre, which no rectangle test matches.
  const bool turned = !quad.IsUprightRect();
  std::vector<SDL_Vertex> vertices;
  // Cutting at the centre makes three triangles of one, so 3 points become 9 vertices.
  vertices.reserve(triangles.size() * (turned ? 3 : 1));
  // Written as i + 2 because size() - 2 would wrap round on an empty list.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const UV a = triangles[i];
    const UV b = triangles[i + 1];
    const UV d = triangles[i + 2];
    if (!turned) {
      vertices.insert(vertices.end(), {vertex(a), vertex(b), vertex(d)});
      continue;
    }
    const UV g{(a.u + b.u + d.u) / 3, (a.v + b.v + d.v) / 3};
    vertices.insert(vertices.end(), {vertex(g), vertex(a), vertex(b), vertex(g), vertex(b),
                                     vertex(d), vertex(g), vertex(d), vertex(a)});
  }
  SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                     nullptr, 0);
}

void SceneRenderer::DrawPlain(const Quad& quad, const std::vector<UV>& triangles,
                              engine::Color color) {
  const SDL_Color c = ToSdl(color);
  if (c.a == 0)
    return;
  // There is no texture to carry a blend mode, so both routes below use the renderer's; without
  // blending, translucent colours would cover what lies beneath.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (IsFull(triangles) && quad.IsUprightRect()) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    const SDL_FRect r{quad.tl.x, quad.tl.y, quad.tr.x - quad.tl.x, quad.bl.y - quad.tl.y};
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(triangles.size());
  for (const UV& uv : triangles) {
    const PointF p = quad.At(uv);
    vertices.push_back({{p.x, p.y}, c, {0, 0}});
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                     nullptr, 0);
}

void SceneRenderer::DrawLabel(const engine::TextLabel& label, const Quad& quad) {
  ++stats_.labels;
  // The negated test also skips a NaN alpha, which a plain a <= 0 would let through.
  if (label.text.empty() || !(label.color.a > 0))
    return;
  const engine::RectTransform& rect = *label.rectTransform();
  const engine::Rect local = rect.rect();
  // Target pixels per canvas unit, from the rectangle's drawn height (or width).
  float ppu = 0;
  // If the rectangle has no size and no canvas, ppu stays 0 and the size test below ends the
  // label.
  if (local.height > 0)
    ppu = quad.Height() / local.height;
  else if (local.width > 0)
    ppu = quad.Width() / local.width;
  else if (const engine::Canvas* canvas = rect.canvas())
    ppu = canvas->transform().lossyScale().y * targetHeight_ / screen_.y;
  // A rectangle 50 units high drawn 75 pixels high gives ppu = 1.5, so font size 36 becomes 54
  // pixels.
  const int pixelSize = static_cast<int>(std::lround(label.fontSize * ppu));
  if (pixelSize < 1)
    return;

  const int font = fonts_.Resolve(label.font);
  if (font < 0) {
    WarnOnce("no-fonts", "render: no usable font; labels are drawn as plain rectangles");
    ++stats_.fallbacks;
    engine::Color faint = label.color;
    faint.a *= 0.3f;
    DrawPlain(quad, FullTriangles(), faint);
    return;
  }
  const float left = label.margin.left * ppu;
  const float top = label.margin.top * ppu;
  // Margins larger than the rectangle leave a box of 0, not a negative one; the text is still
  // placed and spills over.
  const float boxW = std::max(0.0f, quad.Width() - (label.margin.left + label.margin.right) * ppu);
  const float boxH = std::max(0.0f, quad.Height() - (label.margin.top + label.margin.bottom) * ppu);
  const SDL_Color fill = ToSdl(label.color);
  const SDL_Color ring = ToSdl(label.outlineColor);
  // An outline width of 0.2 at 40 pixels gives 0.2 * 40 / 4 = 2, and a very thin one still gets 1.
  // A wrapping box under one pixel wide floors to wrapWidth 0, the value used for no wrapping.
  const TextStyle style{
      .font = font,
      .pixelSize = pixelSize,
      // A quarter of the nominal fraction: thick enough to read on any background while
      // the letters stay apart.
      .outline =
          label.outlineWidth > 0
              ? std::max(1, static_cast<int>(std::lround(label.outlineWidth * pixelSize / 4)))
              : 0,
      .fill = {fill.r, fill.g, fill.b, 255},
      .outlineColor = {ring.r, ring.g, ring.b, ring.a},
      .devanagariFixup = label.gameObject().GetComponent<DevanagariFixup>() != nullptr,
      .wrapWidth = label.wordWrapping ? static_cast<int>(std::floor(boxW)) : 0,
      .align = HorizontalOf(label.alignment),
  };
  const TextEntry* entry = LabelTexture(label, style);
  if (entry == nullptr)
    return;
  // The count is stored with the texture, so a cached label adds its missing glyphs in each frame
  // too.
  stats_.missingGlyphs += entry->missingGlyphs;

  // A box of 200 and a text of 120 give a centre offset of 40. Text wider than the box gets a
  // negative offset and overhangs both sides evenly.
  float x = left;
  if (style.align == TextAlign::Center)
    x += (boxW - static_cast<float>(entry->width)) / 2;
  else if (style.align == TextAlign::Right)
    x += boxW - static_cast<float>(entry->width);
  float y = top;
  if (VerticalOf(label.alignment) == 1)
    y += (boxH - static_cast<float>(entry->height)) / 2;
  else if (VerticalOf(label.alignment) == 2)
    y += boxH - static_cast<float>(entry->height);
  // Lay the text along the rectangle's own axes, so it turns and mirrors with it.
  const PointF ex = Unit(quad.tl, quad.tr, {1, 0});
  // A side of no length has no direction, so the target's own right and down axes stand in.
  const PointF ey = Unit(quad.tl, quad.bl, {0, 1});
  const auto at = [&](float px, float py) {
    return PointF{quad.tl.x + ex.x * px + ey.x * py, quad.tl.y + ex.y * px + ey.y * py};
  };
  const float w = static_cast<float>(entry->width);
  const float h = static_cast<float>(entry->height);
  // Axes of length 1 keep the text at its texture's pixel size instead of stretching it to the
  // rectangle. Offsets run down from the top-left, so y + h is the bottom edge.
  const Quad textQuad{at(x, y + h), at(x, y), at(x + w, y), at(x + w, y + h)};
  // The fill colour is already in the texture at full alpha, so a fading label keeps one cached
  // texture and only this tint changes.
  engine::Color tint = engine::Color::White();
  tint.a = label.color.a;
  DrawTexture(entry->texture.get(), textQuad, FullTriangles(), tint, false, false);
}

// The result points into texts_ and holds only until its entry is dropped, so use it before the
// next call. A failure gives null and is not stored, so the label is tried again next time.
const SceneRenderer::TextEntry* SceneRenderer::LabelTexture(const engine::TextLabel& label,
                                                            const TextStyle& style) {
  // Whatever changes the pixels must be part of the key, or two different labels would share a
  // texture. The text goes last, so a "|" inside it can't pass for a separator.
  std::string key = std::to_string(style.font) + "|" + std::to_string(style.pixelSize) + "|" +
                    std::to_string(style.outline) + "|" + std::to_string(style.wrapWidth) + "|" +
                    std::to_string(static_cast<int>(style.align)) + "|" +
                    (style.devanagariFixup ? "D" : "-");
  for (Rgba8 c : {style.fill, style.outlineColor})
    key += "|" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
  key += "|" + label.text;
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUse = frame_;
    return &it->second;
  }
  TextLayout layout;
  std::optional<Pixmap> drawn = text_.Draw(label.text, style, &layout);
  if (!drawn)
    return nullptr;
  TexturePtr texture = PictureCache::Upload(renderer_, *drawn);
  if (!texture)
    return nullptr;
  // Reached only once the new texture exists, so a failed draw or upload pushes nothing out.
  if (texts_.size() >= kTextCapacity) {
    auto oldest = std::min_element(texts_.begin(), texts_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    });
    texts_.erase(oldest);
  }
  TextEntry& entry = texts_[std::move(key)];
  entry = {std::move(texture), drawn->width, drawn->height, layout.missingGlyphs, frame_};
  return &entry;
}

}  // namespace duomatch::render
