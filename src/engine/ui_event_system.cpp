#include "engine/ui_event_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace duomatch::engine {

namespace {

bool Hit(const Graphic& graphic, Vec2 screen, const Camera* camera) {
  if (!graphic.isActiveAndEnabled() || !graphic.raycastTarget)
    return false;
  const RectTransform* rect = graphic.rectTransform();
  if (rect == nullptr)
    return false;
  const Vec3 scale = graphic.transform().lossyScale();
  if (scale.x == 0 || scale.y == 0)
    return false;
  return RectTransformUtility::RectangleContainsScreenPoint(*rect, screen, camera);
}

// Depth first, so that a later hit lies on top of an earlier one. A disabled nested
// canvas hides its subtree.
void Collect(const GameObject& object, Vec2 screen, const Camera* camera, Graphic*& top) {
  if (!object.activeInHierarchy())
    return;
  if (const Canvas* nested = object.GetComponent<Canvas>(); nested != nullptr && !nested->enabled())
    return;
  // The object's own list, read in place: a press walks every object under the canvases.
  for (const auto& component : object.components()) {
    Graphic* graphic = detail::ComponentCast<Graphic>(component.get());
    if (graphic != nullptr && Hit(*graphic, screen, camera))
      top = graphic;
  }
  for (const GameObject* child : object.children())
    Collect(*child, screen, camera, top);
}

}  // namespace

Graphic* UiEventSystem::GraphicAt(const Scene& scene, Vec2 screen) {
  // Root canvases, the one drawn last (higher order, then later root) first.
  std::vector<const Canvas*> canvases;
  for (const GameObject* root : scene.roots()) {
    const Canvas* canvas = root->GetComponent<Canvas>();
    if (canvas != nullptr && canvas->isActiveAndEnabled())
      canvases.push_back(canvas);
  }
  std::reverse(canvases.begin(), canvases.end());
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder > b->sortingOrder;
  });
  for (const Canvas* canvas : canvases) {
    Graphic* top = nullptr;
    Collect(canvas->gameObject(), screen, canvas->EffectiveCamera(), top);
    if (top != nullptr)
      return top;
  }
  return nullptr;
}

Button* UiEventSystem::ButtonAt(const Scene& scene, Vec2 screen) {
  Graphic* graphic = GraphicAt(scene, screen);
  return graphic != nullptr ? graphic->gameObject().GetComponentInParent<Button>() : nullptr;
}

void UiEventSystem::OnEnable() {
  scene().WakeOnPointer(*this);
}

void UiEventSystem::OnDisable() {
  scene().StopWakingOnPointer(*this);
}

void UiEventSystem::Update() {
  const InputState& input = scene().input();
  // Until the next frame with the pointer going down or up.
  SleepUpdate();
  if (input.pointerDown())
    pressed_ = ButtonAt(scene(), input.pointerPosition());
  if (!input.pointerUp())
    return;
  Button* pressed = pressed_.get();
  pressed_.Reset();
  if (pressed != nullptr && ButtonAt(scene(), input.pointerPosition()) == pressed)
    pressed->Click();
}

void UiEventSystem::CheckAsleep() {
  const InputState& input = scene().input();
  if (input.pointerDown() || input.pointerUp()) {
    std::fprintf(stderr, "UI event system rests through a press or a release\n");
    std::abort();
  }
}

}  // namespace duomatch::engine
