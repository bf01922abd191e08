/*
 * Checks how painting a pooled piece changes its stored colour, the picture shown and the colour-0
 * overlay, and how pictures are looked up by level. The fixture takes one piece from the pool and
 * reaches the colour component through it, so a test can paint through either and compare what
 * both report. Later tests send the piece through the pool and back to see which colours survive.
 * The last two tests need no pool and build a bare scene themselves.
 */
#include "items/color_component.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/sprite_renderer.h"
#include "items_fixture.h"

namespace duomatch {
namespace {

using testing::PoolScene;

class ColorComponentTest : public PoolScene {
 protected:
  // The members are initialised in declaration order, so piece_ must stay declared before colour_,
  // which is read out of it.
  ColorComponentTest() : piece_(TakePiece()), colour_(*piece_.colorableComponent) {}

  const std::string& Shown() const { return colour_.directSpriteRenderer->sprite; }
  bool OverlayShown() const { return colour_.special->gameObject().activeSelf(); }
  const std::string& Picture(int c) const {
    return settings_.piecePictures.colors.at(static_cast<std::size_t>(c));
  }

  Item& piece_;
  IColorComponent& colour_;
};

TEST_F(ColorComponentTest, FoundAtFirstCreation) {
  EXPECT_EQ(colour_.itemComponent, &piece_);
  EXPECT_NE(colour_.spriteRenderer, nullptr);
  ASSERT_EQ(colour_.iColorChangables.size(), 1u);
  EXPECT_EQ(colour_.iColorChangables[0], &piece_);
}

// Colour and picture are expected separately because a MULTICOLOR piece shows the painted picture
// but keeps its old colour.
struct PaintCase {
  const char* name;
  ItemsTypes kind;
  int before;
  int paint;
  int expectedColour;
  int expectedPicture;
  bool overlay;
};

class PaintTest : public ColorComponentTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(PaintTest, StoresShowsAndAnnounces) {
  const PaintCase& c = GetParam();
  // The starting colour goes in while the piece still has the kind it left the pool with; the kind
  // under test applies only to the second call.
  colour_.SetColor(c.before);
  piece_.currentType = c.kind;
  piece_.SetColor(c.paint);
  EXPECT_EQ(piece_.color(), c.expectedColour);
  EXPECT_EQ(Shown(), Picture(c.expectedPicture));
  EXPECT_EQ(OverlayShown(), c.overlay);
  // COLOR takes the painted value even where color() does not: the MULTICOLOR case paints 3 over 1
  // and ends with COLOR 3 and color() 1.
  EXPECT_EQ(piece_.COLOR, c.paint < 0 ? c.before : c.paint);
}

INSTANTIATE_TEST_SUITE_P(
    SetColor, PaintTest,
    ::testing::Values(PaintCase{"NegativeChangesNothing", ItemsTypes::NONE, 0, -1, 0, 0, true},
                      PaintCase{"ZeroShowsOverlay", ItemsTypes::NONE, 2, 0, 0, 0, true},
                      PaintCase{"TwoAfterZeroHidesOverlay", ItemsTypes::NONE, 0, 2, 2, 2, false},
                      PaintCase{"PlaceholderHasItsPicture", ItemsTypes::NONE, 1, 4, 4, 4, false},
                      PaintCase{"ColourBombKeepsColourShowsPicture", ItemsTypes::MULTICOLOR, 1, 3,
                                1, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The colour is stored before its picture is looked up, so a caller that catches the exception is
// left with colour 9 and the picture of colour 1.
TEST_F(ColorComponentTest, ColourWithoutPictureFailsAfterStoring) {
  colour_.SetColor(1);
  EXPECT_THROW(colour_.SetColor(9), std::out_of_range);
  EXPECT_EQ(colour_.color, 9);
  EXPECT_EQ(Shown(), Picture(1));
}

TEST_F(ColorComponentTest, PicturesByLevel) {
  colour_.Sprites = {{1, {"a0", "a1", "a2", "a3"}}, {2, {"b0", "b1"}}, {3, {}}};
  EXPECT_EQ(colour_.GetSprites(0), colour_.Sprites[0].Sprites);
  EXPECT_EQ(colour_.GetSprites(2), colour_.Sprites[1].Sprites);
  // An unknown level falls back to the first entry, and an index outside a level's list to that
  // list's first picture; an empty list gives an empty string.
  EXPECT_EQ(colour_.GetSprites(7), colour_.Sprites[0].Sprites);
  EXPECT_EQ(colour_.GetSprite(1, 2), "a2");
  EXPECT_EQ(colour_.GetSprite(1, 9), "a0");
  EXPECT_EQ(colour_.GetSprite(1, -1), "a0");
  EXPECT_EQ(colour_.GetSprite(3, 0), "");

  // Adding level 5 copies the first entry's pictures into a new entry at the end. Asking again
  // finds that entry and adds nothing.
  const std::vector<std::string> added = colour_.GetSpritesOrAdd(5);
  EXPECT_EQ(added, colour_.Sprites[0].Sprites);
  ASSERT_EQ(colour_.Sprites.size(), 4u);
  EXPECT_EQ(colour_.Sprites[3].level, 5);
  colour_.GetSpritesOrAdd(5);
  EXPECT_EQ(colour_.Sprites.size(), 4u);

  // With no entries there is nothing to fall back to, so the lookup throws.
  colour_.Sprites.clear();
  EXPECT_THROW(colour_.GetSprites(1), std::logic_error);
}

TEST_F(ColorComponentTest, PlaceholderCannotMatchUntilPainted) {
  piece_.MakePlaceholder();
  EXPECT_EQ(piece_.color(), kPlaceholderColor);
  EXPECT_FALSE(piece_.Combinable);
  EXPECT_EQ(Shown(), Picture(kPlaceholderColor));

  // Back to the pool unpainted and out again: the stale colour must not match either.
  pool_->PutBack(piece_.gameObject());
  // The checks below mean something only if the pool hands out the very same piece.
  ASSERT_EQ(&TakePiece(), &piece_);
  EXPECT_EQ(piece_.color(), ObjectHashColor(piece_.gameObject()));

  piece_.Paint(2);
  EXPECT_EQ(piece_.color(), 2);
  EXPECT_TRUE(piece_.Combinable);
  EXPECT_EQ(Shown(), Picture(2));
}

TEST_F(ColorComponentTest, CombinablePieceKeepsItsColourThroughThePool) {
  piece_.Paint(3);
  pool_->PutBack(piece_.gameObject());
  ASSERT_EQ(&TakePiece(), &piece_);
  EXPECT_EQ(piece_.color(), 3);
}

TEST_F(ColorComponentTest, OverlayTint) {
  piece_.ChangeSpecialHolderColor({1, 1, 1, 0.25f});
  EXPECT_FLOAT_EQ(colour_.special->color.a, 0.25f);
}

TEST_F(ColorComponentTest, RandomColourIsAPieceColourAndReachesChildComponents) {
  engine::GameObject& child = scene_.CreateObject("Child", &piece_.gameObject());
  auto& inner = child.AddComponent<IColorComponent>();
  inner.Sprites = colour_.Sprites;
  colour_.iColorableComponents.push_back(&inner);
  std::set<int> seen;
  // If the four colours are equally likely, 64 draws miss one of them with a chance of about 4 in
  // 100 million.
  for (int i = 0; i < 64; ++i) {
    piece_.GenColor();
    ASSERT_GE(piece_.color(), 0);
    ASSERT_LT(piece_.color(), kPieceColors);
    EXPECT_EQ(inner.color, piece_.color());
    EXPECT_EQ(Shown(), Picture(piece_.color()));
    seen.insert(piece_.color());
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST(ObjectHashColour, NeverARealColourAndDistinctPerObject) {
  testing::ScopedLogCapture logs;
  engine::Scene scene;
  std::set<std::int32_t> hashes;
  for (int i = 0; i < 50; ++i) {
    const std::int32_t h = ObjectHashColor(scene.CreateObject("o"));
    EXPECT_GT(h, kPlaceholderColor);
    hashes.insert(h);
  }
  EXPECT_EQ(hashes.size(), 50u);
}

TEST(PieceWithoutColourComponent, ReportsItsHashAndIgnoresPainting) {
  testing::ScopedLogCapture logs;
  engine::Scene scene;
  engine::GameObject& obj = scene.CreateObject("bare");
  // Kept inactive while components are added, so that the piece finds its Animator when it is
  // enabled.
  obj.SetActive(false);
  obj.AddComponent<engine::Animator>();
  Item& piece = obj.AddComponent<ItemSimple>();
  obj.SetActive(true);
  piece.SetColor(2);
  EXPECT_EQ(piece.color(), ObjectHashColor(obj));
}

}  // namespace
}  // namespace duomatch
