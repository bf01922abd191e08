/*
 * Builds a scene with a canvas in the constructor, hangs test rectangles under it and steps it
 * frame by frame, with clock and scene moving in lockstep.
 */
#include "ui/ui_scene.h"

#include "engine/game_object.h"

namespace duomatch::testing {

namespace {

engine::GameObject& MakeCanvas(engine::Scene& scene) {
  engine::GameObject& object = scene.CreateObject("Canvas");
  object.AddComponent<engine::RectTransform>();
  object.AddComponent<engine::Canvas>();
  return object;
}

}  // namespace

// Members are built in the header's order, scene_ then canvasObject_ then canvas_, so each
// initializer here reads one that already exists.
UiSceneTest::UiSceneTest()
    : canvasObject_(MakeCanvas(scene_)), canvas_(*canvasObject_.GetComponent<engine::Canvas>()) {}

engine::RectTransform& UiSceneTest::Rect(const std::string& name, engine::Vec2 position,
                                         engine::Vec2 size, engine::GameObject* parent) {
  engine::GameObject& object =
      scene_.CreateObject(name, parent != nullptr ? parent : &canvasObject_);
  engine::RectTransform& rect = object.AddComponent<engine::RectTransform>();
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return rect;
}

void UiSceneTest::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    // The clock goes first, so code that reads it during the tick sees the new frame's time.
    clock_.clock().Advance(1.0 / 60);
    scene_.Tick(1.0 / 60);
  }
}

}  // namespace duomatch::testing
