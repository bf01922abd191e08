/*
 * Passes enabling, rest offset and shakes on to the listed shake elements, skipping those that no
 * longer exist. The component enters itself in Instance on Awake and withdraws on destruction, so
 * callers can reach it without a reference of their own.
 */
#include "ui/camera_shake_handler.h"

namespace duomatch {

const engine::ShakePreset& CameraShakeHandler::Bump() {
  static const engine::ShakePreset bump{.name = "Bump",
                                        .strength = 0.18f,
                                        .frequency = 22,
                                        .fadeIn = 0.02,
                                        .sustain = 0.05,
                                        .fadeOut = 0.2};
  return bump;
}

void CameraShakeHandler::Awake() {
  Instance = this;
}

void CameraShakeHandler::OnDestroy() {
  // Another handler may have taken over Instance in its own Awake; clearing it without this test
  // would unregister that one.
  if (Instance == this)
    Instance = nullptr;
}

void CameraShakeHandler::EnableShakeElements() {
  for (const auto& ref : shakeElements) {
    if (engine::ShakeElement* element = ref.get())
      element->SetEnabled(true);
  }
}

void CameraShakeHandler::SetMainCameraOffset(engine::Vec3 offset) {
  for (const auto& ref : shakeElements) {
    engine::ShakeElement* element = ref.get();
    if (element != nullptr && !element->shakesUIElement)
      element->restPositionOffset = offset;
  }
}

void CameraShakeHandler::Shake() {
  for (const auto& ref : shakeElements) {
    if (engine::ShakeElement* element = ref.get())
      element->Shake(Bump());
  }
}

}  // namespace duomatch
