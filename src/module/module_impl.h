#pragma once
// The inside of a Module: its scene and the scene's chief objects. For tools and tests
// that embed the module and need to look inside; integrators use duomatch.h only.

#include <memory>

#include "duomatch/duomatch.h"
#include "engine/event.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "scene/match_scene.h"

namespace duomatch {

struct Module::Impl {
  std::unique_ptr<engine::PrefStore> prefs;
  std::unique_ptr<engine::Scene> scene;
  MatchSceneObjects objects;
  engine::ScopedSubscription musicSubscription;
};

}  // namespace duomatch
