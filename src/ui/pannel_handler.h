#pragma once
// The click-outside detector: raises onOutsideClick when the pointer goes down on the
// handler's own rectangle but outside `panel`. Main thread only.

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
  void Update() override;
};

}  // namespace duomatch
