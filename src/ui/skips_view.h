#pragma once
// A seat's missed-turn dots: one picture per possible missed turn, red for each turn
// missed, a skull on the last one at three. The dots slide out for `skipDuration`
// seconds when shown. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class Image;
}

class RectLerper;

// The dot pictures.
struct SkipSprites {
  std::string blueDot = "skip_dot_blue";
  std::string blueSkull = "skip_skull_blue";
  std::string purpleDot = "skip_dot_purple";
  std::string purpleSkull = "skip_skull_purple";
  std::string redDot = "skip_dot_red";
};

class SkipsView : public engine::Component {
 public:
  // The count at which the last dot becomes a skull.
  static constexpr std::int32_t kSkullAt = 3;

  std::vector<engine::ObjectRef<engine::Image>> skipImages;
  // Seconds the dots stay out.
  std::int32_t skipDuration = 3;
  engine::ObjectRef<RectLerper> _rectLerper;
  // Seconds until the shown dots slide back.
  float timeRemaining = 0;
  // The count shown.
  std::int32_t _skips = 0;
  SkipSprites skipScriptable;
  // False from the start of a slide of the dots until they are back.
  bool isLerpCompleted = false;

  // Reds the first `skips` dots when the count changed; dots above a lower new count
  // keep their picture.
  void SetSkips(std::int32_t skips, bool isMyPlayer);
  void ShowSkips();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  engine::ScopedSubscription lerpStart_;
  engine::ScopedSubscription lerpComplete_;
};

}  // namespace duomatch
