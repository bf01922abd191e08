/*
 * Draws small scenes and checks single pixels, frame counters and logged warnings for sprites and
 * canvas images. Each test starts from a fresh fixture, adds its objects, calls Draw and then
 * reads the result; after a change it must draw again. World positions become pixels as 100 + 20 *
 * units, while image positions are pixels already. Sample points lie a little inside or outside an
 * expected edge, so a wrong size, place or order changes the colour read.
 */
#include "render/scene_renderer.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "render/render_fixture.h"

namespace duomatch::render::testing {
namespace {

// World (0, 0) is screen pixel (100, 100); one world unit is 20 pixels.
constexpr float kCentre = kScreen / 2.0f;

TEST_F(RenderTest, ClearsToTheCameraBackground) {
  // Alpha 0 here makes the opaque result below meaningful.
  camera_->SetBackgroundColor({0.2f, 0.4f, 0.6f, 0});
  Draw();
  EXPECT_TRUE(ColorNear(At(5, 5), {0.2f, 0.4f, 0.6f}, 0.01f));
  // The game's picture is opaque whatever the camera's alpha.
  EXPECT_EQ(At(5, 5).a, 1.0f);
}

// Four units are 80 pixels, so the square spans 60 to 140 and the corner sample at (61, 139) is
// just inside it.
TEST_F(RenderTest, RedPieceIsRedAtItsCentreAndClearAtItsCorner) {
  AddSprite("piece_red", {0, 0}, {4, 4});
  Draw();
  EXPECT_TRUE(IsReddish(At(kCentre, kCentre)));
  // The candy is round: the corner of its square shows the background.
  EXPECT_TRUE(ColorNear(At(kCentre - 39, kCentre + 39), Background()));
  EXPECT_EQ(target_.renderer().lastFrame().sprites, 1);
}

TEST_F(RenderTest, SpriteLandsWhereTheCameraSeesIt) {
  AddSprite("piece_red", {3, -2}, {2, 2});
  Draw();
  // World (3, -2) lands at pixel (160, 60).
  EXPECT_TRUE(IsReddish(At(kCentre + 60, kCentre - 40)));
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), Background()));
  // Moving the camera onto the piece brings it to the screen centre; z stays at -10 so that only
  // the view's x and y change.
  camera_->transform().localPosition = {3, -2, -10};
  Draw();
  EXPECT_TRUE(IsReddish(At(kCentre, kCentre)));
}

TEST_F(RenderTest, TintMultipliesThePicture) {
  // The circle picture is white, so the product with the tint is the tint itself.
  engine::SpriteRenderer& tile = AddSprite("circle", {0, 0}, {4, 4});
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), {1, 1, 1}));
  tile.color = {0, 1, 0, 1};
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), {0, 1, 0}));
  // Half-transparent white over the black background gives 0.5 in each channel.
  tile.color = {1, 1, 1, 0.5f};
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), {0.5f, 0.5f, 0.5f}));
}

TEST_F(RenderTest, HigherSortingOrderDrawsOnTop) {
  // Green is added first, so drawing in scene order alone would leave red on top.
  AddSprite("piece_green", {0, 0}, {4, 4}, 2);
  AddSprite("piece_red", {0, 0}, {4, 4}, 1);
  Draw();
  EXPECT_TRUE(IsGreenish(At(kCentre, kCentre)));
}

TEST_F(RenderTest, EqualOrderKeepsSceneOrderAndLayersComeFirst) {
  AddSprite("piece_red", {0, 0}, {4, 4});
  AddSprite("piece_green", {0, 0}, {4, 4});
  Draw();
  EXPECT_TRUE(IsGreenish(At(kCentre, kCentre)));
  // A later layer wins over any order on an earlier one.
  engine::SpriteRenderer& red = AddSprite("piece_red", {0, 0}, {4, 4}, -50);
  // Red has the lowest order, -50, so it can win only through its layer.
  red.sortingLayerName = "Item mask";
  // Its order of 100 would cover the red piece if order counted before layer. It also supplies the
  // area in which the masked piece may show.
  AddSprite("Square", {0, 0}, {6, 6}, 100);  // the mask: the board's squares
  Draw();
  EXPECT_TRUE(IsReddish(At(kCentre, kCentre)));
}

