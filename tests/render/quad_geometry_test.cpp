#include "render/quad_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace duomatch::render {
namespace {

using engine::FillMethod;

float Area(const std::vector<UV>& t) {
  float area = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    area += std::fabs((t[i + 1].u - t[i].u) * (t[i + 2].v - t[i].v) -
                      (t[i + 2].u - t[i].u) * (t[i + 1].v - t[i].v)) /
            2;
  }
  return area;
}

// Whether the point lies in one of the triangles.
bool Covers(const std::vector<UV>& t, UV p) {
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const auto side = [&](UV a, UV b) {
      return (b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u);
    };
    const float d1 = side(t[i], t[i + 1]);
    const float d2 = side(t[i + 1], t[i + 2]);
    const float d3 = side(t[i + 2], t[i]);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    if (!(neg && pos))
      return true;
  }
  return false;
}

void ExpectInside(const std::vector<UV>& t) {
  for (UV p : t) {
    EXPECT_GE(p.u, 0);
    EXPECT_LE(p.u, 1);
    EXPECT_GE(p.v, 0);
    EXPECT_LE(p.v, 1);
  }
}

TEST(FillTrianglesTest, LinearFillCoversItsAmountOfThePicture) {
  for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical}) {
    for (int origin = 0; origin < 2; ++origin) {
      for (float amount : {0.1f, 0.3f, 0.5f, 0.77f, 0.95f}) {
        const std::vector<UV> t = FillTriangles(method, origin, true, amount);
        EXPECT_NEAR(Area(t), amount, 1e-4f) << static_cast<int>(method) << " " << origin;
        ExpectInside(t);
      }
    }
  }
}

struct RadialCase {
  FillMethod method;
  float amount;  // an amount at which the swept angle meets a corner or an edge's middle
};

class RadialAreaTest : public ::testing::TestWithParam<RadialCase> {};

