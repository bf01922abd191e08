#pragma once
// Watches the screen's shape once per frame and reports orientation changes. A shape
// change (and the first frame) is reported as landscape left first, a portrait screen
// one frame later as portrait; entering the match view forgets the last report, so the
// next frame reports portrait again. One per scene. Main thread only.

#include "engine/component.h"
#include "engine/event.h"
#include "engine/screen_orientation.h"

namespace duomatch {

class OrientationListener : public engine::Component {
 public:
  static inline engine::Event<OrientationListener, engine::ScreenOrientation> OnOrientationChanged;
  // The last orientation reported; a new listener starts undetermined.
  static inline engine::ScreenOrientation previousOrientation = engine::ScreenOrientation::Unknown;
  // Screen height / width at the last report.
  float previousAspect = 0;

  // Records the shape and the orientation, then reports the orientation.
  void SetOrientation(engine::ScreenOrientation orientation);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnGameEnter();

  engine::ScopedSubscription enterGame_;
};

}  // namespace duomatch
