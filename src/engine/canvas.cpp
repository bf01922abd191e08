#include "engine/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace duomatch::engine {

Canvas::Canvas() : layoutSize_(TargetSize()) {}

float Canvas::scaleFactor() const {
  const Vec2 screen = Screen::size();
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0))
    return 1;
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
  if (target != layoutSize_) {
    // Parents first, so that each rectangle is re-anchored against its parent's new size.
    std::vector<std::pair<RectTransform*, Vec2>> kept;
    for (RectTransform* rect : gameObject().GetComponentsInChildren<RectTransform>(true)) {
      if (&rect->gameObject() != &gameObject())
        kept.emplace_back(rect, rect->anchoredPosition());
    }
    layoutSize_ = target;
    for (auto& [rect, position] : kept)
      rect->SetAnchoredPosition(position);
  }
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
    const float worldPerPixel =
        2 * camera->projectionSize() / static_cast<float>(camera->pixelHeight());
    t.localScale = {worldPerPixel * scale, worldPerPixel * scale, 1};
  } else {
    const Vec2 screen = Screen::size();
    t.localPosition = {screen.x / 2, screen.y / 2, 0};
    t.localEulerAngles = {};
    t.localScale = {scale, scale, 1};
  }
}

}  // namespace duomatch::engine
