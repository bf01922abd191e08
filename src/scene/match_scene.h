#pragma once
// The match scene: the objects, their wiring and the scene settings (the values a scene
// editor would set), built by plain functions.

#include "engine/scene.h"
#include "scene/match_scene_objects.h"
#include "scene/scene_settings.h"

namespace duomatch {

// Builds the match scene into `scene`; the match controller is created first.
MatchSceneObjects BuildMatchScene(engine::Scene& scene, const SceneSettings& settings = {});

}  // namespace duomatch
