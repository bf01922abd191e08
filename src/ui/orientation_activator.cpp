/*
 * Shows one of three panel sets to suit the screen orientation and hides the others, choosing
 * between the two landscape sets by screen width. Activate runs on each orientation event while
 * the component is enabled and ends in the OnActivated hook, where CanvasActivator looks up the
 * canvas of the new set's first panel. currentPanels points at the member list in use, so
 * comparing addresses is enough to skip a repeat.
 */
#include "ui/orientation_activator.h"

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "ui/orientation_listener.h"

namespace duomatch {

namespace {

void ShowAll(const std::vector<engine::ObjectRef<engine::GameObject>>& objects, bool show) {
  for (const auto& ref : objects) {
    if (engine::GameObject* object = ref.get())
      object->SetActive(show);
  }
}

}  // namespace

void OrientationActivator::OnEnable() {
  orientation_ = engine::ScopedSubscription(
      OrientationListener::OnOrientationChanged,
      [this](engine::ScreenOrientation orientation) { Activate(orientation); });
}

void OrientationActivator::OnDisable() {
  orientation_.Reset();
}

void OrientationActivator::Activate(engine::ScreenOrientation orientation) {
  const bool portrait = orientation == engine::ScreenOrientation::Portrait ||
                        orientation == engine::ScreenOrientation::PortraitUpsideDown;
  const auto* next =
      portrait ? &vertical
               : (engine::Screen::width() >= kHighDefinitionWidth ? &horizontalHD : &horizontal);
  // A layout without its own objects keeps the current ones.
  if (next->empty() || next == currentPanels)
    return;
  // Hiding comes before showing, so an object listed in both an old set and the new one ends up
  // active.
  for (const auto* set : {&horizontal, &horizontalHD, &vertical}) {
    if (set != next)
      ShowAll(*set, false);
  }
  ShowAll(*next, true);
  // Must be set before the hook, which reads it.
  currentPanels = next;
  OnActivated();
}

void CanvasActivator::OnActivated() {
  // Cleared first, so that an empty set or a missing first panel does not leave the previous
  // layout's canvas behind.
  activeCanvas = nullptr;
  if (currentPanels == nullptr || currentPanels->empty())
    return;
  if (const engine::GameObject* first = currentPanels->front().get())
    activeCanvas = first->GetComponentInParent<engine::Canvas>();
}

void CanvasActivator::OnDestroy() {
  activeCanvas = nullptr;
}

}  // namespace duomatch
