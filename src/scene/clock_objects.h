#pragma once
// The turn clock's and the counters' scene objects: the values a scene editor would set
// for them, and builders that make and wire the objects under a HUD parent.

#include <string>

#include "engine/math.h"
#include "engine/scene.h"

namespace duomatch {

class Counter;
class GameEventHandler;
class TurnTimer;

struct ClockSceneSettings {
  engine::Color dangerColor{0.93f, 0.18f, 0.22f, 1};
  std::string blueFiller = "timer_bar_blue";
  std::string purpleFiller = "timer_bar_purple";
  std::string glowPicture = "timer_glow";
  std::string font = "default";
  // Canvas units. The clock's text sits above its bar, both inside the clock's box; the
  // glow frames the bar.
  engine::Vec2 clockSize{420, 104};
  engine::Vec2 barSize{400, 22};
  // The bar's height above the clock's bottom edge; the text fills the box's top.
  float barBottom = 6;
  engine::Vec2 labelSize{420, 72};
  engine::Vec2 glowSize{440, 52};
  // The counters' text size; the turn clock sizes its own text while it runs.
  float fontSize = 34;
  float outlineWidth = 0.2f;
};

// Builds the "TurnTimer" object as the last child of `parent`, with its label, bar and
// glow (with the glow animator) as children. The clock reads the table's turn length
// through `handler`; once the handler is destroyed it reads the host's turn length.
TurnTimer& BuildTurnTimer(engine::Scene& scene, engine::GameObject& parent,
                          GameEventHandler& handler, const ClockSceneSettings& settings = {});

// Builds a counter label named `name` (which selects its value, see counter.h) as the
// last child of `parent`; the label starts with `sceneText`.
Counter& BuildCounter(engine::Scene& scene, engine::GameObject& parent, std::string name,
                      const std::string& sceneText = "", const ClockSceneSettings& settings = {});

}  // namespace duomatch
