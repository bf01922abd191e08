/*
 * Supplies the arithmetic for positions, colours and rectangles as plain values that are copied
 * freely and share no state. Compound operators go through the binary ones, and the clamped Lerp
 * goes through Clamp01 and LerpUnclamped, so each formula has one home per type. Most of it is
 * constexpr; what needs a square root, sine or cosine is inline instead.
 */
#pragma once
// Small value types for positions, colours and rectangles, in the engine's units:
// world units for positions, degrees for angles, 0..1 floats for colour channels.

#include <algorithm>
#include <cmath>

namespace duomatch::engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vec2 Zero() { return {0, 0}; }
  static constexpr Vec2 One() { return {1, 1}; }
  static constexpr Vec2 Up() { return {0, 1}; }
  static constexpr Vec2 Down() { return {0, -1}; }
  static constexpr Vec2 Left() { return {-1, 0}; }
  static constexpr Vec2 Right() { return {1, 0}; }

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Does not check for zero; callers here test the length before they divide by it.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr Vec2& operator*=(float s) { return *this = *this * s; }
  constexpr Vec2& operator/=(float s) { return *this = *this / s; }
  // Exact comparison per component, without a tolerance: values reached by different arithmetic
  // may differ in the last bit and compare unequal.
  constexpr bool operator==(const Vec2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root where only a comparison is needed, against a squared limit: (3, 4) gives
  // 25, to be compared with 5 * 5.
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  // Unit vector in the same direction; zero stays zero.
  Vec2 Normalized() const {
    const float m = Magnitude();
    // (3, 4) has length 5 and gives (0.6, 0.8). Lengths up to 1e-5 count as zero too, so callers
    // must expect a zero vector and not rely on length 1.
    return m > 1e-5f ? *this / m : Vec2{};
  }
};

constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit, z = 0 on the plane

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  constexpr Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr Vec3& operator/=(float s) { return *this = *this / s; }
  constexpr bool operator==(const Vec3&) const = default;

  constexpr Vec2 xy() const { return {x, y}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  Vec3 Normalized() const {
    const float m = Magnitude();
    // Same cut-off as Vec2: a vector too short to have a dependable direction becomes zero and is
    // not divided by its tiny length.
    return m > 1e-5f ? *this / m : Vec3{};
  }
};

constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}

// Component-wise product (scales).
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// `v` turned by `degrees` about the z axis (counter-clockwise); z stays.
inline Vec3 RotateZ(Vec3 v, float degrees) {
  // The common unrotated case skips the sine and cosine and returns v bit for bit.
  if (degrees == 0)
    return v;
  const float rad = degrees * kDegToRad;
  const float c = std::cos(rad);
  const float s = std::sin(rad);
  // For (1, 0) and 90 degrees, c is about 0 and s is 1, which gives about (0, 1).
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

inline float Distance(Vec2 a, Vec2 b) {
  return (a - b).Magnitude();
}
inline float Distance(Vec3 a, Vec3 b) {
  return (a - b).Magnitude();
}

// Unclamped linear interpolation: t = 0 gives a, t = 1 gives b.
constexpr float LerpUnclamped(float a, float b, float t) {
  // Outside 0..1 the result runs on past the ends: a = 2, b = 4, t = 1.5 gives 5.
  return a + (b - a) * t;
}
constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * t;
}
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

constexpr float Clamp01(float t) {
  // NaN fails both comparisons and comes back unchanged, so the clamped Lerp functions pass it on.
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Linear interpolation with t clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) {
  // With the clamp, t = 1.5 between 2 and 4 gives 4, where LerpUnclamped gives 5.
  return LerpUnclamped(a, b, Clamp01(t));
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

// Moves `current` towards `target` by at most `maxDelta`; never overshoots.
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself ends the motion exactly, so callers can test for arrival with ==.
  // From 2 to 5 by at most 2 the calls give 4, then 5.
  if (std::fabs(target - current) <= maxDelta)
    return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
  const Vec2 d = target - current;
  const float dist = d.Magnitude();
  // The zero test matters when maxDelta is negative: the first test then fails even at the target,
  // and the division below would be 0 / 0.
  if (dist <= maxDelta || dist == 0)
    return target;
  // The step runs along the straight line, not per axis: from (0, 0) to (3, 4) with maxDelta 1 it
  // gives (0.6, 0.8).
  return current + d / dist * maxDelta;
}
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 d = target - current;
  const float dist = d.Magnitude();
  if (dist <= maxDelta || dist == 0)
    return target;
  return current + d / dist * maxDelta;
}

// An RGBA colour, channels 0..1. Default white.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  constexpr Color() = default;
  // Alpha defaults to 1, so a colour given by three channels is opaque.
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  // Alpha takes part like the other channels and nothing is clamped: white plus white has 2 in
  // every channel. The interpolation below relies on differences that may be negative.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  // Scales alpha as well, so white times 0.5 is a half-transparent grey, not an opaque one.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // Channel-wise product (tinting).
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

constexpr Color LerpUnclamped(Color a, Color b, float t) {
  return a + (b - a) * t;
}
constexpr Color Lerp(Color a, Color b, float t) {
  return LerpUnclamped(a, b, Clamp01(t));
}

// An axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  // Derived from the width on each call. A negative width puts xMax below xMin, and Contains is
  // then false for every point.
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vec2 size() const { return {width, height}; }
  // Minimum edges inclusive, maximum edges exclusive, so rectangles that share an edge
  // never both contain a point on it.
  constexpr bool Contains(Vec2 p) const {
    // The rectangle (0, 0, 2, 2) contains (0, 0) but not (2, 2). With zero width or height it
    // contains nothing.
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
  constexpr bool Overlaps(const Rect& o) const {
    // Strict on all four sides, so rectangles that only touch do not overlap: x ranges 0..2 and
    // 2..4 fail at 2 < 2.
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace duomatch::engine