// The fill amount is a share of the angle; where the sweep meets a corner or the middle of
// an edge that is also the share of the area, for every origin and direction.
TEST_P(RadialAreaTest, SweptAreaAtSymmetricAmounts) {
  const RadialCase c = GetParam();
  for (int origin = 0; origin < 4; ++origin) {
    for (bool clockwise : {true, false}) {
      const std::vector<UV> t = FillTriangles(c.method, origin, clockwise, c.amount);
      EXPECT_NEAR(Area(t), c.amount, 1e-3f) << "origin " << origin << " cw " << clockwise;
      ExpectInside(t);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Amounts, RadialAreaTest,
                         ::testing::Values(RadialCase{FillMethod::Radial360, 0.125f},
                                           RadialCase{FillMethod::Radial360, 0.25f},
                                           RadialCase{FillMethod::Radial360, 0.625f},
                                           RadialCase{FillMethod::Radial360, 0.875f},
                                           RadialCase{FillMethod::Radial180, 0.5f},
                                           RadialCase{FillMethod::Radial90, 0.5f}));

TEST(FillTrianglesTest, RadialAreaGrowsWithTheAmount) {
  for (FillMethod method : {FillMethod::Radial90, FillMethod::Radial180, FillMethod::Radial360}) {
    float previous = 0;
    for (int step = 1; step < 20; ++step) {
      const float area = Area(FillTriangles(method, 1, true, static_cast<float>(step) / 20));
      EXPECT_GT(area, previous) << static_cast<int>(method) << " step " << step;
      previous = area;
    }
  }
}

TEST(FillTrianglesTest, EmptyAndFull) {
  EXPECT_TRUE(FillTriangles(FillMethod::Radial360, 0, true, 0).empty());
  EXPECT_TRUE(FillTriangles(FillMethod::Horizontal, 0, true, -1).empty());
  EXPECT_TRUE(
      FillTriangles(FillMethod::Horizontal, 0, true, std::numeric_limits<float>::quiet_NaN())
          .empty());
  EXPECT_EQ(FillTriangles(FillMethod::Radial90, 2, false, 1), FullTriangles());
}

TEST(FillTrianglesTest, LinearFillsStartAtTheirOrigin) {
  const auto left = FillTriangles(FillMethod::Horizontal, 0, true, 0.3f);
  EXPECT_TRUE(Covers(left, {0.1f, 0.5f}));
  EXPECT_FALSE(Covers(left, {0.5f, 0.5f}));
  const auto right = FillTriangles(FillMethod::Horizontal, 1, true, 0.3f);
  EXPECT_TRUE(Covers(right, {0.9f, 0.5f}));
  EXPECT_FALSE(Covers(right, {0.5f, 0.5f}));
  const auto bottom = FillTriangles(FillMethod::Vertical, 0, true, 0.3f);
  EXPECT_TRUE(Covers(bottom, {0.5f, 0.1f}));
  EXPECT_FALSE(Covers(bottom, {0.5f, 0.9f}));
  const auto top = FillTriangles(FillMethod::Vertical, 1, true, 0.3f);
  EXPECT_TRUE(Covers(top, {0.5f, 0.9f}));
  EXPECT_FALSE(Covers(top, {0.5f, 0.1f}));
  // An origin out of range draws as 0.
  EXPECT_EQ(FillTriangles(FillMethod::Horizontal, 7, true, 0.3f), left);
}

TEST(FillTrianglesTest, RadialFillsSweepFromTheirOriginInTheirDirection) {
  // Radial360 from the bottom: clockwise reaches the left first, counter-clockwise the right.
  const auto cw = FillTriangles(FillMethod::Radial360, 0, true, 0.25f);
  EXPECT_TRUE(Covers(cw, {0.2f, 0.2f}));
  EXPECT_FALSE(Covers(cw, {0.8f, 0.2f}));
  EXPECT_FALSE(Covers(cw, {0.2f, 0.8f}));
  const auto ccw = FillTriangles(FillMethod::Radial360, 0, false, 0.25f);
  EXPECT_TRUE(Covers(ccw, {0.8f, 0.2f}));
  EXPECT_FALSE(Covers(ccw, {0.2f, 0.2f}));
  // Radial360 from the top, clockwise: the top-right quarter.
  const auto top = FillTriangles(FillMethod::Radial360, 2, true, 0.25f);
  EXPECT_TRUE(Covers(top, {0.8f, 0.8f}));
  EXPECT_FALSE(Covers(top, {0.2f, 0.8f}));
  // Three quarters from the bottom clockwise leave the bottom-right quarter out.
  const auto most = FillTriangles(FillMethod::Radial360, 0, true, 0.75f);
  EXPECT_TRUE(Covers(most, {0.8f, 0.8f}));
  EXPECT_FALSE(Covers(most, {0.8f, 0.2f}));
  // Radial90 about the bottom-left corner, clockwise: from the top edge down.
  const auto corner = FillTriangles(FillMethod::Radial90, 0, true, 0.5f);
  EXPECT_TRUE(Covers(corner, {0.2f, 0.8f}));
  EXPECT_FALSE(Covers(corner, {0.8f, 0.2f}));
  // Radial180 about the bottom edge, clockwise: from the left.
  const auto half = FillTriangles(FillMethod::Radial180, 0, true, 0.5f);
  EXPECT_TRUE(Covers(half, {0.2f, 0.3f}));
  EXPECT_FALSE(Covers(half, {0.8f, 0.3f}));
}

TEST(QuadTest, UprightAndSubQuads) {
  const Quad q{{10, 50}, {10, 10}, {90, 10}, {90, 50}};
  EXPECT_TRUE(q.IsUprightRect());
  EXPECT_FLOAT_EQ(q.Width(), 80);
  EXPECT_FLOAT_EQ(q.Height(), 40);
  EXPECT_EQ(q.At({0.5f, 0.5f}), (PointF{50, 30}));
  const Quad left = q.Sub(0, 0, 0.5f, 1);
  EXPECT_EQ(left.tr, (PointF{50, 10}));
  const Quad turned{{90, 50}, {10, 50}, {10, 10}, {90, 10}};
  EXPECT_FALSE(turned.IsUprightRect());
  const Quad mirrored{{90, 50}, {90, 10}, {10, 10}, {10, 50}};
  EXPECT_FALSE(mirrored.IsUprightRect());
}

}  // namespace
}  // namespace duomatch::render