TEST_F(RenderTest, MaskLayerShowsOnlyOverTheSquares) {
  // The square covers pixels 80 to 120 both ways. The red piece at y = 3 spans 140 to 180 in
  // height, wholly outside it.
  AddSprite("Square", {0, 0}, {2, 2});
  // An entering piece above the board: on the mask layer it stays hidden there.
  AddSprite("piece_red", {0, 3}, {2, 2}).sortingLayerName = "Item mask";
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre + 60), Background()));
  // A second masked piece over the square must appear, which rules out a mask that hides
  // everything.
  AddSprite("piece_green", {0, 0}, {2, 2}).sortingLayerName = "Item mask";
  Draw();
  EXPECT_TRUE(IsGreenish(At(kCentre, kCentre)));
}

TEST_F(RenderTest, InactiveAndDisabledSpritesAreNotDrawn) {
  engine::SpriteRenderer& hidden = AddSprite("piece_red", {0, 0}, {4, 4});
  hidden.gameObject().SetActive(false);
  engine::SpriteRenderer& off = AddSprite("piece_green", {0, 0}, {4, 4});
  off.SetEnabled(false);
  AddSprite("", {0, 0}, {4, 4});
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), Background()));
  // The pixel alone could miss a sprite that was submitted but drew nothing visible; the counter
  // shows that none was.
  EXPECT_EQ(target_.renderer().lastFrame().sprites, 0);
}

TEST_F(RenderTest, RotationAndScaleFollowTheTransform) {
  // A thin bar turned by 90 degrees stands upright.
  engine::SpriteRenderer& bar = AddSprite("rounded_rect", {0, 0}, {6, 1});
  // The bar is 120 x 20 pixels. Upright, it reaches 60 up but 10 sideways, so a sample 50 away is
  // inside in one direction and outside in the other.
  bar.transform().localEulerAngles = {0, 0, 90};
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre + 50), {1, 1, 1}));
  EXPECT_TRUE(ColorNear(At(kCentre + 50, kCentre), Background()));
  // The turn is undone first so that the x scale shortens the bar along the screen's horizontal:
  // it now reaches 30 pixels, between the samples at 25 and 45.
  bar.transform().localEulerAngles = {0, 0, 0};
  bar.transform().localScale = {0.5f, 1, 1};
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre + 25, kCentre), {1, 1, 1}));
  EXPECT_TRUE(ColorNear(At(kCentre + 45, kCentre), Background()));
}

TEST_F(RenderTest, QuarterTurnOfASquarePictureTurnsThePicture) {
  // The edge bar is upright; turned a quarter it lies flat. A square turned by 90 degrees
  // covers the same pixels, so only the picture's content can tell.
  engine::SpriteRenderer& bar = AddSprite("Border", {0, 0}, {4, 4});
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre + 30), {0.84f, 0.88f, 1}, 0.12f));
  EXPECT_TRUE(ColorNear(At(kCentre + 30, kCentre), Background()));
  // Both directions are tried because a turn the wrong way would look the same for one bar; each
  // must still lay it flat.
  for (float angle : {90.0f, -90.0f}) {
    bar.transform().localEulerAngles = {0, 0, angle};
    Draw();
    EXPECT_TRUE(ColorNear(At(kCentre + 30, kCentre), {0.84f, 0.88f, 1}, 0.12f)) << angle;
    EXPECT_TRUE(ColorNear(At(kCentre, kCentre + 30), Background())) << angle;
  }
}

