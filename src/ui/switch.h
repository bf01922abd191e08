#pragma once
// A two-state switch: a knob that glides to the left end (on) or the right end (off) of
// the switch's rectangle, and a label with the translated text of the state. Main thread
// only.

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class RectTransform;
class TextLabel;
}  // namespace engine

class Switch : public engine::Component {
 public:
  engine::ObjectRef<engine::RectTransform> knob;
  engine::ObjectRef<engine::TextLabel> label;
  // Share of the remaining way the knob covers each frame.
  float timeToLerp = 0.25f;
  // The knob stops gliding this close to its target (canvas units).
  float translateThreshold = 0.5f;
  // English source texts of the two states.
  std::string OnText = "On";
  std::string OffText = "Off";
  // Knob x of the on and off states; set when the switch starts.
  float startX = 0;
  float endX = 0;
  engine::Vec2 target;
  bool isSwitchOn = true;

  void Toggle();
  // Shows isSwitchOn: knob target and label.
  void ResetUI();
  void SwitchOn();
  void SwitchOff();

 protected:
  void Start() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  bool knobAtRest_ = false;
  void ShowText(const std::string& key);
};

}  // namespace duomatch
