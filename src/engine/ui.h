#pragma once
// UI graphics (an image, a text label with outline) and the button. Data
// only: the renderer draws a live graphic inside its object's RectTransform, on the
// nearest Canvas; tests read the fields. `enabled` (the component's) is whether it is
// drawn. Pictures are names ("" draws a plain rectangle in `color`). Main thread only.

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace duomatch::engine {

class RectTransform;

// What images and text labels share.
class Graphic : public Component {
 public:
  Color color = Color::White();
  // Whether a pointer over it counts as over the UI.
  bool raycastTarget = true;

  // The object's rectangle; nullptr when the object was built without one.
  RectTransform* rectTransform() const;

 protected:
  Graphic() = default;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };

// fillOrigin per method: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial90 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; Radial180 and
// Radial360 0 bottom, 1 left / right, 2 top, 3 right / left. Other values draw as 0.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The drawn fraction of a Filled image, 0..1.
  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1; NaN (for instance 0 / 0 from a zero turn length) counts as 0.
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1;
};

enum class TextAlignment {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

// Space kept free inside the rectangle, in canvas units.
struct TextMargins {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const TextMargins&) const = default;
};

// A label of UTF-8 text in one font, with an optional outline.
class TextLabel final : public Graphic {
 public:
  std::string text;
  std::string font = "default";
  float fontSize = 36;  // canvas units
  Color outlineColor = Color::Black();
  float outlineWidth = 0;  // fraction of the glyph size, 0 for none
  TextAlignment alignment = TextAlignment::TopLeft;
  TextMargins margin;
  bool wordWrapping = true;
};

class Button final : public Component {
 public:
  bool interactable = true;
  // Raised by Click().
  Event<Button> onClick;

  // A user's click (the window's pointer, or a test): raises onClick when the button is
  // live and interactable. Returns whether it was raised.
  bool Click();
};

}  // namespace duomatch::engine
