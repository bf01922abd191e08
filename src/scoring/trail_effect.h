#pragma once
// The trail that accompanies flying points: glides from the board to a score holder and
// removes its own object 1 s after arriving. Positions are world positions.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_template.h"

namespace duomatch {

class TrailEffect : public engine::Component {
 public:
  // Units per second; a speed that is not positive makes every trip instant.
  float speed = 10;
  // Carried for the scene; not read.
  float startDelay = 0;
  float tempTimer = 0;
  engine::Vec2 target;

  // Seconds the trail needs from `from` to `targetPoint`.
  float GetTrailTimeToReach(engine::Vec3 from, engine::Vec3 targetPoint) const;
  // Starts the glide to `targetPoint` after `delay` seconds; returns the travel time.
  float StartAnimationTo(engine::Vec3 from, engine::Vec3 targetPoint, float delay);
  bool IsTweening() const;
};

// A trail: one object "Trail" carrying a TrailEffect and its glow (SpriteRenderer).
ObjectTemplate TrailTemplate(float speed = 10);

}  // namespace duomatch
