#pragma once
// An object template: a name and a function that builds the object tree and returns
// its root. Templates of pooled objects build the root inactive, so that no component of
// a copy wakes before the pool first hands the copy out.

#include <functional>
#include <string>

#include "engine/game_object.h"

namespace duomatch {

struct ObjectTemplate {
  // The root object's name; the pool keys copies by it.
  std::string name;
  std::function<engine::GameObject&(engine::Scene&)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace duomatch
