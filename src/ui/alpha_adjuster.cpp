#include "ui/alpha_adjuster.h"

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
}

}  // namespace duomatch
