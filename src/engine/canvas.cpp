/*
 * Works out UI rectangles on demand from anchors, pivot and the parent's rectangle. rect() climbs
 * through ParentRect until it meets a root canvas, which answers with its stored layoutSize_, or
 * an object without a parent rectangle. Only the Transform's localPosition is stored, so an
 * anchored position is a difference that shifts whenever a shape above it changes. The setters and
 * Canvas::UpdateLayout therefore read the anchored positions first, make the change, then write
 * them back.
 */
#include "engine/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace duomatch::engine {

namespace {

Vec2 Lerp2(Vec2 a, Vec2 b, Vec2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vec2 Mul2(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}

// A root canvas sizes its own rectangle from the screen.
const Canvas* RootCanvasOn(const GameObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  if (canvas == nullptr)
    return nullptr;
  const GameObject* parent = object.parent();
  // A canvas below another rectangle is not a root: its anchors and sizeDelta size it like any
  // other rectangle. A parent object without a RectTransform still leaves it a root.
  return parent == nullptr || parent->GetComponent<RectTransform>() == nullptr ? canvas : nullptr;
}

void CollectPlacements(const GameObject& object,
                       std::vector<std::pair<RectTransform*, Vec2>>& out) {
  for (GameObject* child : object.children()) {
    if (RectTransform* rect = child->GetComponent<RectTransform>())
      out.emplace_back(rect, rect->anchoredPosition());
    // The walk goes on below a child that has no rectangle itself, so rectangles deeper down are
    // collected too.
    CollectPlacements(*child, out);
  }
}

}  // namespace

RectTransform::Placements RectTransform::DescendantPlacements() const {
  Placements out;
  CollectPlacements(gameObject(), out);
  return out;
}

void RectTransform::Restore(const Placements& placements) {
  for (const auto& [rect, position] : placements)
    rect->SetAnchoredPosition(position);
}

Rect RectTransform::ParentRect() const {
  const GameObject* parent = gameObject().parent();
  const RectTransform* parentRect =
      parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
  return parentRect != nullptr ? parentRect->rect() : Rect{};
}

Vec2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect();
  // The result is relative to the parent's pivot, the same space as localPosition. For a parent
  // 200 wide with a centred pivot, min is -100; anchors 0 and 1 with pivot 0.25 give -100 + 200 *
  // 0.25 = -50.
  return parent.min() + Mul2(parent.size(), Lerp2(anchorMin_, anchorMax_, pivot_));
}

Vec2 RectTransform::anchoredPosition() const {
  return transform().localPosition.xy() - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  const Vec2 local = AnchorReference() + position;
  // Only x and y are written, so the object's local z survives a layout change.
  transform().localPosition.x = local.x;
  transform().localPosition.y = local.y;
}

template <typename Change>
void RectTransform::Reshape(Change change) {
  // Both reads must come before change(): they are measured against the anchors, pivot and size it
  // alters. Read afterwards, they would already hold the shifted values, and writing them back
  // would move nothing.
  const Vec2 kept = anchoredPosition();
  const Placements below = DescendantPlacements();
  change();
  SetAnchoredPosition(kept);
  Restore(below);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
  Reshape([&] { anchorMin_ = anchor; });
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
  Reshape([&] { anchorMax_ = anchor; });
}

void RectTransform::SetPivot(Vec2 pivot) {
  Reshape([&] { pivot_ = pivot; });
}

void RectTransform::SetSizeDelta(Vec2 size) {
  Reshape([&] { sizeDelta = size; });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  // This inverts the size formula in rect(). With a parent 1000 wide and anchors 0 to 1, asking
  // for 800 gives a delta of 800 - 1000 = -200.
  const Vec2 spanned = Mul2(ParentRect().size(), anchorMax_ - anchorMin_);
  Vec2 delta = sizeDelta;
  if (axis == Axis::Horizontal) {
    delta.x = size - spanned.x;
  } else {
    delta.y = size - spanned.y;
  }
  SetSizeDelta(delta);
}

Rect RectTransform::rect() const {
  Vec2 size;
  // On a root canvas the anchors and sizeDelta have no effect on the size; only the pivot still
  // counts, below.
  if (const Canvas* root = RootCanvasOn(gameObject())) {
    size = root->size();
  } else {
    size = Mul2(ParentRect().size(), anchorMax_ - anchorMin_) + sizeDelta;
  }
  // The origin is the pivot: a width of 200 with pivot 0.25 runs from -50 to 150.
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = rect();
  const Transform& t = transform();
  return {t.TransformPoint({r.xMin(), r.yMin()}), t.TransformPoint({r.xMin(), r.yMax()}),
          t.TransformPoint({r.xMax(), r.yMax()}), t.TransformPoint({r.xMax(), r.yMin()})};
}

