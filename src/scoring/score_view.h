#pragma once
// A score view: either a flying points label (a popup that flies from the board to a
// panel) or a panel's score holder (which bounces when points arrive). Positions are
// world positions of the UI; the view's parts are children of its object. Main thread.

#include <cstdint>
#include <functional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/tween.h"

namespace duomatch {

namespace engine {
class Image;
class RectTransform;
class TextLabel;
}  // namespace engine

class ScoreView : public engine::Component {
 public:
  using ArrivalCallback = std::function<void(std::int32_t score)>;

  engine::ObjectRef<engine::RectTransform> rect;
  engine::ObjectRef<engine::TextLabel> scoreText;
  // Flight speed of the short form, units per second.
  float speed = 1000;
  engine::Vec2 default_scale = engine::Vec2::One();
  engine::Vec2 target_scale{1.2f, 1.2f};
  engine::Ease scaleEaseTypeIn = engine::Ease::BackOut;
  engine::Ease scaleEaseOut = engine::Ease::SineOut;
  // Where the last flight was headed.
  engine::Vec2 target;
  float floatingThreshold = 0.1f;
  // The background; a popup whose background object is hidden is free for a flight.
  engine::ObjectRef<engine::Image> bg;
  // Points gathered by a holder's bounce, cleared when it has shrunk back.
  std::int32_t score = 0;

  // Flies at `speed` without a zoom delay.
  void StartAnimationTo(engine::Vec3 from, engine::Vec3 targetPoint, std::int32_t points,
                        ArrivalCallback onComplete);
  // Shows "+points" at `from`, zooms the background in over `delay`, then flies to
  // `targetPoint` over `time` seconds; on arrival calls onComplete(points) and hides.
  void StartAnimationTo(engine::Vec3 from, engine::Vec3 targetPoint, std::int32_t points,
                        ArrivalCallback onComplete, float time, float delay);
  // Zooms the background to target_scale over `duration` after `delay`.
  void StartZoomScale(float duration, std::function<void()> OnComplete, float delay);
  // A holder: adds `points` to `score` and shows it, zooms in, calls onComplete, then
  // shrinks back and clears `score`.
  void StartBounceEffect(std::int32_t points, std::function<void()> onComplete);
  // Zooms in, then back to default_scale; onComplete when back.
  void StartScaleToTargetEffect(std::function<void()> onComplete);
  void ShrinkToDefault();
  // The view's position lies strictly inside the view of the camera that shows it, and
  // in front of that camera (an overlay canvas: inside the screen).
  bool checkIsInView() const;

  // The background object is hidden (or missing), so the popup is not flying.
  bool IsBackgroundHidden() const;

 private:
  engine::TweenRunner& Tweens() const;
  engine::GameObject* Background() const;
  void ShowText(const std::string& text);
};

// A flying label: "ScoreView" (RectTransform, ScoreView) > "bg" (the bubble Image, hidden)
// > "Text" (the points, TextLabel).
ObjectTemplate ScoreLabelTemplate();

}  // namespace duomatch
