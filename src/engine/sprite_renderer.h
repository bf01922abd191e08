#pragma once
// A picture drawn in the world at its object's transform. Data
// only: the renderer reads it; pictures are drawn procedurally from their name, so the
// picture is a name ("" draws nothing). Drawn when the component is live (enabled, on an
// active object). Order: by sorting layer (the renderer's list of layer names), then
// sortingOrder ascending, later drawn on top. Main thread only.

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace duomatch::engine {

inline constexpr const char* kDefaultSortingLayer = "Default";

class SpriteRenderer final : public Component {
 public:
  std::string sprite;
  Color color = Color::White();  // tint, multiplied with the picture
  int sortingOrder = 0;
  std::string sortingLayerName = kDefaultSortingLayer;
  bool flipX = false;
  bool flipY = false;
  // Size of the picture in the object's local units, before the transform's scale.
  Vec2 size = Vec2::One();

  // The axis-aligned world rectangle that holds the drawn picture, with its transform's
  // position, z rotation and scale applied.
  Rect worldBounds() const;
};

}  // namespace duomatch::engine
