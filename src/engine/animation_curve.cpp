/*
 * Builds keyframe curves and reads values between their keys. The constructor and AddKey both keep
 * keys_ sorted by time, which the binary searches in AddKey and Evaluate depend on.
 */
#include "engine/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace duomatch::engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Stable, so keys with the same time stay in the order given.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope is then 0.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

std::size_t AnimationCurve::AddKey(Keyframe key) {
  // Finds the first later key, so a new key lands after those already at its time.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  return static_cast<std::size_t>(keys_.insert(it, key) - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty())
    return 0;
  if (!(time > keys_.front().time))
    return keys_.front().value;  // NaN reads the start
  if (time >= keys_.back().time)
    return keys_.back().value;
  // The checks above leave a time strictly between the first and last key, so a key exists on both
  // sides of it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  const float span = b.time - a.time;
  if (!(span > 0))
    return b.value;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent))
    return a.value;
  // Position within the segment, from 0 to 1. EaseInOut(0, 0, 2, 10) read at 0.5 has s = 0.25 and
  // h01 = 0.15625, giving 1.5625.
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s covers the whole segment, hence the factor span.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace duomatch::engine
