#pragma once
// The camera's shake elements: enabled and re-centred when the camera has settled, and
// shaken with the "Bump" preset by the sequence animation. One per scene (Instance).
// Main thread only.

#include <vector>

#include "engine/camera_shake.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

class CameraShakeHandler : public engine::Component {
 public:
  // A short, strong knock that dies out in about a quarter of a second.
  static const engine::ShakePreset& Bump();

  // The registered handler, or nullptr.
  static inline CameraShakeHandler* Instance = nullptr;

  std::vector<engine::ObjectRef<engine::ShakeElement>> shakeElements;

  void EnableShakeElements();
  // The rest position of every element that does not shake a UI element.
  void SetMainCameraOffset(engine::Vec3 offset);
  void Shake();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace duomatch
