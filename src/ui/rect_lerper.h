#pragma once
// The panel mover: slides a UI rectangle between its default anchored position (taken
// when the mover starts) and a target one, or scales it between a default and a target
// scale, through the scene's tweens. Every slide or scaling first cancels whatever tween
// runs on the rectangle's object, so a new motion starts from where the rectangle is.
// Main thread only.

#include <functional>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace duomatch {

namespace engine {
class RectTransform;
}

class RectLerper : public engine::Component {
 public:
  using Callback = std::function<void()>;

  engine::ObjectRef<engine::RectTransform> _rectTransform;
  engine::Vec2 default_position;
  engine::Vec2 _target;
  // Where the current slide heads.
  engine::Vec2 lerpTarget;
  // Seconds of every slide and scaling.
  float timeToLerp = 0.3f;
  engine::Ease lerpTweenType = engine::Ease::SineIn;
  engine::Vec3 default_Scale = engine::Vec3::One();
  engine::Vec3 _target_Scale = engine::Vec3::One();
  engine::Vec3 lerpScaleTarget = engine::Vec3::One();
  // OnLerpComplete is raised only by slides that end at the default position, and
  // OnScaleToDefaultCompleted only by scalings that end at the default scale.
  engine::Event<RectLerper> OnLerpStart;
  engine::Event<RectLerper> OnLerpComplete;
  engine::Event<RectLerper> OnScaleStart;
  engine::Event<RectLerper> OnScaleToDefaultCompleted;
  bool isScaleLerpStarted = false;
  bool isTargetLerpStarted = false;
  // Carried for the scene; the mover does not read it.
  float translateThreshold = 0.1f;

  void TranslateToTarget(Callback onComplete = nullptr, float delay = 0);
  void TranslateToDefault(Callback onComplete = nullptr, float delay = 0);
  // To the target at once, back to the default `delay` seconds after arriving.
  void TranslateToTargetAndDefault(float delay);
  void TranslateToScale(Callback onComplete = nullptr, float delay = 0);
  void TranslateScaleToDefault(Callback onComplete = nullptr, float delay = 0);
  // Scales in after `startDelay`, back to the default `delay` seconds after arriving.
  void ScaleToTargetAndDefault(float delay, float startDelay);

 protected:
  void Start() override;

 private:
  void Slide(Callback onComplete, float delay);
  void Scale(Callback onComplete, float delay);
  void OnSlideArrived(const Callback& onComplete);
  void OnScaleArrived(const Callback& onComplete);
};

}  // namespace duomatch
