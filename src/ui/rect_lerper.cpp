/*
 * Moves or scales one rectangle by tweens and reports the start and the arrival. A public call
 * sets the goal field, raises the start event and hands over to Slide or Scale; the tween's end
 * comes back through OnSlideArrived or OnScaleArrived, which may raise the return event and then
 * runs the caller's callback. Start has to read the default position before a slide home can find
 * it.
 */
#include "ui/rect_lerper.h"

#include <memory>
#include <optional>

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace duomatch {

void RectLerper::Start() {
  if (engine::RectTransform* rect = _rectTransform.get())
    default_position = rect->anchoredPosition();
  lerpScaleTarget = _target_Scale;
}

void RectLerper::TranslateToTarget(Callback onComplete, float delay) {
  lerpTarget = _target;
  isTargetLerpStarted = true;
  OnLerpStart.Raise();
  Slide(std::move(onComplete), delay);
}

void RectLerper::TranslateToDefault(Callback onComplete, float delay) {
  lerpTarget = default_position;
  isTargetLerpStarted = true;
  OnLerpStart.Raise();
  Slide(std::move(onComplete), delay);
}

void RectLerper::TranslateToTargetAndDefault(float delay) {
  engine::ObjectRef<RectLerper> self(this);
  // The way back starts from the arrival callback and waits `delay` seconds. With a delay of 3 and
  // a timeToLerp of 0.3 the rectangle is home after about 3.6 seconds. The mover may be gone by
  // then, so the callback resolves its reference first.
  TranslateToTarget(
      [self, delay] {
        if (RectLerper* live = self.get())
          live->TranslateToDefault(nullptr, delay);
      },
      0);
}

void RectLerper::TranslateToScale(Callback onComplete, float delay) {
  lerpScaleTarget = _target_Scale;
  isScaleLerpStarted = true;
  OnScaleStart.Raise();
  Scale(std::move(onComplete), delay);
}

void RectLerper::TranslateScaleToDefault(Callback onComplete, float delay) {
  lerpScaleTarget = default_Scale;
  isScaleLerpStarted = true;
  OnScaleStart.Raise();
  Scale(std::move(onComplete), delay);
}

void RectLerper::ScaleToTargetAndDefault(float delay, float startDelay) {
  engine::ObjectRef<RectLerper> self(this);
  TranslateToScale(
      [self, delay] {
        if (RectLerper* live = self.get())
          live->TranslateScaleToDefault(nullptr, delay);
      },
      startDelay);
}

void RectLerper::Slide(Callback onComplete, float delay) {
  engine::RectTransform* rect = _rectTransform.get();
  if (rect == nullptr)
    return;
  engine::GameObject& object = rect->gameObject();
  engine::TweenRunner& tweens = object.scene().tweens();
  // Cancelled before the new tween is made; afterwards the call would take the new one with it.
  tweens.CancelAll(object);
  // The start is read when the delay is over, like the engine's own motion tweens.
  auto from = std::make_shared<std::optional<engine::Vec2>>();
  const engine::Vec2 to = lerpTarget;
  engine::ObjectRef<engine::RectTransform> rectRef(rect);
  engine::ObjectRef<RectLerper> self(this);
  tweens
      .Value(
          0, 1, timeToLerp,
          [rectRef, from, to](float t) {
            engine::RectTransform* live = rectRef.get();
            if (live == nullptr)
              return;
            // The start lives in a shared optional because it has to last from the first step,
            // which fills it, to the last one.
            if (!from->has_value())
              *from = live->anchoredPosition();
            // Unclamped, so an ease that leaves the range 0 to 1 can carry the rectangle past its
            // goal.
            live->SetAnchoredPosition(engine::LerpUnclamped(**from, to, t));
          },
          &object)
      .SetEase(lerpTweenType)
      .SetDelay(delay)
      .OnComplete([self, onComplete = std::move(onComplete)] {
        if (RectLerper* live = self.get())
          live->OnSlideArrived(onComplete);
      });
}

void RectLerper::OnSlideArrived(const Callback& onComplete) {
  // The goal decides, not the method called: a _target equal to the default position raises the
  // event too.
  if (lerpTarget == default_position)
    OnLerpComplete.Raise();
  if (onComplete)
    onComplete();
}

void RectLerper::Scale(Callback onComplete, float delay) {
  engine::RectTransform* rect = _rectTransform.get();
  if (rect == nullptr)
    return;
  engine::GameObject& object = rect->gameObject();
  engine::TweenRunner& tweens = object.scene().tweens();
  tweens.CancelAll(object);
  engine::ObjectRef<RectLerper> self(this);
  tweens.Scale(object, lerpScaleTarget, timeToLerp)
      .SetDelay(delay)
      .OnComplete([self, onComplete = std::move(onComplete)] {
        if (RectLerper* live = self.get())
          live->OnScaleArrived(onComplete);
      });
}

void RectLerper::OnScaleArrived(const Callback& onComplete) {
  // Tested before the callback runs, because the one from ScaleToTargetAndDefault sets
  // lerpScaleTarget to the default at once, and the outward arrival would then pass for a return.
  if (lerpScaleTarget == default_Scale)
    OnScaleToDefaultCompleted.Raise();
  if (onComplete)
    onComplete();
}

}  // namespace duomatch
