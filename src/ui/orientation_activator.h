#pragma once
// Panel sets per layout. OrientationActivator shows the objects of the vertical layout
// in portrait and those of a horizontal layout (the high-definition one on wide screens)
// otherwise; CanvasActivator also records the canvas of the set it shows. The game is
// laid out for portrait, so the horizontal lists may stay empty. Main thread only.

#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/screen_orientation.h"

namespace duomatch {

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

// The panels of one layout; data for the scene only.
class OrientationPanels : public engine::Component {
 public:
  std::vector<engine::ObjectRef<engine::RectTransform>> panels;
  engine::ObjectRef<engine::RectTransform> movesTransform;
};

class OrientationActivator : public engine::Component {
 public:
  // Screens at least this many pixels wide take the high-definition horizontal set.
  static constexpr int kHighDefinitionWidth = 1920;

  std::vector<engine::ObjectRef<engine::GameObject>> horizontal;
  std::vector<engine::ObjectRef<engine::GameObject>> horizontalHD;
  std::vector<engine::ObjectRef<engine::GameObject>> vertical;
  // The list shown now; nullptr before the first report.
  const std::vector<engine::ObjectRef<engine::GameObject>>* currentPanels = nullptr;

  void Activate(engine::ScreenOrientation orientation);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  virtual void OnActivated() {}

 private:
  engine::ScopedSubscription orientation_;
};

class CanvasActivator final : public OrientationActivator {
 public:
  // The canvas of the first object of the set shown last.
  static inline engine::Canvas* activeCanvas = nullptr;

 protected:
  void OnActivated() override;
  void OnDestroy() override;
};

}  // namespace duomatch
