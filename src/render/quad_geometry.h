#pragma once
// Where a picture lands on the target: a quad of four corners in target pixels (y down),
// and the part of it that an image's fill amount leaves drawn.
//
// Inside a picture, points are (u, v) with u to the right and v up, both 0..1, so that
// (0, 0) is the bottom-left corner as in the engine's rectangles.

#include <vector>

#include "engine/ui.h"

namespace duomatch::render {

struct PointF {
  float x = 0;
  float y = 0;
  bool operator==(const PointF&) const = default;
};

struct UV {
  float u = 0;
  float v = 0;
  bool operator==(const UV&) const = default;
};

// A parallelogram (what 2D transforms and an orthographic camera make of a rectangle).
struct Quad {
  PointF bl;
  PointF tl;
  PointF tr;
  PointF br;

  PointF At(UV p) const {
    return {bl.x + (br.x - bl.x) * p.u + (tl.x - bl.x) * p.v,
            bl.y + (br.y - bl.y) * p.u + (tl.y - bl.y) * p.v};
  }
  // The quad of the part u0..u1, v0..v1 (also outside 0..1).
  Quad Sub(float u0, float v0, float u1, float v1) const {
    return {At({u0, v0}), At({u0, v1}), At({u1, v1}), At({u1, v0})};
  }
  // Edges along the target's axes, left to right and top to bottom unmirrored.
  bool IsUprightRect() const;
  float Width() const;   // length of the bottom edge
  float Height() const;  // length of the left edge
  // The enclosing axis-aligned rectangle.
  void Bounds(float& x0, float& y0, float& x1, float& y1) const;
};

// The drawn part of a Filled image as a triangle list (three points each, in picture
// coordinates). Empty for an amount of 0 or less; two triangles covering the picture for
// 1 or more.
std::vector<UV> FillTriangles(engine::FillMethod method, int origin, bool clockwise, float amount);

// The whole picture as two triangles.
std::vector<UV> FullTriangles();

}  // namespace duomatch::render
