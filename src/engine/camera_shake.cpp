/*
 * Moves an object by the summed sine waves of the shakes playing on it. Shake stores its own copy
 * of the preset and wakes LateUpdate, which advances the shakes, adds up their offsets, drops the
 * finished ones and places the object at rest plus sum. The LateUpdate after the last shake ended
 * puts the element back to sleep. OnDisable cuts playing shakes short and returns the object to
 * rest at once.
 */
#include "engine/camera_shake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace duomatch::engine {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
// The y wave runs at a frequency that is not a multiple of the x wave's, so the path
// does not close into a line.
constexpr float kYFrequencyRatio = 1.37f;
}  // namespace

float ShakePreset::Envelope(double seconds) const {
  if (seconds < 0 || seconds >= duration())
    return 0;
  // With fadeIn 0 this is never true, so the division cannot be by zero.
  if (seconds < fadeIn)
    return static_cast<float>(seconds / fadeIn);
  if (seconds < fadeIn + sustain)
    return 1;
  if (fadeOut <= 0)
    return 0;
  // With the default preset, 0.145 s gives 1 - 0.125 / 0.25 = 0.5.
  return static_cast<float>(1 - (seconds - fadeIn - sustain) / fadeOut);
}

void ShakeElement::Awake() {
  restPositionOffset = Position();
}

void ShakeElement::Shake(const ShakePreset& preset) {
  if (!isActiveAndEnabled() || preset.duration() <= 0)
    return;
  // Each shake starts 0.9 radians further on, so two shakes of one preset begun in the same frame
  // do not trace the same path.
  running_.push_back({preset, 0, 0.9f * static_cast<float>(started_++)});
  WakeLateUpdate();
}

Vec3 ShakeElement::OffsetOf(const Running& shake) const {
  const auto t = static_cast<float>(shake.elapsed);
  const float amplitude =
      shake.preset.strength * strengthScale * shake.preset.Envelope(shake.elapsed);
  const float w = kTwoPi * shake.preset.frequency;
  return {amplitude * std::sin(w * t + shake.phase),
          amplitude * std::sin(w * kYFrequencyRatio * t + 2 * shake.phase + 1), 0};
}

void ShakeElement::LateUpdate() {
  if (running_.empty()) {
    SleepLateUpdate();  // until the next Shake
    return;
  }
  const double dt = Time::deltaTime();
  Vec3 sum;
  for (Running& shake : running_) {
    shake.elapsed += dt;
    sum += OffsetOf(shake);
  }
  std::erase_if(running_, [](const Running& s) { return s.elapsed >= s.preset.duration(); });
  // A shake that ended in this frame has added nothing to the sum, as Envelope is 0 from
  // duration() on.
  offset_ = running_.empty() ? Vec3{} : sum;
  Place(restPositionOffset + offset_);
}

void ShakeElement::CheckLateAsleep() {
  if (!running_.empty()) {
    std::fprintf(stderr, "shake element '%s' rests with a shake playing\n",
                 gameObject().name().c_str());
    std::abort();
  }
}

void ShakeElement::OnDisable() {
  // An idle element must not be placed: other code may have moved the object away from
  // restPositionOffset.
  if (running_.empty())
    return;
  running_.clear();
  offset_ = {};
  Place(restPositionOffset);
}

Vec3 ShakeElement::Position() const {
  if (shakesUIElement) {
    if (const RectTransform* rect = gameObject().GetComponent<RectTransform>())
      return rect->anchoredPosition();
  }
  return transform().position();
}

void ShakeElement::Place(Vec3 position) {
  if (shakesUIElement) {
    if (RectTransform* rect = gameObject().GetComponent<RectTransform>()) {
      rect->SetAnchoredPosition(position.xy());
      return;
    }
  }
  transform().SetPosition(position);
}

}  // namespace duomatch::engine
