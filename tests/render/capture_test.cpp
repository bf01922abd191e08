/*
 * Checks offscreen drawing from scene to PNG file. One group captures a small scene, reads the
 * file back and looks at a pixel, or expects a reason when the file can't be written. The other
 * draws the sample scene in two languages and judges it by the renderer's frame counts, saving a
 * picture to look at.
 */
#include "render/offscreen.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/scene.h"
#include "render/render_fixture.h"
#include "render/sample_scene.h"
#include "support/scoped_screen.h"

namespace duomatch::render::testing {
namespace {

namespace fs = std::filesystem;

// Where pictures of the tests go: DUOMATCH_RENDER_SHOTS when set (to look at them), else
// a temporary folder.
fs::path ShotPath(const std::string& name) {
  const char* keep = std::getenv("DUOMATCH_RENDER_SHOTS");
  fs::path dir = keep != nullptr ? fs::path(keep) : fs::temp_directory_path() / "duomatch_render";
  fs::create_directories(dir);
  return dir / name;
}

TEST_F(RenderTest, CaptureWritesAReadablePngOfTheScreenSize) {
  engine::ScopedScreen screen(120, 200);
  AddSprite("piece_red", {0, 0}, {4, 4});
  const fs::path path = ShotPath("capture.png");
  // A file left by an earlier run could otherwise pass for this capture.
  fs::remove(path);
  std::string error;
  ASSERT_TRUE(CaptureFrame(scene_, path.string(), &error)) << error;
  SurfacePtr read(IMG_Load(path.string().c_str()));
  ASSERT_TRUE(read) << IMG_GetError();
  EXPECT_EQ(read->w, 120);
  EXPECT_EQ(read->h, 200);
  // A loaded PNG may come in another pixel layout; RGBA32 puts the bytes in red, green, blue,
  // alpha order.
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_RGBA32, 0));
  // Row 100, column 60 is the middle of 120 x 200; the pitch is used because rows may be padded.
  const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + 100 * rgba->pitch + 60 * 4;
  EXPECT_GT(p[0], 150);  // the piece's red at the centre
  EXPECT_LT(p[1], 90);
}

TEST_F(RenderTest, CaptureToAnUnwritablePathFailsWithAReason) {
  std::string error;
  EXPECT_FALSE(CaptureFrame(scene_, "/nonexistent/folder/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent/folder/shot.png"), std::string::npos);
}

class SampleSceneTest : public ::testing::TestWithParam<bool> {
 protected:
  duomatch::testing::ScopedLogCapture log_;
  engine::ScopedScreen screen_{1080, 1920};
};

TEST_P(SampleSceneTest, FullBoardWithHudDrawsEveryPictureAndLetter) {
  engine::Scene scene;
  BuildSampleScene(scene, {.hindi = GetParam()});
  OffscreenRenderer target(1080, 1920);
  target.Render(scene);
  const FrameStats& stats = target.renderer().lastFrame();
  // Minimums leave room for a richer scene, while one fallback picture or missing glyph fails the
  // test.
  EXPECT_GE(stats.sprites, 81 * 2);
  EXPECT_GE(stats.labels, 10);
  EXPECT_EQ(stats.fallbacks, 0);
  EXPECT_EQ(stats.missingGlyphs, 0);
  std::string error;
  // Each language has its own file name, so the second run does not overwrite the first.
  EXPECT_TRUE(
      target.SavePng(ShotPath(GetParam() ? "sample_hi.png" : "sample_en.png").string(), &error))
      << error;
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleSceneTest, ::testing::Values(false, true));

}  // namespace
}  // namespace duomatch::render::testing