TEST_F(RenderTest, FlipMirrorsThePicture) {
  // The colour-0 overlay's sparkle sits top-right; mirrored it sits top-left.
  engine::SpriteRenderer& glow = AddSprite("piece_red_glow", {0, 0}, {4, 4});
  // Half the sprite's side is 40 pixels, so the sparkle is 18.4 pixels from the centre along both
  // axes.
  const float sparkle = 0.46f * 40;  // the sparkle's offset from the centre, in pixels
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre + sparkle, kCentre + sparkle), {1, 1, 1}));
  // The empty mirror position is checked before the flip too; otherwise a picture with sparkles on
  // both sides would pass.
  EXPECT_TRUE(ColorNear(At(kCentre - sparkle, kCentre + sparkle), Background()));
  glow.flipX = true;
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre - sparkle, kCentre + sparkle), {1, 1, 1}));
  EXPECT_TRUE(ColorNear(At(kCentre + sparkle, kCentre + sparkle), Background()));
}

TEST_F(RenderTest, UnknownPictureDrawsAPlainRectangleWithOneWarning) {
  AddSprite("no_such_picture", {0, 0}, {4, 4}).color = {0, 0, 1, 1};
  Draw();
  // Plain: the corner is filled too, unlike any round picture.
  EXPECT_TRUE(ColorNear(At(kCentre - 38, kCentre + 38), {0, 0, 1}));
  EXPECT_EQ(target_.renderer().lastFrame().fallbacks, 1);
  // The second frame meets the same unknown name again, and the count below must still be 1.
  Draw();
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Warning, "no_such_picture"), 1);
}

TEST_F(RenderTest, WithoutACameraOnlyTheOverlayIsDrawn) {
  AddSprite("piece_red", {0, 0}, {4, 4});
  AddImage("", {20, 20}, {10, 10}).color = {0, 1, 0, 1};
  // Switching off the camera's object removes the world view, yet the overlay canvas needs no
  // camera and still draws.
  camera_->gameObject().SetActive(false);
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), {0, 0, 0}));
  EXPECT_TRUE(ColorNear(At(20, 20), {0, 1, 0}));
}

// ---- Canvas ----

TEST_F(RenderTest, ImageWithoutPictureIsAPlainRectangleOverTheWorld) {
  // Even order 1000 does not lift a sprite above the canvas.
  AddSprite("piece_red", {0, 0}, {4, 4}, 1000);
  AddImage("", {kCentre, kCentre}, {20, 20}).color = {0, 0, 1, 1};
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), {0, 0, 1}));
  EXPECT_TRUE(ColorNear(At(kCentre + 9, kCentre + 9), {0, 0, 1}));
  // The image reaches 10 pixels from the centre and the piece about 40, so at 15 the piece shows
  // again.
  EXPECT_TRUE(IsReddish(At(kCentre + 15, kCentre)));
}

TEST_F(RenderTest, LaterGraphicsDrawOverEarlierOnes) {
  // Both images share one canvas, and the smaller one comes second so that a rim of the first
  // stays visible at 15 pixels.
  AddImage("", {kCentre, kCentre}, {40, 40}).color = {1, 0, 0, 1};
  AddImage("", {kCentre, kCentre}, {20, 20}).color = {0, 1, 0, 1};
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), {0, 1, 0}));
  EXPECT_TRUE(ColorNear(At(kCentre + 15, kCentre), {1, 0, 0}));
}

TEST_F(RenderTest, DisabledCanvasHidesItsGraphics) {
  AddImage("", {kCentre, kCentre}, {40, 40}).color = {1, 0, 0, 1};
  // Canvas() returns the canvas that AddImage has already made, so this disables the image's own
  // parent.
  Canvas().GetComponent<engine::Canvas>()->SetEnabled(false);
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre, kCentre), Background()));
  EXPECT_EQ(target_.renderer().lastFrame().images, 0);
}

