/*
 * Transforms a sprite's four local corners to world space and bounds them by their extreme x and
 * y.
 */
#include "engine/sprite_renderer.h"

#include <algorithm>
#include <array>

#include "engine/transform.h"

namespace duomatch::engine {

Rect SpriteRenderer::worldBounds() const {
  const Vec2 half = size / 2;
  const std::array<Vec3, 4> corners = {Vec3{-half.x, -half.y}, Vec3{-half.x, half.y},
                                       Vec3{half.x, half.y}, Vec3{half.x, -half.y}};
  // Seeded from a corner, not zero, which would pull the origin in: x from 3 to 5 gives width 2,
  // not 5.
  Vec2 lo = transform().TransformPoint(corners[0]).xy();
  Vec2 hi = lo;
  for (const Vec3& corner : corners) {
    const Vec2 p = transform().TransformPoint(corner).xy();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace duomatch::engine