Canvas* RectTransform::canvas() const {
  return gameObject().GetComponentInParent<Canvas>();
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vec3 world) {
  return camera != nullptr ? camera->WorldToScreenPoint(world).xy() : world.xy();
}

Vec3 RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              Vec2 screen, const Camera* camera) {
  const float planeZ = rect.transform().position().z;
  if (camera == nullptr)
    return {screen.x, screen.y, planeZ};
  // Orthographic: every screen point maps to a line along z, so the plane is met at once.
  const float depth = planeZ - camera->transform().position().z;
  return camera->ScreenToWorldPoint({screen.x, screen.y, depth});
}

Vec2 RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              Vec2 screen, const Camera* camera) {
  const Vec3 world = ScreenPointToWorldPointInRectangle(rect, screen, camera);
  return rect.transform().InverseTransformPoint(world).xy();
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen,
                                                        const Camera* camera) {
  return rect.rect().Contains(ScreenPointToLocalPointInRectangle(rect, screen, camera));
}

// ---- Canvas ----

Canvas::Canvas() : layoutSize_(TargetSize()) {}

float Canvas::scaleFactor() const {
  const Vec2 screen = Screen::size();
  // Written as negated comparisons so that a NaN reference also ends here, before the divisions.
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0))
    return 1;
  // Blending logarithms weighs doubling and halving alike. A 2160 x 1920 screen on a 1080 x 1920
  // reference gives logs 1 and 0: a match of 0.5 yields 2^0.5, about 1.41, while Expand takes the
  // smaller and yields 1.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::exp2(std::min(logWidth, logHeight));
  return std::exp2(Lerp(logWidth, logHeight, matchWidthOrHeight));
}

Vec2 Canvas::TargetSize() const {
  return Screen::size() / scaleFactor();
}

const Camera* Canvas::EffectiveCamera() const {
  if (renderMode != RenderMode::ScreenSpaceCamera)
    return nullptr;
  const Camera* camera = worldCamera.get();
  return camera != nullptr && camera->isActiveAndEnabled() ? camera : nullptr;
}

void Canvas::UpdateLayout() {
  const Vec2 target = TargetSize();
  // While the size is unchanged, the walk over the rectangles below is skipped; this runs in every
  // LateUpdate.
  if (target != layoutSize_) {
    // Parents first, so that each rectangle is re-anchored against its parent's new size.
    std::vector<std::pair<RectTransform*, Vec2>> kept;
    for (RectTransform* rect : gameObject().GetComponentsInChildren<RectTransform>(true)) {
      // The canvas's own rectangle is left out, since its position does not follow from the new
      // size.
      if (&rect->gameObject() != &gameObject())
        kept.emplace_back(rect, rect->anchoredPosition());
    }
    // A root's rect() reads this value through size(), so positions must be collected before it
    // and written back after it. When the width goes from 1080 to 1200, a child anchored to the
    // right edge of a centred canvas has its reference move from 540 to 600.
    layoutSize_ = target;
    for (auto& [rect, position] : kept)
      rect->SetAnchoredPosition(position);
  }
  // This runs even when the size is unchanged, because the camera may have moved, turned or
  // zoomed. It needs an object without a parent, as world values are written into the local
  // fields.
  if (gameObject().parent() == nullptr)
    PlaceOverScreen();
}

void Canvas::PlaceOverScreen() {
  Transform& t = transform();
  const float scale = scaleFactor();
  if (const Camera* camera = EffectiveCamera()) {
    const Vec3 eye = camera->transform().position();
    t.localPosition = {eye.x, eye.y, eye.z + planeDistance};
    t.localEulerAngles = {0, 0, camera->transform().eulerAngles().z};
    // The view is twice projectionSize high. With a half-height of 5 and 1000 pixels, a pixel is
    // 0.01 world units; at scaleFactor 2 a canvas unit is 0.02, so the canvas's 500 units span the
    // full 10.
    const float worldPerPixel =
        2 * camera->projectionSize() / static_cast<float>(camera->pixelHeight());
    t.localScale = {worldPerPixel * scale, worldPerPixel * scale, 1};
  } else {
    const Vec2 screen = Screen::size();
    // This places the pivot, so the rectangle covers the screen exactly when the pivot is (0.5,
    // 0.5).
    t.localPosition = {screen.x / 2, screen.y / 2, 0};
    t.localEulerAngles = {};
    t.localScale = {scale, scale, 1};
  }
}

}  // namespace duomatch::engine
