/*
 * Assembles the scene objects for the turn clock and for counters. Each part is made by UiObject
 * with a size, pinned to an edge of its parent where needed, and given its picture or label. The
 * component that runs the clock or counter is added last, once the parts it works with exist. The
 * clock also needs its references filled in before its root is activated, so that order must be
 * kept.
 */
#include "scene/clock_objects.h"

#include <cstdint>
#include <utility>

#include "board/game_properties.h"
#include "clock/counter.h"
#include "clock/turn_timer.h"
#include "engine/animator.h"
#include "engine/canvas.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"

namespace duomatch {

namespace {

engine::GameObject& UiObject(engine::Scene& scene, std::string name, engine::GameObject& parent,
                             engine::Vec2 size) {
  engine::GameObject& object = scene.CreateObject(std::move(name), &parent);
  object.AddComponent<engine::RectTransform>().sizeDelta = size;
  return object;
}

// Pins `object` to the top (y 1) or bottom (y 0) edge of its parent, centred across.
void PinToEdge(engine::GameObject& object, float edge) {
  // Dereferenced without a check, so the object must already have a RectTransform, as those from
  // UiObject do.
  engine::RectTransform& rect = *object.GetComponent<engine::RectTransform>();
  // Both anchors share one point, and the pivot takes the same edge, so the object's own edge lies
  // on the parent's.
  rect.SetAnchorMin({0.5f, edge});
  rect.SetAnchorMax({0.5f, edge});
  rect.SetPivot({0.5f, edge});
  // Clears any offset, so a caller that wants one must set it after this call.
  rect.SetAnchoredPosition({});
}

engine::TextLabel& AddLabel(engine::GameObject& object, const ClockSceneSettings& settings) {
  engine::TextLabel& label = object.AddComponent<engine::TextLabel>();
  label.font = settings.font;
  label.alignment = engine::TextAlignment::Center;
  label.wordWrapping = false;
  label.fontSize = settings.fontSize;
  label.outlineWidth = settings.outlineWidth;
  return label;
}

}  // namespace

TurnTimer& BuildTurnTimer(engine::Scene& scene, engine::GameObject& parent,
                          GameEventHandler& handler, const ClockSceneSettings& settings) {
  engine::GameObject& root = UiObject(scene, "TurnTimer", parent, settings.clockSize);
  // Built inactive, so that the clock's enable step runs with its references in place.
  root.SetActive(false);

  engine::GameObject& glowObject = UiObject(scene, "Glow", root, settings.glowSize);
  // With barBottom 10, a bar 20 high and a glow 60 high, the offset below is 10 + (20 - 60) / 2 =
  // -10: the glow spans -10 to 50 and shares its centre, 20, with the bar.
  PinToEdge(glowObject, 0);
  // Centred on the bar.
  glowObject.GetComponent<engine::RectTransform>()->SetAnchoredPosition(
      {0, settings.barBottom + (settings.barSize.y - settings.glowSize.y) / 2});
  engine::Image& glow = glowObject.AddComponent<engine::Image>();
  glow.sprite = settings.glowPicture;
  glow.raycastTarget = false;
  engine::Animator& glowAnim = glowObject.AddComponent<engine::Animator>();

  engine::GameObject& barObject = UiObject(scene, "Filler", root, settings.barSize);
  PinToEdge(barObject, 0);
  barObject.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, settings.barBottom});
  engine::Image& filler = barObject.AddComponent<engine::Image>();
  filler.type = engine::ImageType::Filled;
  filler.fillMethod = engine::FillMethod::Horizontal;
  filler.sprite = settings.blueFiller;
  filler.raycastTarget = false;

  engine::GameObject& textObject = UiObject(scene, "Text", root, settings.labelSize);
  PinToEdge(textObject, 1);
  engine::TextLabel& label = AddLabel(textObject, settings);

  // The clock gets plain pointers to components on its own child objects; they have to be set
  // before the SetActive(true) below.
  TurnTimer& clock = root.AddComponent<TurnTimer>();
  clock.txt = &label;
  clock.filler = &filler;
  clock.glow = &glow;
  clock.glowAnim = &glowAnim;
  clock.blueFiller = settings.blueFiller;
  clock.purpleFiller = settings.purpleFiller;
  clock.dangerColor = settings.dangerColor;
  // Without its handler (scene teardown) the clock falls back to the host's turn length.
  clock.tableTurnTime = [ref = engine::ObjectRef<GameEventHandler>(handler)] {
    // The reference is looked up at each call, so a handler that goes away later is noticed rather
    // than used through a stale pointer.
    const GameEventHandler* live = ref.get();
    return live != nullptr ? live->GetTableTurnTime() : GameProperties::SLOW_TABLE_TIMER.load();
  };
  root.SetActive(true);
  return clock;
}

Counter& BuildCounter(engine::Scene& scene, engine::GameObject& parent, std::string name,
                      const std::string& sceneText, const ClockSceneSettings& settings) {
  engine::GameObject& object = UiObject(scene, std::move(name), parent, settings.labelSize);
  // The scene's text is in the label before the Counter is added, so it is already there when the
  // counter takes the label.
  AddLabel(object, settings).text = sceneText;
  // The counter takes the label when it is created, so the label comes first.
  return object.AddComponent<Counter>();
}

}  // namespace duomatch
