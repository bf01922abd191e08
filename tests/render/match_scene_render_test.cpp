// The real match scene, seated and with a 9 x 9 board from table info, drawn offscreen:
// every picture the scene names must be one the renderer knows.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "match/candy_board.h"
#include "render/offscreen.h"
#include "render/warn_once.h"
#include "support/match_fixture.h"
#include "support/scoped_screen.h"

namespace duomatch::render::testing {
namespace {

// Nine rows of colours with no run of three either way; the top row enters pieces.
std::string NineByNineLevel() {
  nlohmann::json squares = nlohmann::json::array();
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      nlohmann::json square = {{"item", {{"Color", (col + 2 * row) % 4}}}};
      if (row == 0)
        square["enterSquare"] = true;
      squares.push_back(std::move(square));
    }
  }
  return nlohmann::json{
      {"levelData", {{"fields", {{{"maxRows", 9}, {"maxCols", 9}, {"levelSquares", squares}}}}}}}
      .dump();
}

nlohmann::json TableInfo() {
  return {{"data",
           {{"_id", "table-1"},
            {"ms", 2},
            {"stt", 15},
            {"tmvc", 10},
            {"pi",
             {{{"si", 0}, {"ui", {{"_id", "me"}, {"un", "Me"}, {"si", 0}}}},
              {{"si", 1}, {"ui", {{"_id", "them"}, {"un", "Them"}, {"si", 1}}}}}},
            {"boardInfo", NineByNineLevel()}}}};
}

class MatchSceneRenderTest : public duomatch::testing::MatchFixture {
 protected:
  void SetUp() override {
    ResetWarnings();
    MatchFixture::SetUp();
    Frames(1);
    SendParams("me", "en");
    SendEvent(1006, TableInfo().dump());
    Frames(240);
  }
  engine::ScopedScreen screen_{540, 960};
};

TEST_F(MatchSceneRenderTest, TheBoardAndHudDrawWithKnownPicturesOnly) {
  ASSERT_NE(objects_.candyBoard->field, nullptr);
  OffscreenRenderer target(540, 960);
  target.Render(*scene_);
  const FrameStats& stats = target.renderer().lastFrame();
  // Each square and each piece at least.
  EXPECT_GE(stats.sprites, 2 * 81);
  EXPECT_EQ(stats.fallbacks, 0);
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Warning, "unknown picture"), 0);
  EXPECT_EQ(stats.missingGlyphs, 0);
  if (const char* keep = std::getenv("DUOMATCH_RENDER_SHOTS"))
    target.SavePng((std::filesystem::path(keep) / "match_scene.png").string());
}

}  // namespace
}  // namespace duomatch::render::testing
