#pragma once
// Routes the pointer to UI buttons by hit-testing the graphics under it: a
// button is clicked when the pointer goes down and comes up over it. What is under the
// pointer is the topmost live graphic with raycastTarget set, over every enabled root
// canvas (higher sortingOrder first, then later in the hierarchy on top); the button is
// the nearest one on that graphic's object or above it, so a graphic without a button
// blocks the buttons beneath it. Objects scaled to nothing are not hit. Between the
// pointer's presses and releases the system rests. Main thread only.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch::engine {

class Button;
class Graphic;

class UiEventSystem final : public Component {
 public:
  // The topmost graphic under `screen` (pixels, y up), or nullptr.
  static Graphic* GraphicAt(const Scene& scene, Vec2 screen);
  // The button that a click at `screen` would reach, or nullptr.
  static Button* ButtonAt(const Scene& scene, Vec2 screen);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  ObjectRef<Button> pressed_;
};

}  // namespace duomatch::engine
