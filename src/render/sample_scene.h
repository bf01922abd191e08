#pragma once
// A stand-alone scene shaped like a match in play, for benchmarks and visual checks of the
// renderer: a 9 x 9 chess-patterned board with pieces of every colour, placeholders, the
// colour-0 overlay, layers, an outline, a teleport and an effect, and a HUD canvas with
// both seat panels (picture, name, score, mover label, missed-turn marks), the turn clock,
// moves left and the prize panel. It uses only engine objects, no game logic.

#include "engine/scene.h"

namespace duomatch::render {

struct SampleSceneOptions {
  bool hindi = false;  // labels in Hindi, marked for Devanagari shaping
  float clockFill = 0.65f;
};

// Builds into `scene` for the current Screen size, with its own main camera.
void BuildSampleScene(engine::Scene& scene, const SampleSceneOptions& options = {});

}  // namespace duomatch::render
