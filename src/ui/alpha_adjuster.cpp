/*
 * Blends the graphic's colour towards `color` in Update and stops the updates once a step has no
 * effect; Start finds the graphic and takes its colour as the first target.
 */
#include "ui/alpha_adjuster.h"

#include <cstdio>
#include <cstdlib>

#include "engine/game_object.h"
#include "engine/ui.h"

namespace duomatch {

void AlphaAdjuster::Start() {
  graphic = gameObject().GetComponent<engine::Graphic>();
  if (engine::Graphic* g = graphic.get())
    color = g->color;
}

void AlphaAdjuster::Update() {
  engine::Graphic* g = graphic.get();
  if (g != nullptr && g->color != color)
    g->color = engine::Lerp(g->color, color, colorChange);
  if (Arrived())
    SleepUpdate();
}

// Compares a trial step with the present colour, not with the target: rounding can stall the blend
// just short of the target, and a plain equality test might then never let the updates stop.
bool AlphaAdjuster::Arrived() const {
  const engine::Graphic* g = graphic.get();
  return g == nullptr || engine::Lerp(g->color, color, colorChange) == g->color;
}

void AlphaAdjuster::CheckAsleep() {
  if (!Arrived()) {
    std::fprintf(stderr, "colour follower on '%s' rests away from its target\n",
                 gameObject().name().c_str());
    std::abort();
  }
}

}  // namespace duomatch
