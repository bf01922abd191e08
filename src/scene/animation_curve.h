#pragma once
// A curve of values over time: keys sorted by time, linear between keys, held flat
// before the first and after the last. An empty curve reads 0 everywhere.

#include <cstddef>
#include <vector>

namespace duomatch {

struct CurveKey {
  float time = 0.0f;
  float value = 0.0f;
};

struct AnimationCurve {
  std::vector<CurveKey> keys;

  float Evaluate(float t) const {
    if (keys.empty())
      return 0.0f;
    if (t <= keys.front().time)
      return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      const CurveKey& a = keys[i - 1];
      const CurveKey& b = keys[i];
      if (t <= b.time) {
        const float span = b.time - a.time;
        return span > 0.0f ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
      }
    }
    return keys.back().value;
  }
};

}  // namespace duomatch
