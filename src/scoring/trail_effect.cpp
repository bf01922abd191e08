/*
 * Glides an object to a point with a single scene tween and hands it to the scene for destruction
 * afterwards. TrailTemplate builds the object with its speed, StartAnimationTo turns distance and
 * speed into a duration and starts the tween, and IsTweening asks the scene's tween runner, so the
 * component keeps no progress of its own.
 */
#include "scoring/trail_effect.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"

namespace duomatch {

namespace {
constexpr double kRemoveAfterArrival = 1.0;
}

float TrailEffect::GetTrailTimeToReach(engine::Vec3 from, engine::Vec3 targetPoint) const {
  // A zero speed would give an endless tween whose completion never comes.
  if (speed <= 0)
    return 0;
  return engine::Distance(from, targetPoint) / speed;
}

// `from` only sets the duration: the tween is given no start point, so the object must already
// stand there. At speed 10 a distance of 5 takes 0.5 s; the returned time leaves out `delay`.
float TrailEffect::StartAnimationTo(engine::Vec3 from, engine::Vec3 targetPoint, float delay) {
  target = targetPoint.xy();
  const float time = GetTrailTimeToReach(from, targetPoint);
  engine::GameObject& self = gameObject();
  self.scene()
      .tweens()
      .Move(self, targetPoint, time)
      .SetDelay(delay)
      .SetEase(engine::Ease::SineIn)
      .OnComplete([&self] { self.scene().Destroy(self, kRemoveAfterArrival); });
  return time;
}

bool TrailEffect::IsTweening() const {
  return gameObject().scene().tweens().IsTweening(gameObject());
}

ObjectTemplate TrailTemplate(float speed) {
  return ObjectTemplate{"Trail", [speed](engine::Scene& scene) -> engine::GameObject& {
                          engine::GameObject& root = scene.CreateObject("Trail");
                          root.AddComponent<TrailEffect>().speed = speed;
                          // A small glow over the board's pieces.
                          engine::SpriteRenderer& glow =
                              root.AddComponent<engine::SpriteRenderer>();
                          glow.sprite = "effect_trail";
                          glow.size = {0.6f, 0.6f};
                          glow.sortingOrder = 20;
                          return root;
                        }};
}

}  // namespace duomatch
