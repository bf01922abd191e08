#pragma once
// A curve of values over time: keyframes with in and out
// tangents, cubic Hermite between neighbouring keys, the end values held outside the
// keys. An infinite tangent on either side of a segment makes it a step (the value of
// the earlier key). An empty curve reads 0 everywhere.

#include <vector>

namespace duomatch::engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // From (t0, v0) to (t1, v1) with flat ends (smooth start and stop).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;
  // Inserts in time order; returns the key's index.
  std::size_t AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  std::size_t length() const { return keys_.size(); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace duomatch::engine
