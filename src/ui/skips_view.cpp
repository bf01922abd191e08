/*
 * Paints a count of missed turns on a row of pictures and has them slide out for a while.
 * ShowSkips starts both the mover and a countdown; the mover brings the pictures back, while the
 * countdown decides how long Update stays awake.
 */
#include "ui/skips_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/scene.h"
#include "engine/ui.h"
#include "ui/rect_lerper.h"

namespace duomatch {

void SkipsView::OnEnable() {
  if (RectLerper* lerper = _rectLerper.get()) {
    lerpStart_ =
        engine::ScopedSubscription(lerper->OnLerpStart, [this] { isLerpCompleted = false; });
    lerpComplete_ =
        engine::ScopedSubscription(lerper->OnLerpComplete, [this] { isLerpCompleted = true; });
  }
}

void SkipsView::OnDisable() {
  lerpStart_.Reset();
  lerpComplete_.Reset();
}

void SkipsView::Update() {
  if (timeRemaining > 0)
    timeRemaining = std::max(0.0f, timeRemaining - static_cast<float>(engine::Time::deltaTime()));
  if (!(timeRemaining > 0))
    SleepUpdate();  // until ShowSkips
}

void SkipsView::CheckAsleep() {
  if (timeRemaining > 0) {
    std::fprintf(stderr, "skip dots '%s' rest with time to count\n", gameObject().name().c_str());
    std::abort();
  }
}

void SkipsView::SetSkips(std::int32_t skips, bool isMyPlayer) {
  if (skips == _skips)
    return;
  // A negative count reddens nothing, and one above the number of pictures reddens them all: 5 on
  // three pictures gives 3.
  const std::size_t reds =
      std::min(static_cast<std::size_t>(std::max(skips, 0)), skipImages.size());
  for (std::size_t i = 0; i < reds; ++i) {
    if (engine::Image* dot = skipImages[i].get())
      dot->sprite = skipScriptable.redDot;
  }
  _skips = skips;
  // Comes after the loop, so that the skull replaces the red dot on the last of three pictures.
  if (_skips == kSkullAt && !skipImages.empty()) {
    if (engine::Image* last = skipImages.back().get())
      last->sprite = isMyPlayer ? skipScriptable.blueSkull : skipScriptable.purpleSkull;
  }
}

void SkipsView::ShowSkips() {
  timeRemaining = static_cast<float>(skipDuration);
  // The time is set before the wake, since Update goes back to sleep when it finds none left.
  WakeUpdate();
  if (RectLerper* lerper = _rectLerper.get())
    lerper->TranslateToTargetAndDefault(static_cast<float>(skipDuration));
}

}  // namespace duomatch
