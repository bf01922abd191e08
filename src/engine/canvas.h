#pragma once
// The UI layout: rectangles laid on their objects' Transforms, and the canvas that
// sizes the root rectangle from the screen. The two are one close group: a root
// rectangle takes its size from its canvas, and the canvas re-anchors the rectangles
// below it when that size changes.

#include <array>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch::engine {

class Camera;
class Canvas;

// The layout rectangle of a UI object, laid on its object's Transform.
//
// The pivot's position is kept in the Transform's localPosition (x, y), so moving,
// scaling or tweening the Transform moves the rectangle too. anchoredPosition is the
// pivot's offset from the anchor reference point, the point at
// Lerp(anchorMin, anchorMax, pivot) of the parent's rectangle; the rectangle's size is
// the parent's size times (anchorMax - anchorMin) plus sizeDelta. Without a parent
// rectangle the parent counts as a zero rectangle at the origin. A root Canvas sizes its
// own rectangle (see Canvas below). Changing anchors or pivot keeps anchoredPosition;
// changing anchors, pivot or size through the setters also keeps the anchored
// positions of every rectangle below, so children stay where their anchors put them in
// the changed rectangle. Units are the canvas's units. Main thread only.
class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal, Vertical };

  // The rectangle's size beyond what the anchors span. Assign it directly only while the
  // rectangle has no children; SetSizeDelta keeps them in place.
  Vec2 sizeDelta{100, 100};

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetPivot(Vec2 pivot);
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 position);
  void SetSizeDelta(Vec2 size);
  // Sets sizeDelta so that the rectangle's size on `axis` becomes `size`.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  // The corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;
  // The nearest canvas on this object or above it; nullptr when there is none.
  Canvas* canvas() const;
  // The parent's rectangle in the parent's local space (zero without a parent rectangle).
  Rect ParentRect() const;

 private:
  using Placements = std::vector<std::pair<RectTransform*, Vec2>>;

  Vec2 AnchorReference() const;
  // The anchored positions of every rectangle below this one.
  Placements DescendantPlacements() const;
  static void Restore(const Placements& placements);
  // Applies `change` to this rectangle's shape, keeping its anchored position and those
  // of every rectangle below.
  template <typename Change>
  void Reshape(Change change);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
};

// Conversions between screen pixels and UI rectangles.
// `camera` is the camera that shows the canvas, nullptr for a screen-space overlay canvas
// (whose world units are screen pixels).
struct RectTransformUtility {
  static Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);
  // The world point under `screen` on the rectangle's plane.
  static Vec3 ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen,
                                                 const Camera* camera);
  // The point under `screen` in the rectangle's local space (relative to its pivot).
  static Vec2 ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen,
                                                 const Camera* camera);
  // Minimum edges inclusive, maximum edges exclusive.
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen,
                                           const Camera* camera);
};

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
