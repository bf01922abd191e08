#include "ui/pannel_handler.h"

#include <cstdio>
#include <cstdlib>

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace duomatch {

namespace {

// The camera that shows the rectangle's canvas; nullptr for an overlay canvas, whose
// units are screen pixels.
const engine::Camera* CameraOf(const engine::RectTransform& rect) {
  const engine::Canvas* canvas = rect.canvas();
  return canvas != nullptr ? canvas->EffectiveCamera() : nullptr;
}

}  // namespace

void PannelHandler::OnEnable() {
  scene().WakeOnPointer(*this);
}

void PannelHandler::OnDisable() {
  scene().StopWakingOnPointer(*this);
}

void PannelHandler::CheckAsleep() {
  if (scene().input().pointerDown()) {
    std::fprintf(stderr, "outside-click detector rests through a press\n");
    std::abort();
  }
}

void PannelHandler::Update() {
  const engine::InputState& input = gameObject().scene().input();
  SleepUpdate();  // until the next frame with the pointer going down or up
  if (!input.pointerDown())
    return;
  const engine::Vec2 screen = input.pointerPosition();
  const engine::RectTransform* area = gameObject().GetComponent<engine::RectTransform>();
  if (area == nullptr ||
      !engine::RectTransformUtility::RectangleContainsScreenPoint(*area, screen, CameraOf(*area)))
    return;
  const engine::RectTransform* inside = panel.get();
  if (inside != nullptr && engine::RectTransformUtility::RectangleContainsScreenPoint(
                               *inside, screen, CameraOf(*inside)))
    return;
  onOutsideClick.Raise();
}

}  // namespace duomatch
