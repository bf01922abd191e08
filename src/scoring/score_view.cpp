/*
 * Animates point labels with tweens on the scene's shared runner. A flight moves the view's own
 * object while the zoom scales its background, so the two run side by side, and arrival hands the
 * points to the caller before hiding the label. A bounce works on the background alone and gathers
 * points in the score field until its shrink ends. The background's active flag doubles as the
 * busy mark of a flying label, which is why the template builds it hidden.
 */
#include "scoring/score_view.h"

#include <string>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_format.h"
#include "engine/ui.h"

namespace duomatch {

namespace {
// Length of each half of a bounce, growing and shrinking alike.
constexpr double kBounceSeconds = 0.8;
// Time a bounced background rests at full size before it shrinks.
constexpr double kShrinkDelay = 0.45;
constexpr double kScaleEffectSeconds = 0.4;
// The flying points' bubble, in canvas units.
constexpr engine::Vec2 kBubbleSize{160, 80};
constexpr const char* kBubblePicture = "score_bubble";
constexpr float kPointsFontSize = 44;

engine::Vec3 AsScale(engine::Vec2 scale) {
  return {scale.x, scale.y, 1};
}
}  // namespace

engine::TweenRunner& ScoreView::Tweens() const {
  return gameObject().scene().tweens();
}

// Yields the object that holds the image, since hiding and scaling act on the object. Null when no
// image is set, so callers check it first.
engine::GameObject* ScoreView::Background() const {
  engine::Image* image = bg.get();
  return image != nullptr ? &image->gameObject() : nullptr;
}

void ScoreView::ShowText(const std::string& text) {
  if (engine::TextLabel* label = scoreText.get())
    label->text = text;
}

bool ScoreView::IsBackgroundHidden() const {
  const engine::GameObject* background = Background();
  return background == nullptr || !background->activeSelf();
}

// The flight time follows from the distance: 500 units at speed 1000 take 0.5 s. The zero delay
// also makes the zoom instant, so the label starts at full size.
void ScoreView::StartAnimationTo(engine::Vec3 from, engine::Vec3 targetPoint, std::int32_t points,
                                 ArrivalCallback onComplete) {
  // A zero speed would give an endless flight whose arrival never comes.
  const float time = speed > 0 ? engine::Distance(from, targetPoint) / speed : 0.0f;
  StartAnimationTo(from, targetPoint, points, std::move(onComplete), time, 0);
}

void ScoreView::StartAnimationTo(engine::Vec3 from, engine::Vec3 targetPoint, std::int32_t points,
                                 ArrivalCallback onComplete, float time, float delay) {
  engine::TweenRunner& tweens = Tweens();
  // Tweens left from an earlier flight would go on moving the object away from its new start.
  tweens.CancelAll(gameObject());
  gameObject().transform().SetPosition(from);
  if (engine::GameObject* background = Background()) {
    tweens.CancelAll(*background);
    background->SetActive(true);
    background->transform().localScale = engine::Vec3::Zero();
    // Only the image is switched off. The object stays active, because it marks the label as busy
    // and, in the template's layout, carries the text.
    bg->SetEnabled(false);
  }
  ShowText("+" + std::to_string(points));
  if (engine::TextLabel* label = scoreText.get())
    label->color = engine::Color::White();
  target = targetPoint.xy();
  // The zoom lasts exactly as long as the flight waits: with a delay of 0.3 the label grows for
  // 0.3 s in place, then leaves.
  StartZoomScale(delay, nullptr, 0);
  // The flight is its own tween after the zoom's time, so it arrives even when the zoom
  // was refused.
  tweens.Move(gameObject(), targetPoint, time)
      .SetDelay(delay)
      .SetEase(engine::Ease::SineIn)
      .OnComplete([this, points, onComplete = std::move(onComplete)] {
        // The callback runs while the background is still active, so a search for a free label
        // made inside it does not pick this one.
        if (onComplete)
          onComplete(points);
        if (engine::GameObject* background = Background())
          background->SetActive(false);
        ShowText("");
      });
}

void ScoreView::StartZoomScale(float duration, std::function<void()> OnComplete, float delay) {
  engine::GameObject* background = Background();
  // With nothing to scale, the callback runs at once, so a caller's next step is not lost.
  if (background == nullptr) {
    if (OnComplete)
      OnComplete();
    return;
  }
  engine::TweenHandle zoom = Tweens()
                                 .Scale(*background, AsScale(target_scale), duration)
                                 .SetDelay(delay)
                                 .SetEase(scaleEaseTypeIn);
  if (OnComplete)
    zoom.OnComplete(std::move(OnComplete));
}

// Points add up while a bounce is under way: 3 points show "+3", and 2 more before the score is
// cleared show "+5". Undisturbed, the clearing comes after 0.8 s of growing, 0.45 s of rest and
// 0.8 s of shrinking, 2.05 s in all.
void ScoreView::StartBounceEffect(std::int32_t points, std::function<void()> onComplete) {
  if (CustomLog::Enabled())
    CustomLog::Log(engine::Format("score {0} {1}", score, points), LogType::debug);
  score += points;
  ShowText("+" + std::to_string(score));
  engine::GameObject* background = Background();
  if (background == nullptr) {
    if (onComplete)
      onComplete();
    // Without a background no shrink will come to clear the total, so it is cleared here; the text
    // stays.
    score = 0;
    return;
  }
  // A bounce that is still running gives way; its successor reports the newer total.
  Tweens().CancelAll(*background);
  Tweens()
      .Scale(*background, AsScale(target_scale), kBounceSeconds)
      .SetEase(scaleEaseTypeIn)
      .OnComplete([this, background, onComplete = std::move(onComplete)] {
        if (onComplete)
          onComplete();
        Tweens()
            .Scale(*background, AsScale(default_scale), kBounceSeconds)
            .SetDelay(kShrinkDelay)
            .SetEase(scaleEaseOut)
            .OnComplete([this] { score = 0; });
      });
}

void ScoreView::StartScaleToTargetEffect(std::function<void()> onComplete) {
  StartZoomScale(
      static_cast<float>(kScaleEffectSeconds),
      [this, onComplete = std::move(onComplete)] {
        // This only starts the shrink, so the callback below runs as the shrinking begins, about
        // 0.4 s after the call.
        ShrinkToDefault();
        if (onComplete)
          onComplete();
      },
      0);
}

void ScoreView::ShrinkToDefault() {
  if (engine::GameObject* background = Background()) {
    Tweens().Scale(*background, AsScale(default_scale), kScaleEffectSeconds).SetEase(scaleEaseOut);
  }
}

bool ScoreView::checkIsInView() const {
  const engine::Vec3 position = transform().position();
  const engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
  // A view outside any canvas is judged by the main camera. The screen test below also serves when
  // there is no main camera.
  const engine::Camera* camera =
      canvas != nullptr ? canvas->EffectiveCamera() : engine::Camera::Main();
  if (camera == nullptr) {
    // An overlay canvas: world units are screen pixels.
    const engine::Vec2 screen = engine::Screen::size();
    return position.x > 0 && position.x < screen.x && position.y > 0 && position.y < screen.y;
  }
  const engine::Vec3 viewport = camera->WorldToViewportPoint(position);
  // Viewport coordinates run from 0 to 1 across the picture, and a point exactly on the edge
  // counts as outside. The depth test is needed because a point behind the camera can still
  // project into that range.
  return viewport.x > 0 && viewport.x < 1 && viewport.y > 0 && viewport.y < 1 && viewport.z > 0;
}

ObjectTemplate ScoreLabelTemplate() {
  return ObjectTemplate{"ScoreView", [](engine::Scene& scene) -> engine::GameObject& {
                          engine::GameObject& root = scene.CreateObject("ScoreView");
                          ScoreView& view = root.AddComponent<ScoreView>();
                          view.rect = &root.AddComponent<engine::RectTransform>();
                          engine::GameObject& background = scene.CreateObject("bg", &root);
                          background.AddComponent<engine::RectTransform>().sizeDelta = kBubbleSize;
                          engine::Image& bubble = background.AddComponent<engine::Image>();
                          bubble.sprite = kBubblePicture;
                          // The label flies over other UI, so neither the bubble nor the text may
                          // catch touches meant for what lies beneath.
                          bubble.raycastTarget = false;
                          view.bg = &bubble;
                          // As a child of the background, the text zooms and hides together with
                          // it.
                          engine::GameObject& text = scene.CreateObject("Text", &background);
                          text.AddComponent<engine::RectTransform>().sizeDelta = kBubbleSize;
                          engine::TextLabel& label = text.AddComponent<engine::TextLabel>();
                          label.fontSize = kPointsFontSize;
                          label.alignment = engine::TextAlignment::Center;
                          label.wordWrapping = false;
                          label.outlineWidth = 0.2f;
                          label.raycastTarget = false;
                          view.scoreText = &label;
                          // A new label must start hidden, or IsBackgroundHidden would report it
                          // as busy before its first flight.
                          background.SetActive(false);
                          return root;
                        }};
}

}  // namespace duomatch
