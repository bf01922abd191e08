#pragma once
// A float picture to paint procedural pictures on, with signed-distance shapes.
//
// Painting happens in a unit frame: origin at the picture's centre, y up, one unit is
// half the shorter side, so a square picture spans -1..1 both ways and a wide bar spans
// -halfWidth()..halfWidth() by -1..1. A shape is a signed distance in units (negative
// inside); Fill antialiases its edge over one pixel and lays the colour over what is
// already painted.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "render/pixmap.h"

namespace duomatch::render {

struct Pt {
  float x = 0;
  float y = 0;
};

struct FColor {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
};

inline float Clamp01f(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float Smoothstep(float e0, float e1, float x) {
  const float t = Clamp01f((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline FColor Mix(FColor a, FColor b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
// The same colour, its red, green and blue scaled (alpha kept).
inline FColor Shade(FColor c, float s) {
  return {Clamp01f(c.r * s), Clamp01f(c.g * s), Clamp01f(c.b * s), c.a};
}
inline FColor WithAlpha(FColor c, float a) {
  return {c.r, c.g, c.b, a};
}

// Signed distances, in units.
inline float SdCircle(Pt p, float r) {
  return std::hypot(p.x, p.y) - r;
}
inline float SdRoundBox(Pt p, float hx, float hy, float radius) {
  radius = std::min({radius, hx, hy});
  const float qx = std::fabs(p.x) - hx + radius;
  const float qy = std::fabs(p.y) - hy + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}
// Close to the true distance near the edge, which is all the antialiasing needs.
inline float SdEllipse(Pt p, float a, float b) {
  const float k = std::hypot(p.x / a, p.y / b);
  return (k - 1) * std::min(a, b);
}
inline float SdSegment(Pt p, Pt a, Pt b, float halfThickness) {
  const float px = p.x - a.x;
  const float py = p.y - a.y;
  const float bx = b.x - a.x;
  const float by = b.y - a.y;
  const float len2 = bx * bx + by * by;
  const float h = len2 > 0 ? Clamp01f((px * bx + py * by) / len2) : 0;
  return std::hypot(px - bx * h, py - by * h) - halfThickness;
}
// Any simple polygon, vertices in order.
float SdPolygon(Pt p, std::span<const Pt> vertices);
inline Pt Offset(Pt p, float dx, float dy) {
  return {p.x - dx, p.y - dy};
}
inline Pt Rotate(Pt p, float degrees) {
  const float r = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {c * p.x + s * p.y, -s * p.x + c * p.y};
}
// A star of `points` tips between the two radii, one tip straight up.
std::vector<Pt> StarVertices(int points, float outer, float inner);
std::vector<Pt> RegularPolygon(int sides, float radius, float startDegrees);

class PaintCanvas {
 public:
  PaintCanvas(int width, int height);

  float halfWidth() const { return halfW_; }
  float halfHeight() const { return halfH_; }
  float pixel() const { return pixel_; }  // one pixel, in units

  // Lays shade(p, d) over every pixel inside `sdf`; coverage scales the shade's alpha.
  template <class Sdf, class ShadeFn>
  void Fill(Sdf sdf, ShadeFn shade) {
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const Pt p = UnitPoint(x, y);
        const float d = sdf(p);
        const float coverage = Clamp01f(0.5f - d / pixel_);
        if (coverage <= 0)
          continue;
        FColor c = shade(p, d);
        c.a *= coverage;
        Over(x, y, c);
      }
    }
  }
  template <class Sdf>
  void FillColor(Sdf sdf, FColor color) {
    Fill(sdf, [color](Pt, float) { return color; });
  }

  Pixmap ToPixmap() const;

 private:
  Pt UnitPoint(int x, int y) const {
    return {(static_cast<float>(x) + 0.5f) * pixel_ - halfW_,
            halfH_ - (static_cast<float>(y) + 0.5f) * pixel_};
  }
  void Over(int x, int y, FColor c);

  int width_;
  int height_;
  float pixel_;
  float halfW_;
  float halfH_;
  std::vector<FColor> pixels_;
};

}  // namespace duomatch::render
