/*
 * Looks up a graphic's rectangle, keeps the fill fraction within 0..1 and passes a click on to a
 * button's listeners.
 */
#include "engine/ui.h"

#include <cmath>

#include "engine/canvas.h"
#include "engine/game_object.h"

namespace duomatch::engine {

RectTransform* Graphic::rectTransform() const {
  return gameObject().GetComponent<RectTransform>();
}

void Image::SetFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled())
    return false;
  onClick.Raise();
  return true;
}

}  // namespace duomatch::engine
