/*
 * Works out which part of a picture a partial fill leaves drawn, as triangles in picture
 * coordinates, and measures quads on the target. FillTriangles handles empty, full and straight
 * fills with rectangles and passes radial ones to RadialTriangles. That takes a pivot and start
 * angle from RadialSweep, then uses Exit to project each angle onto the picture's edge.
 */
#include "render/quad_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace duomatch::render {

namespace {

constexpr float kEps = 1e-3f;

std::vector<UV> RectTriangles(float u0, float v0, float u1, float v1) {
  return {{u0, v0}, {u0, v1}, {u1, v1}, {u0, v0}, {u1, v1}, {u1, v0}};
}

// Where a ray from `c` at `degrees` leaves the unit square.
UV Exit(UV c, float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180;
  const float dx = std::cos(r);
  const float dy = std::sin(r);
  // Distance along the ray to the side it faces on one axis; the nearer of the two axes wins. The
  // threshold matters for a pivot on an edge: cos(90 degrees) comes out near -4e-8, and without it
  // a pivot at u = 0 would get a distance of 0 and the triangle would collapse.
  const auto reach = [](float from, float d) {
    if (d > 1e-6f)
      return (1 - from) / d;
    if (d < -1e-6f)
      return -from / d;
    return 1e9f;
  };
  const float t = std::max(0.0f, std::min(reach(c.u, dx), reach(c.v, dy)));
  return {std::clamp(c.u + dx * t, 0.0f, 1.0f), std::clamp(c.v + dy * t, 0.0f, 1.0f)};
}

struct Sweep {
  UV centre;
  float clockwiseStart;  // degrees, counter-clockwise from +u
  float counterStart;
  float span;
};

// The pivot of a radial fill and where it starts; clockwise turns towards lower angles.
Sweep RadialSweep(engine::FillMethod method, int origin) {
  using engine::FillMethod;
  if (origin < 0 || origin > 3)
    origin = 0;
  if (method == FillMethod::Radial90) {
    // One row per origin, going bottom-left, top-left, top-right, bottom-right. The pivot is that
    // corner, and the two starts are the two sides of its quarter turn.
    constexpr Sweep kSweeps[] = {
        {{0, 0}, 90, 0, 90}, {{0, 1}, 0, -90, 90}, {{1, 1}, 270, 180, 90}, {{1, 0}, 180, 90, 90}};
    return kSweeps[origin];
  }
  if (method == FillMethod::Radial180) {
    // Here the pivot is the middle of a side: bottom, left, top, right.
    constexpr Sweep kSweeps[] = {{{0.5f, 0}, 180, 0, 180},
                                 {{0, 0.5f}, 90, -90, 180},
                                 {{0.5f, 1}, 360, 180, 180},
                                 {{1, 0.5f}, 270, 90, 180}};
    return kSweeps[origin];
  }
  // Radial360 starts at the origin's side (bottom, right, top, left) either way.
  constexpr float kStart[] = {-90, 0, 90, 180};
  return {{0.5f, 0.5f}, kStart[origin], kStart[origin], 360};
}

std::vector<UV> RadialTriangles(engine::FillMethod method, int origin, bool clockwise,
                                float amount) {
  const Sweep sweep = RadialSweep(method, origin);
  const float from = clockwise ? sweep.clockwiseStart : sweep.counterStart;
  // For Radial360 from the top, clockwise with amount 0.25, this runs from 90 to 0. The corner (1,
  // 1) at 45 falls inside, so the angles 90, 45, 0 give two triangles covering the top-right
  // quarter.
  const float to = clockwise ? from - sweep.span * amount : from + sweep.span * amount;
  const float lo = std::min(from, to);
  const float hi = std::max(from, to);

  // Between two corners the edge is straight, so the corners inside the sweep and its
  // two ends make the exact outline.
  std::vector<float> angles = {from, to};
  constexpr UV kCorners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (UV corner : kCorners) {
    const float du = corner.u - sweep.centre.u;
    const float dv = corner.v - sweep.centre.v;
    // A corner that is the pivot itself has no direction.
    if (std::fabs(du) < kEps && std::fabs(dv) < kEps)
      continue;
    float a = std::atan2(dv, du) * 180 / std::numbers::pi_v<float>;
    // With a pivot of (0.5, 1) and a sweep from 360 to 270, corner (1, 0) measures about -63.4 and
    // becomes 296.6, which is inside.
    a -= 360 * std::ceil((a - hi) / 360);  // the largest turn of `a` not above hi
    for (; a >= lo; a -= 360) {
      // Strict on both sides, because the ends are already in the list and a repeat would add an
      // empty triangle.
      if (a > lo && a < hi)
        angles.push_back(a);
    }
  }
  if (clockwise)
    std::sort(angles.begin(), angles.end(), std::greater<>());
  else
    std::sort(angles.begin(), angles.end());

  std::vector<UV> triangles;
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    triangles.push_back(sweep.centre);
    triangles.push_back(Exit(sweep.centre, angles[i]));
    triangles.push_back(Exit(sweep.centre, angles[i + 1]));
  }
  return triangles;
}

}  // namespace

// With y pointing down, bottom corners need the larger y. Mirrored and zero-sized quads fail the
// last two tests.
bool Quad::IsUprightRect() const {
  return std::fabs(bl.x - tl.x) < kEps && std::fabs(br.x - tr.x) < kEps &&
         std::fabs(bl.y - br.y) < kEps && std::fabs(tl.y - tr.y) < kEps && br.x > bl.x &&
         bl.y > tl.y;
}

float Quad::Width() const {
  return std::hypot(br.x - bl.x, br.y - bl.y);
}

float Quad::Height() const {
  return std::hypot(tl.x - bl.x, tl.y - bl.y);
}

void Quad::Bounds(float& x0, float& y0, float& x1, float& y1) const {
  x0 = std::min({bl.x, tl.x, tr.x, br.x});
  x1 = std::max({bl.x, tl.x, tr.x, br.x});
  y0 = std::min({bl.y, tl.y, tr.y, br.y});
  y1 = std::max({bl.y, tl.y, tr.y, br.y});
}

std::vector<UV> FullTriangles() {
  return RectTriangles(0, 0, 1, 1);
}

std::vector<UV> FillTriangles(engine::FillMethod method, int origin, bool clockwise, float amount) {
  using engine::FillMethod;
  // Written as a negation so that NaN also draws nothing.
  if (!(amount > 0))
    return {};
  if (amount >= 1)
    return FullTriangles();
  switch (method) {
    case FillMethod::Horizontal:
      // Origin 1 fills from the right, so 0.25 keeps u from 0.75 to 1; other origins fill from the
      // left.
      return origin == 1 ? RectTriangles(1 - amount, 0, 1, 1) : RectTriangles(0, 0, amount, 1);
    case FillMethod::Vertical:
      return origin == 1 ? RectTriangles(0, 1 - amount, 1, 1) : RectTriangles(0, 0, 1, amount);
    case FillMethod::Radial90:
    case FillMethod::Radial180:
    case FillMethod::Radial360:
      return RadialTriangles(method, origin, clockwise, amount);
  }
  return {};
}

}  // namespace duomatch::render
