#pragma once
// The shake facility: a ShakeElement moves its object around a rest position while
// shakes play on it, then puts it back at rest. World elements shake their object's
// world position; UI elements shake their RectTransform's anchoredPosition. Offsets come
// from fixed sine waves, not from a random source, so a shake never changes a seeded run.
//
// A shake only plays on an element that is enabled and active; shakes that overlap add
// up. While no shake plays the element leaves its object alone, so other code (a camera
// glide) may move it, and rests out of the LateUpdate walk. Main thread only.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace duomatch::engine {

// One shake's shape: it grows over fadeIn, holds for sustain, dies out over fadeOut.
struct ShakePreset {
  std::string name;
  // Largest offset, in the element's units (world units, or canvas units for a UI
  // element, times its strengthScale).
  float strength = 0.2f;
  // Oscillations per second.
  float frequency = 20;
  double fadeIn = 0.02;
  double sustain = 0;
  double fadeOut = 0.25;

  double duration() const { return fadeIn + sustain + fadeOut; }
  // 0..1 at `seconds` since the shake began; 0 outside the shake.
  float Envelope(double seconds) const;
};

class ShakeElement : public Component {
 public:
  // Where the object sits while no shake plays: a world position, or the anchored
  // position of a UI element. Taken from the object when the element wakes.
  Vec3 restPositionOffset;
  bool shakesUIElement = false;
  // Multiplies every preset's strength (UI elements shake in canvas units).
  float strengthScale = 1;

  // Starts `preset` on this element; ignored while the element is not active and enabled.
  void Shake(const ShakePreset& preset);
  bool IsShaking() const { return !running_.empty(); }
  // The offset applied in the last frame (zero when idle).
  Vec3 currentOffset() const { return offset_; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void CheckLateAsleep() override;
  void OnDisable() override;

 private:
  struct Running {
    ShakePreset preset;
    double elapsed = 0;
    float phase = 0;
  };
  Vec3 Position() const;
  void Place(Vec3 position);
  Vec3 OffsetOf(const Running& shake) const;

  std::vector<Running> running_;
  Vec3 offset_;
  int started_ = 0;  // shakes begun, to vary their phase
};

}  // namespace duomatch::engine
