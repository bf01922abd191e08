#pragma once
// The colour follower: eases the UI graphic on its object a tenth of the way (by
// default) towards a target colour every frame; SetAlpha changes the target's alpha.
// Once a further step would leave the graphic's colour as it is, the follower rests
// until SetAlpha gives it a new target. Main thread only.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class Graphic;
}

class AlphaAdjuster : public engine::Component {
 public:
  // The target; the graphic's own colour when the follower starts.
  engine::Color color;
  engine::ObjectRef<engine::Graphic> graphic;
  // Share of the remaining way covered each frame.
  float colorChange = 0.1f;

  void SetAlpha(float a) {
    color.a = a;
    WakeUpdate();
  }

 protected:
  void Start() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  // The graphic is gone, or one more step would not change its colour.
  bool Arrived() const;
};

}  // namespace duomatch
