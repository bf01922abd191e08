/*
 * Computes signed distances to polygons, builds star and regular polygon outlines, and holds the
 * canvas's pixels. The header's Fill calls Over for the pixels a shape covers, and Over blends
 * into a float buffer. ToPixmap rounds that buffer to bytes only at the end, so stacked layers do
 * not pile up rounding errors of a byte each.
 */
#include "render/paint_canvas.h"

#include <numbers>

namespace duomatch::render {

// Takes the smallest squared distance to an edge and negates its root when the point is inside.
// Fewer than three vertices give a huge distance, so nothing is painted.
float SdPolygon(Pt p, std::span<const Pt> v) {
  if (v.size() < 3)
    return 1e9f;
  float d2 = 1e30f;
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const float ex = v[j].x - v[i].x;
    const float ey = v[j].y - v[i].y;
    const float wx = p.x - v[i].x;
    const float wy = p.y - v[i].y;
    const float len2 = ex * ex + ey * ey;
    // h is the nearest point's place along the edge, 0 to 1; a zero-length edge counts as a point.
    const float h = len2 > 0 ? Clamp01f((wx * ex + wy * ey) / len2) : 0;
    const float bx = wx - ex * h;
    const float by = wy - ey * h;
    d2 = std::min(d2, bx * bx + by * by);
    // Even-odd crossing test along +x.
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  const float d = std::sqrt(d2);
  return inside ? -d : d;
}

std::vector<Pt> StarVertices(int points, float outer, float inner) {
  std::vector<Pt> out;
  out.reserve(static_cast<std::size_t>(points) * 2);
  for (int i = 0; i < points * 2; ++i) {
    const float angle = std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> * i / points;
    const float r = i % 2 == 0 ? outer : inner;
    out.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return out;
}

std::vector<Pt> RegularPolygon(int sides, float radius, float startDegrees) {
  std::vector<Pt> out;
  out.reserve(static_cast<std::size_t>(sides));
  for (int i = 0; i < sides; ++i) {
    const float angle = (startDegrees + 360.0f * i / sides) * std::numbers::pi_v<float> / 180;
    out.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return out;
}

// A 200 x 100 canvas gets pixel_ = 0.02, halfW_ = 2 and halfH_ = 1.
PaintCanvas::PaintCanvas(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixel_(2.0f / static_cast<float>(std::min(width_, height_))),
      halfW_(static_cast<float>(width_) * pixel_ / 2),
      halfH_(static_cast<float>(height_) * pixel_ / 2),
      pixels_(static_cast<std::size_t>(width_) * height_, FColor{0, 0, 0, 0}) {}

void PaintCanvas::Over(int x, int y, FColor c) {
  FColor& d = pixels_[static_cast<std::size_t>(y) * width_ + x];
  const float a = c.a + d.a * (1 - c.a);
  if (a <= 0) {
    d = {0, 0, 0, 0};
    return;
  }
  // Straight alpha: blend the colours by their weights, not premultiplied.
  const float wd = d.a * (1 - c.a);
  // Half-transparent white over opaque black: a = 1 and wd = 0.5, so each channel becomes 0.5.
  d = {(c.r * c.a + d.r * wd) / a, (c.g * c.a + d.g * wd) / a, (c.b * c.a + d.b * wd) / a, a};
}

Pixmap PaintCanvas::ToPixmap() const {
  Pixmap out(width_, height_);
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(Clamp01f(v) * 255.0f));
  };
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const FColor& c = pixels_[i];
    out.pixels[i] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  }
  return out;
}

}  // namespace duomatch::render
