/*
 * Paints pictures by name at a given size and checks the returned pixels directly, without a scene
 * or renderer. Some tests sweep the whole list of known names, while others probe chosen pixels
 * for colour, transparency or an outline. An unknown name gives an empty optional, so the tests
 * that dereference the result at once rely on their names being known.
 */
#include "render/picture_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace duomatch::render {
namespace {

// Counts pixels that are more than half opaque; faint edges and see-through fills are left out.
int OpaquePixels(const Pixmap& p) {
  return static_cast<int>(
      std::count_if(p.pixels.begin(), p.pixels.end(), [](const Rgba8& c) { return c.a > 128; }));
}

TEST(PicturePainterTest, EveryKnownPicturePaintsSomething) {
  for (const std::string& name : KnownPictureNames()) {
    ASSERT_TRUE(IsKnownPicture(name)) << name;
    for (auto [w, h] : {std::pair{32, 32}, std::pair{96, 24}, std::pair{1, 1}}) {
      std::optional<Pixmap> p = PaintPicture(name, w, h);
      ASSERT_TRUE(p.has_value()) << name;
      EXPECT_EQ(p->width, w);
      EXPECT_EQ(p->height, h);
      // A single pixel may come out transparent, so at 1x1 only success and size are required.
      if (w > 1) {
        EXPECT_GT(OpaquePixels(*p), 0) << name << " " << w << "x" << h;
      }
    }
  }
}

TEST(PicturePainterTest, UnknownNamesAndLayerVariants) {
  EXPECT_FALSE(PaintPicture("no_such_picture", 16, 16).has_value());
  EXPECT_FALSE(IsKnownPicture(""));
  EXPECT_TRUE(IsKnownPicture("JellyBlock_2"));
  EXPECT_TRUE(IsKnownPicture("SolidBlock_3"));
  // A layer suffix needs a number after the underscore, and a known base name is not enough:
  // piece_red is known, yet piece_red_1 is refused.
  EXPECT_FALSE(IsKnownPicture("JellyBlock_"));
  EXPECT_FALSE(IsKnownPicture("JellyBlock_x"));
  EXPECT_FALSE(IsKnownPicture("JellyBlock_-1"));
  EXPECT_FALSE(IsKnownPicture("Nothing_1"));
  EXPECT_FALSE(IsKnownPicture("piece_red_1"));
}

struct PieceCase {
  const char* name;
  float r, g, b;
};

class PieceColourTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceColourTest, CentreShowsThePieceColour) {
  const PieceCase c = GetParam();
  const Pixmap p = *PaintPicture(c.name, 64, 64);
  const Rgba8 centre = p.at(32, 32);
  EXPECT_EQ(centre.a, 255);
  // The tolerance of 0.2 is 51 steps of 255, so red's 0.85 accepts values from 166 up.
  EXPECT_NEAR(centre.r / 255.0f, c.r, 0.2f) << c.name;
  EXPECT_NEAR(centre.g / 255.0f, c.g, 0.2f) << c.name;
  EXPECT_NEAR(centre.b / 255.0f, c.b, 0.2f) << c.name;
  // Rounded: the picture's corner stays clear.
  EXPECT_EQ(p.at(0, 0).a, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Colours, PieceColourTest,
                         ::testing::Values(PieceCase{"piece_red", 0.85f, 0.13f, 0.19f},
                                           PieceCase{"piece_green", 0.19f, 0.72f, 0.28f},
                                           PieceCase{"piece_blue", 0.17f, 0.39f, 0.88f},
                                           PieceCase{"piece_yellow", 0.93f, 0.74f, 0.11f}));

TEST(PicturePainterTest, PlaceholderIsGreyWithADashedOutline) {
  const Pixmap p = *PaintPicture("piece_placeholder", 128, 128);
  const Rgba8 centre = p.at(64, 64);
  EXPECT_LT(std::abs(centre.r - centre.g), 12);
  EXPECT_LT(std::abs(centre.g - centre.b), 16);
  EXPECT_LT(centre.a, 255);  // see-through: it waits for its colour
  // Around the outline's circle some pixels are drawn and some are gaps.
  int drawn = 0;
  int gaps = 0;
  for (int i = 0; i < 360; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 180;
    // The circle's radius is 0.82 * 64 = 52.48 pixels, so i = 0 samples (116, 64).
    const int x = static_cast<int>(64 + 0.82f * 64 * std::cos(a));
    const int y = static_cast<int>(64 - 0.82f * 64 * std::sin(a));
    (p.at(x, y).a > 220 ? drawn : gaps) += 1;
  }
  // Both counts must pass a quarter of the 360 samples, so neither a solid ring nor an absent one
  // is accepted.
  EXPECT_GT(drawn, 90);
  EXPECT_GT(gaps, 90);
}

TEST(PicturePainterTest, ChessPictureDiffersFromThePlainSquare) {
  const Pixmap plain = *PaintPicture("Square", 32, 32);
  const Pixmap chess = *PaintPicture("Square_alt", 32, 32);
  const Rgba8 a = plain.at(16, 16);
  const Rgba8 b = chess.at(16, 16);
  EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 30);
}

TEST(PicturePainterTest, ColourZeroOverlayLeavesThePieceCentreClear) {
  const Pixmap p = *PaintPicture("piece_red_glow", 64, 64);
  // The centre must be fully transparent for the piece beneath to show through, while the count
  // proves the overlay is not blank.
  EXPECT_EQ(p.at(32, 32).a, 0);
  EXPECT_GT(OpaquePixels(p), 50);
}

}  // namespace
}  // namespace duomatch::render