TEST_F(RenderTest, HorizontalFillClipsTheImage) {
  engine::Image& bar = AddImage("", {kCentre, kCentre}, {100, 20});
  bar.color = {1, 1, 0, 1};
  bar.type = engine::ImageType::Filled;
  bar.fillMethod = engine::FillMethod::Horizontal;
  bar.fillOrigin = 0;
  // The bar spans x 50 to 150, so half of it ends at 100; the samples at 95 and 105 sit on either
  // side of that edge.
  bar.SetFillAmount(0.5f);
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre - 40, kCentre), {1, 1, 0}));
  EXPECT_TRUE(ColorNear(At(kCentre - 5, kCentre), {1, 1, 0}));
  EXPECT_TRUE(ColorNear(At(kCentre + 5, kCentre), Background()));
  EXPECT_TRUE(ColorNear(At(kCentre + 40, kCentre), Background()));
  // With the same amount, the filled half is now 100 to 150 and the two outer samples swap.
  bar.fillOrigin = 1;  // from the right
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre - 40, kCentre), Background()));
  EXPECT_TRUE(ColorNear(At(kCentre + 40, kCentre), {1, 1, 0}));
}

TEST_F(RenderTest, FillClipsAPictureToo) {
  engine::Image& bar = AddImage("timer_bar_blue", {kCentre, kCentre}, {100, 20});
  bar.type = engine::ImageType::Filled;
  bar.fillMethod = engine::FillMethod::Horizontal;
  // A quarter of 100 pixels fills x 50 to 75: the sample at 65 is inside, the one at 110 outside.
  bar.SetFillAmount(0.25f);
  Draw();
  const engine::Color left = At(kCentre - 35, kCentre);
  EXPECT_GT(left.b, 0.6f);
  EXPECT_TRUE(ColorNear(At(kCentre + 10, kCentre), Background()));
  // Zero must draw nothing at all, even at the end where the fill starts.
  bar.SetFillAmount(0);
  Draw();
  EXPECT_TRUE(ColorNear(At(kCentre - 35, kCentre), Background()));
}

TEST_F(RenderTest, RadialFillShowsOnlyTheSweptPart) {
  engine::Image& dial = AddImage("", {kCentre, kCentre}, {80, 80});
  dial.color = {1, 1, 1, 1};
  dial.type = engine::ImageType::Filled;
  dial.fillMethod = engine::FillMethod::Radial360;
  dial.fillOrigin = 0;  // from the bottom
  dial.fillClockwise = true;
  // A quarter of the full turn covers one 40 x 40 quarter of the dial, and the four samples lie in
  // the middle of the four quarters.
  dial.SetFillAmount(0.25f);
  Draw();
  // A quarter turn clockwise from the bottom: the bottom-left quarter.
  EXPECT_TRUE(ColorNear(At(kCentre - 20, kCentre - 20), {1, 1, 1}));
  EXPECT_TRUE(ColorNear(At(kCentre + 20, kCentre - 20), Background()));
  EXPECT_TRUE(ColorNear(At(kCentre - 20, kCentre + 20), Background()));
  EXPECT_TRUE(ColorNear(At(kCentre + 20, kCentre + 20), Background()));
}

TEST_F(RenderTest, UnknownImagePictureFallsBackToItsColour) {
  AddImage("missing_panel", {kCentre, kCentre}, {40, 40}).color = {0, 1, 0, 1};
  Draw();
  // The sample is 18 pixels out on both axes of a rectangle that reaches 20, so the fallback must
  // fill the corners.
  EXPECT_TRUE(ColorNear(At(kCentre + 18, kCentre + 18), {0, 1, 0}));
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Warning, "missing_panel"), 1);
}

TEST_F(RenderTest, CameraCanvasFollowsTheCamera) {
  engine::GameObject& canvasObject = Canvas();
  auto& canvas = *canvasObject.GetComponent<engine::Canvas>();
  canvas.renderMode = engine::RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = camera_;
  // Canvas() already laid itself out as an overlay, so the layout must run again after the mode
  // and camera change.
  canvas.UpdateLayout();
  AddImage("", {kCentre + 50, kCentre}, {20, 20}).color = {0, 0, 1, 1};
  Draw();
  // The image is expected at the same pixel an overlay would use, since the canvas fills the
  // camera's view.
  EXPECT_TRUE(ColorNear(At(kCentre + 50, kCentre), {0, 0, 1}));
}

}  // namespace
}  // namespace duomatch::render::testing
