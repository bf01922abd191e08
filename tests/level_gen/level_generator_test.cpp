// The soak's level generator: the same seed gives the same level, grids stay in range,
// every kind of square, piece and link appears across seeds, and the boards the module
// builds from these levels start without a run of three, with the pieces the generator
// expects.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "engine/scene.h"
#include "items/item.h"
#include "level_gen/level_generator.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

using levelgen::GenerateLevel;
using levelgen::GenerateOptions;
using levelgen::GridSize;

const nlohmann::json& Field(const nlohmann::json& level) {
  return level.at("levelData").at("fields").at(0);
}

TEST(LevelGeneratorTest, TheSameSeedGivesTheSameLevel) {
  const std::uint64_t seeds[] = {0, 1, 2, 17, 999, 123456789, 0xffffffffffffffffULL};
  for (const std::uint64_t seed : seeds) {
    EXPECT_EQ(GenerateLevel(seed).Json(), GenerateLevel(seed).Json()) << seed;
    GenerateOptions small;
    small.size = GridSize{5, 7};
    EXPECT_EQ(GenerateLevel(seed, small).Json(), GenerateLevel(seed, small).Json()) << seed;
  }
  std::set<std::string> distinct;
  for (std::uint64_t seed = 1; seed <= 50; ++seed)
    distinct.insert(GenerateLevel(seed).Json());
  EXPECT_GE(distinct.size(), 48u);
}

TEST(LevelGeneratorTest, GridsStayInRangeAndDescribeEverySquare) {
  struct Case {
    GenerateOptions options;
    int minSide;
    int maxSide;
  };
  GenerateOptions fixed;
  fixed.size = GridSize{12, 3};
  GenerateOptions capped;
  capped.maxSide = 5;
  const Case cases[] = {{{}, 3, 12}, {capped, 3, 5}, {fixed, 3, 12}};
  for (const Case& c : cases) {
    std::set<int> sides;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
      const levelgen::GeneratedLevel level = GenerateLevel(seed, c.options);
      const nlohmann::json json = nlohmann::json::parse(level.Json());
      const int rows = Field(json).at("maxRows");
      const int cols = Field(json).at("maxCols");
      ASSERT_GE(rows, c.minSide);
      ASSERT_LE(rows, c.maxSide);
      ASSERT_GE(cols, c.minSide);
      ASSERT_LE(cols, c.maxSide);
      if (c.options.size) {
        ASSERT_EQ(cols, 12);
        ASSERT_EQ(rows, 3);
      }
      ASSERT_EQ(Field(json).at("levelSquares").size(), static_cast<std::size_t>(rows * cols));
      sides.insert(rows);
      sides.insert(cols);
    }
    if (!c.options.size) {
      EXPECT_EQ(*sides.begin(), c.minSide);
      EXPECT_EQ(*sides.rbegin(), c.maxSide);
    }
  }
}

// What the JSON of many levels holds, read from the JSON itself.
struct Seen {
  std::set<int> layerTypes;
  std::set<int> itemTypes;
  std::set<std::pair<float, float>> directions;
  bool holes = false;
  bool teleportIn = false;
  bool teleportOut = false;
  bool noEntry = false;
  bool entryOffTheTop = false;
  bool obstacleForm = false;
};

void Look(const nlohmann::json& field, Seen& seen) {
  const int cols = field.at("maxCols");
  const int rows = field.at("maxRows");
  bool anyEntry = false;
  int index = 0;
  for (const nlohmann::json& square : field.at("levelSquares")) {
    const int row = index++ / cols;
    if (square.value("block", 1) == 0)
      seen.holes = true;
    if (square.value("block", 1) >= 2)
      seen.layerTypes.insert(square.at("block").get<int>());
    if (square.contains("obstacle")) {
      seen.obstacleForm = true;
      seen.layerTypes.insert(square.at("obstacle").get<int>());
    }
    for (const nlohmann::json& layer : square.value("blocks", nlohmann::json::array()))
      seen.layerTypes.insert(layer.at("squareType").get<int>());
    const nlohmann::json direction =
        square.value("direction", nlohmann::json{{"x", 0.0}, {"y", -1.0}});
    // Fall directions of squares; a hole's may point nowhere, to cut a ring through it.
    if (square.value("block", 1) != 0)
      seen.directions.insert({direction.at("x").get<float>(), direction.at("y").get<float>()});
    if (square.value("enterSquare", false)) {
      anyEntry = true;
      seen.entryOffTheTop = seen.entryOffTheTop || row > 0;
    }
    if (square.contains("teleportCoordinatesLinked")) {
      const int x = square["teleportCoordinatesLinked"].at("x");
      const int y = square["teleportCoordinatesLinked"].at("y");
      const bool inside = x >= 0 && y >= 0 && x < cols && y < rows;
      (inside ? seen.teleportIn : seen.teleportOut) = true;
    }
    seen.itemTypes.insert(square.at("item").value("ItemType", 0));
  }
  seen.noEntry = seen.noEntry || !anyEntry;
}

