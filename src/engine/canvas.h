#pragma once
// A screen-space UI canvas whose layout scales with the screen size. Its object carries
// a RectTransform; on a root object the canvas sizes that rectangle and places the
// object over the screen:
// - ScreenSpaceOverlay, or ScreenSpaceCamera without a live camera: world units are
//   screen pixels; the canvas's centre sits at the screen's centre.
// - ScreenSpaceCamera: the canvas fills the camera's view, planeDistance in front of it.
// The canvas's size in its own units is Screen size / scaleFactor, where scaleFactor
// blends the width and height ratios to referenceResolution (logarithmically, by
// matchWidthOrHeight: 0 width, 1 height), or takes the smaller one (Expand).
//
// The layout follows a change of the screen, the settings or the camera in
// UpdateLayout(), which runs when the canvas is enabled and in every LateUpdate; it keeps
// every child rectangle's anchoredPosition, so anchored panels stay anchored. Call it
// directly to see a change before the next LateUpdate. `enabled` is whether the canvas is
// drawn. Main thread only.

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch::engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

// How the scale follows the screen: blended between the width and height ratios by
// matchWidthOrHeight, or the smaller ratio (Expand), so that the whole reference area fits
// on any screen shape.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

class Canvas final : public Component {
 public:
  Canvas();

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  ObjectRef<Camera> worldCamera;
  float planeDistance = 10;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  int sortingOrder = 0;

  // The current screen's scale from canvas units to pixels; 1 for an unusable reference.
  float scaleFactor() const;
  // The size the layout was last done for, in canvas units.
  Vec2 size() const { return layoutSize_; }
  // The camera that shows the canvas, nullptr when it is drawn as an overlay; pass it to
  // RectTransformUtility.
  const Camera* EffectiveCamera() const;
  void UpdateLayout();

 protected:
  void OnEnable() override { UpdateLayout(); }
  void LateUpdate() override { UpdateLayout(); }

 private:
  Vec2 TargetSize() const;
  void PlaceOverScreen();

  Vec2 layoutSize_;
};

}  // namespace duomatch::engine
