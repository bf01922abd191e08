#pragma once
// The click-outside detector: raises onOutsideClick when the pointer goes down on the
// handler's own rectangle but outside `panel`; rests between the pointer's presses and
// releases. Main thread only.

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class RectTransform;
}

class PannelHandler : public engine::Component {
 public:
  engine::ObjectRef<engine::RectTransform> panel;
  engine::Event<PannelHandler> onOutsideClick;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void CheckAsleep() override;
};

}  // namespace duomatch