TEST(LevelGeneratorTest, EverySquareKindPieceKindAndLinkAppearsAcrossSeeds) {
  Seen seen;
  for (std::uint64_t seed = 1; seed <= 400; ++seed)
    Look(Field(nlohmann::json::parse(GenerateLevel(seed).Json())), seen);
  for (int type = 2; type <= 9; ++type)
    EXPECT_TRUE(seen.layerTypes.count(type)) << "layer type " << type;
  for (int kind = 0; kind <= 8; ++kind)
    EXPECT_TRUE(seen.itemTypes.count(kind)) << "piece kind " << kind;
  EXPECT_EQ(seen.directions.size(), 4u);
  EXPECT_TRUE(seen.holes);
  EXPECT_TRUE(seen.teleportIn);
  EXPECT_TRUE(seen.teleportOut);
  EXPECT_TRUE(seen.noEntry);
  EXPECT_TRUE(seen.entryOffTheTop);
  EXPECT_TRUE(seen.obstacleForm);
}

// A colour bomb keeps the colour it was made with and never matches by colour.
bool ColourBomb(const Square* s) {
  return s->item()->currentType == ItemsTypes::MULTICOLOR;
}

bool SameColour(const Square* a, const Square* b) {
  return a != nullptr && b != nullptr && a->item() != nullptr && b->item() != nullptr &&
         !ColourBomb(a) && !ColourBomb(b) && a->item()->color() == b->item()->color();
}

// The module's board built from the generated level of `seed`, in a scene of its own;
// `refusal` says why the board refused the level, empty when it built.
struct BuiltLevel {
  levelgen::GeneratedLevel level;
  std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
  FieldBoard* board = nullptr;
  std::string refusal;
};

BuiltLevel BuildGeneratedLevel(std::uint64_t seed) {
  BuiltLevel built;
  built.level = GenerateLevel(seed);
  const SceneSettings settings;
  BuildPool(*built.scene, settings);
  built.board = BuildBoardTemplate(*built.scene, settings).GetComponent<FieldBoard>();
  const engine::Result<BoardData> data = ReadBoardData(built.level.Json());
  if (!data) {
    ADD_FAILURE() << "seed " << seed << ": the generated level does not read";
    built.refusal = "unreadable";
    return built;
  }
  built.board->fieldData = std::make_shared<FieldData>(data->levelData.GetField());
  try {
    built.board->CreateField();
  } catch (const std::exception& e) {
    built.refusal = e.what();
  }
  return built;
}

// Builds the levels the module accepts and checks their first board: a piece exactly
// where the generator put a colour, with that colour, and no run of three.
TEST(LevelGeneratorTest, BuiltBoardsStartWithTheGivenPiecesAndNoRun) {
  testing::ScopedLogCapture logs;
  int built = 0;
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const BuiltLevel attempt = BuildGeneratedLevel(seed);
    if (!attempt.refusal.empty())
      continue;  // a refusal is the soak's to count
    const levelgen::GeneratedLevel& level = attempt.level;
    const FieldBoard& board = *attempt.board;
    ++built;
    for (int row = 0; row < level.rows; ++row) {
      for (int col = 0; col < level.cols; ++col) {
        const Square* s = board.GetSquare(col, row);
        const int expected = level.colours[static_cast<std::size_t>(col + level.cols * row)];
        if (expected < 0) {
          EXPECT_EQ(s->item(), nullptr) << "seed " << seed << " (" << col << ", " << row << ")";
        } else {
          ASSERT_NE(s->item(), nullptr) << "seed " << seed << " (" << col << ", " << row << ")";
          if (!ColourBomb(s)) {
            EXPECT_EQ(s->item()->color(), expected) << "seed " << seed;
          }
        }
        const Square* right = board.GetSquare(col + 1, row);
        const Square* below = board.GetSquare(col, row + 1);
        EXPECT_FALSE(SameColour(s, right) && SameColour(right, board.GetSquare(col + 2, row)))
            << "seed " << seed << " row run at (" << col << ", " << row << ")";
        EXPECT_FALSE(SameColour(s, below) && SameColour(below, board.GetSquare(col, row + 2)))
            << "seed " << seed << " column run at (" << col << ", " << row << ")";
      }
    }
  }
  EXPECT_GE(built, 30);
}

TEST(LevelGeneratorTest, NoLevelLinksItsSquaresInARing) {
  // Rings through holes included: the walk to a square's entry square passes holes, so
  // the board refuses such a level. Seeds 5, 193, 226, 247, 260 and 263 once made one.
  testing::ScopedLogCapture logs;
  std::string refused;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const BuiltLevel built = BuildGeneratedLevel(seed);
    if (!built.refusal.empty())
      refused += "seed " + std::to_string(seed) + ": " + built.refusal + "\n";
  }
  EXPECT_EQ(refused, "");
}

TEST(LevelGeneratorTest, GridSizesAreReadAsColumnsByRows) {
  const auto size = levelgen::ParseGridSize("7x4");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->cols, 7);
  EXPECT_EQ(size->rows, 4);
  for (const char* bad : {"2x5", "5x13", "x5", "5x", "5", "5x5x", "ax3", "3x3 "})
    EXPECT_FALSE(levelgen::ParseGridSize(bad)) << bad;
}

}  // namespace
}  // namespace duomatch
