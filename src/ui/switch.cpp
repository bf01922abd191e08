#include "ui/switch.h"

#include <cstdio>
#include <cstdlib>

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "i18n/language_translator.h"

namespace duomatch {

void Switch::Start() {
  startX = 0;
  const engine::RectTransform* own = gameObject().GetComponent<engine::RectTransform>();
  const engine::RectTransform* knobRect = knob.get();
  const float ownWidth = own != nullptr ? own->rect().width : 0;
  const float knobWidth = knobRect != nullptr ? knobRect->rect().width : 0;
  endX = ownWidth - knobWidth / 2;
  ResetUI();
}

void Switch::Update() {
  // A knob at rest stays at rest until its target changes: reading a rectangle's place
  // walks its parents, which is too dear to repeat every frame for nothing.
  if (knobAtRest_) {
    SleepUpdate();  // until SwitchOn or SwitchOff gives a new target
    return;
  }
  engine::RectTransform* knobRect = knob.get();
  if (knobRect == nullptr)
    return;
  const engine::Vec2 at = knobRect->anchoredPosition();
  if (engine::Distance(at, target) > translateThreshold) {
    knobRect->SetAnchoredPosition(engine::Lerp(at, target, timeToLerp));
  } else {
    knobAtRest_ = true;
  }
}

void Switch::CheckAsleep() {
  if (!knobAtRest_) {
    std::fprintf(stderr, "switch '%s' rests with its knob on the way\n",
                 gameObject().name().c_str());
    std::abort();
  }
}

void Switch::Toggle() {
  isSwitchOn = !isSwitchOn;
  ResetUI();
}

void Switch::ResetUI() {
  if (isSwitchOn) {
    SwitchOn();
  } else {
    SwitchOff();
  }
}

void Switch::SwitchOn() {
  target.x = startX;
  knobAtRest_ = false;
  WakeUpdate();
  ShowText(OnText);
}

void Switch::SwitchOff() {
  target.x = endX;
  knobAtRest_ = false;
  WakeUpdate();
  ShowText(OffText);
}

void Switch::ShowText(const std::string& key) {
  engine::TextLabel* text = label.get();
  if (text == nullptr)
    return;
  // Without a translation the label keeps its text.
  if (auto translated = LanguageTranslator::Instance().TranslateToCurrentLanguage(key))
    text->text = *translated;
}

}  // namespace duomatch
