#include <gtest/gtest.h>

#include <vector>

#include "engine/animation_curve.h"
#include "engine/random.h"

namespace duomatch::engine {
namespace {

TEST(AnimationCurveTest, HermiteBetweenKeysAndClampedOutside) {
  const AnimationCurve empty;
  EXPECT_EQ(empty.Evaluate(0.5f), 0.0f);

  const AnimationCurve line = AnimationCurve::Linear(0, 2, 2, 6);
  struct Point {
    float t;
    float v;
  };
  for (const Point& p :
       {Point{-1, 2}, Point{0, 2}, Point{0.5f, 3}, Point{1, 4}, Point{2, 6}, Point{9, 6}}) {
    EXPECT_NEAR(line.Evaluate(p.t), p.v, 1e-5) << p.t;
  }

  // Flat tangents: smoothstep between the keys.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6);

  // Three keys given out of order; tangents shape each segment on its own.
  AnimationCurve bump({{1, 0, 0, 0}, {0, 0, 0, 4}, {0.5f, 1, 0, 0}});
  ASSERT_EQ(bump.length(), 3u);
  EXPECT_EQ(bump.keys().front().time, 0);
  // Segment 0..0.5 with out tangent 4 at the start: h10 * span * 4 + h01 * 1 at s = 0.5.
  EXPECT_NEAR(bump.Evaluate(0.25f), 0.125f * 0.5f * 4 + 0.5f, 1e-6);
  EXPECT_NEAR(bump.Evaluate(0.75f), 0.5f, 1e-6);

  // An infinite tangent makes a step.
  AnimationCurve step;
  step.AddKey({0, 1, 0, std::numeric_limits<float>::infinity()});
  step.AddKey({1, 5, 0, 0});
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(RandomTest, GoldenValuesForASeed) {
  // xoshiro256** seeded through splitmix64; values from an independent implementation.
  Random r(42);
  EXPECT_EQ(r.Next(), 0x15780b2e0c2ec716ULL);
  EXPECT_EQ(r.Next(), 0x6104d9866d113a7eULL);
  EXPECT_EQ(r.Next(), 0xae17533239e499a1ULL);

  r.Seed(42);
  std::vector<int> colours;
  for (int i = 0; i < 10; ++i)
    colours.push_back(r.Range(0, 4));
  EXPECT_EQ(colours, (std::vector<int>{2, 2, 1, 1, 0, 0, 2, 3, 2, 1}));

  Random v(7);
  EXPECT_FLOAT_EQ(v.Value(), 0.7005764663563052f);
  EXPECT_FLOAT_EQ(v.Value(), 0.2787512110919482f);
  EXPECT_FLOAT_EQ(v.Value(), 0.8396274947898087f);
}

TEST(RandomTest, RangesAndTheProcessWideSource) {
  Random r(1);
  EXPECT_EQ(r.Range(5, 5), 5);  // empty range gives the minimum
  EXPECT_EQ(r.Range(5, -3), 5);
  for (int i = 0; i < 1000; ++i) {
    const int x = r.Range(-3, 3);
    ASSERT_GE(x, -3);
    ASSERT_LT(x, 3);
    const float f = r.Range(2.0f, 4.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 4.0f);
  }
  EXPECT_GE(r.Range(INT32_MIN, INT32_MAX), INT32_MIN);

  Rng().Seed(99);
  const auto a = Rng().Next();
  Rng().Seed(99);
  EXPECT_EQ(Rng().Next(), a);
}

}  // namespace
}  // namespace duomatch::engine
