// Layer stacks from square descriptions, neighbours, restrictions between opposite
// flows, outlines and teleport links.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

// "Type:variant" of each layer, bottom first, e.g. "SolidBlock:0 WireBlock:0".
std::string Stack(const Square& square) {
  std::string out;
  for (const auto& layer : square.subSquares) {
    if (!out.empty()) {
      out += ' ';
    }
    const std::string& picture = layer->spriteRenderer->sprite;
    // The variant is whatever follows the last underscore of the sprite name: "SolidBlock_1"
    // becomes "SolidBlock:1".
    out += std::string(SquareTypeName(layer->type)) + ":" + picture.substr(picture.rfind('_') + 1);
  }
  return out;
}

// One description and the stack expected from it. The name also becomes the test's name, so it
// must be unique and use just letters, digits and underscores. An empty stack means a square
// without layers.
struct LayerCase {
  const char* name;
  const char* square;  // the JSON object of the only square
  SquareTypes type;
  const char* stack;
  bool hidden;  // the square's own picture is hidden (a hole's)
};

class LayerStackTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerStackTest, BuildsTheStackOfTheDescription) {
  const LayerCase& c = GetParam();
  BoardScene s;
  // Splices the square into a level of one row and one column, so a case can use any key a real
  // square description has.
  s.Build(std::string(R"({"levelData":{"fields":[{"maxRows":1,"maxCols":1,"levelSquares":[)") +
          c.square + "]}]}}");
  const Square& square = s.At(0, 0);
  EXPECT_EQ(square.type, c.type);
  EXPECT_EQ(Stack(square), c.stack);
  // The square's own picture is checked apart from its layers, because a square may be a hole and
  // still hold a layer.
  EXPECT_EQ(!square.spriteRenderer->enabled(), c.hidden);
}

// Numbers in the JSON are SquareTypes values, as the expected stacks show. Variants count up
// within a run of one type and start again at the next: block 4 with two layers and obstacle 3
// gives SolidBlock 0 and 1, then WireBlock 0. A run longer than the available pictures repeats the
// last, so four solid entries give 0, 1, 2, 2. The square's type is that of its top layer; without
// layers it is EmptySquare, or NONE for a hole.
const LayerCase kLayerCases[] = {
    {"HoleWhateverItsObstacle", R"({"block":0,"obstacle":4,"item":{"Color":2}})", SquareTypes::NONE,
     "", true},
    {"HoleByLastEntryOverAPlainBlock",
     R"({"block":1,"blocks":[{"squareType":4},{"squareType":0}]})", SquareTypes::NONE, "", true},
    {"HoleByBlockIgnoresItsStack", R"({"block":0,"blocks":[{"squareType":4}]})", SquareTypes::NONE,
     "", true},
    {"HoleByLastEntryOverABlockKeepsTheOtherLayers",
     R"({"block":4,"blocks":[{"squareType":2},{"squareType":0}]})", SquareTypes::SugarSquare,
     "SugarSquare:0", true},
    {"ObstacleOnAPlainSquareIsIgnored", R"({"block":1,"obstacle":4})", SquareTypes::EmptySquare, "",
     false},
    {"BlockLayersThenObstacle", R"({"block":4,"blockLayer":2,"obstacle":3})",
     SquareTypes::WireBlock, "SolidBlock:0 SolidBlock:1 WireBlock:0", false},
    {"ObstacleLayersCountUp", R"({"block":2,"obstacle":3,"obstacleLayer":2})",
     SquareTypes::WireBlock, "SugarSquare:0 WireBlock:0 WireBlock:1", false},
    {"ZeroBlockLayers", R"({"block":4,"blockLayer":0})", SquareTypes::EmptySquare, "", false},
    {"ObstacleOfTheBlockTypeIsNotStackedAgain", R"({"block":4,"obstacle":4})",
     SquareTypes::SolidBlock, "SolidBlock:0", false},
    {"NothingGoesOnAnUndestroyableBlock", R"({"block":8,"obstacle":3})", SquareTypes::UndestrBlock,
     "UndestrBlock:0", false},
    {"SpiralAddsNothing", R"({"block":7,"obstacle":7})", SquareTypes::EmptySquare, "", false},
    {"StackRunsCountUpAndClamp",
     R"({"blocks":[{"squareType":4},{"squareType":4},{"squareType":4},{"squareType":4}]})",
     SquareTypes::SolidBlock, "SolidBlock:0 SolidBlock:1 SolidBlock:2 SolidBlock:2", false},
    {"StackRunRestartsAfterAnotherType",
     R"({"blocks":[{"squareType":2},{"squareType":2},{"squareType":3},{"squareType":2}]})",
     SquareTypes::SugarSquare, "SugarSquare:0 SugarSquare:1 WireBlock:0 SugarSquare:0", false},
    {"QuietEntriesBreakARun", R"({"blocks":[{"squareType":2},{"squareType":7},{"squareType":2}]})",
     SquareTypes::SugarSquare, "SugarSquare:0 SugarSquare:0", false},
    {"JellyGoesToTheBottom", R"({"blocks":[{"squareType":2},{"squareType":6}]})",
     SquareTypes::SugarSquare, "JellyBlock:0 SugarSquare:0", false},
    {"JellyAlone", R"({"block":6})", SquareTypes::JellyBlock, "JellyBlock:0", false},
};

INSTANTIATE_TEST_SUITE_P(Descriptions, LayerStackTest, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SquareQueriesTest, TopLayerDecidesWhatPiecesMayDo) {
  BoardScene s;
  s.Build(LevelFromRows({"0 S W U J"}));
  const Square& plain = s.At(0, 0);
  const Square& solid = s.At(1, 0);
  const Square& wire = s.At(2, 0);
  const Square& undestroyable = s.At(3, 0);
  const Square& jelly = s.At(4, 0);
  EXPECT_TRUE(plain.IsFree());
  // A square without layers returns itself here, so callers get a usable square either way.
  EXPECT_EQ(plain.GetSubSquare(), &plain);
  EXPECT_FALSE(solid.CanGoInto());
  EXPECT_TRUE(solid.IsObstacle());
  EXPECT_TRUE(solid.IsHaveDestroybleObstacle());
  // Wire lets a piece in but not out. That makes it an obstacle, though not a destroyable one in
  // the sense of this query, which is true for the solid block.
  EXPECT_TRUE(wire.CanGoInto());
  EXPECT_FALSE(wire.CanGoOut());
  EXPECT_TRUE(wire.IsObstacle());
  EXPECT_FALSE(wire.IsHaveDestroybleObstacle());
  EXPECT_TRUE(undestroyable.IsUndestroyable());
  EXPECT_TRUE(undestroyable.undestroyable);
  EXPECT_FALSE(undestroyable.IsAvailable());
  EXPECT_FALSE(undestroyable.IsHaveDestroybleObstacle());
  EXPECT_TRUE(jelly.IsFree());
  EXPECT_TRUE(jelly.IsTypeExist(SquareTypes::JellyBlock));
  EXPECT_FALSE(jelly.IsTypeExist(SquareTypes::SolidBlock));
  // Squares that cannot be entered get no piece at creation; the others do.
  EXPECT_EQ(solid.item(), nullptr);
  EXPECT_EQ(undestroyable.item(), nullptr);
  EXPECT_NE(wire.item(), nullptr);
  EXPECT_NE(jelly.item(), nullptr);
}

TEST(SquareQueriesTest, LargerBlockSharesTheAnchorsLayer) {
  BoardScene s;
  // Each covered square carries its own entry, and originalPos ties all four to the anchor at (0,
  // 0).
  const auto entry = [](bool another) {
    return nlohmann::json{{"squareType", 9},
                          {"anotherSquare", another},
                          {"originalPos", {{"x", 0}, {"y", 0}}},
                          {"size", {{"x", 2}, {"y", 2}}}};
  };
  s.Build(LevelFromRows({"0 0 0", "0 0 0"}, [&](nlohmann::json& sq, int col, int row) {
    if (col < 2) {
      sq["blocks"] = {entry(col != 0 || row != 0)};
    }
  }));
  const Square* shared = s.At(0, 0).GetSubSquare();
  // A result other than the square itself shows that a layer exists; the loop then demands the
  // very same object on the other three squares.
  ASSERT_NE(shared, &s.At(0, 0));
  for (const auto& [col, row] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
    EXPECT_EQ(s.At(col, row).GetSubSquare(), shared) << col << "," << row;
    EXPECT_EQ(s.At(col, row).type, SquareTypes::BigBlock);
  }
  EXPECT_EQ(shared->sizeInSquares, (Vector2Int{2, 2}));
  EXPECT_EQ(s.At(2, 0).type, SquareTypes::EmptySquare);
  // One layer object, counted once per square that holds it.
  EXPECT_EQ(s.board().CountSquaresByType("BigBlock"), 4);
  // A name with a dotted prefix counts the same squares as the bare type name.
  EXPECT_EQ(s.board().CountSquaresByType("Game.Blocks.BigBlock"), 4);
  EXPECT_EQ(s.board().CountSquaresByType("SolidBlock"), 0);
}

TEST(SquareNeighboursTest, HoleIsANeighbourButNotACrossNeighbour) {
  BoardScene s;
  s.Build(LevelFromRows({"0 0", "# 0", "0 0"}));
  const Square& upper = s.At(0, 0);
  // The hole is returned as a real square, so callers have to test IsNone and not just for null.
  ASSERT_NE(upper.GetNeighborBottom(), nullptr);
  EXPECT_TRUE(upper.GetNeighborBottom()->IsNone());
  const std::vector<Square*> cross = upper.GetAllNeghborsCross();
  // Top and left lie outside the board and the hole below is left out, so just the right-hand
  // square remains.
  ASSERT_EQ(cross.size(), 1u);
  EXPECT_EQ(cross[0], &s.At(1, 0));
  // The comparison is sensitive to order: the square below comes before the one above. The hole on
  // the left is dropped.
  EXPECT_EQ(s.At(1, 1).GetAllNeghborsCross(), (std::vector<Square*>{&s.At(1, 2), &s.At(1, 0)}));
  // Unlike the cross query, the vertical one keeps the hole.
  EXPECT_EQ(s.At(0, 2).GetVerticalNeghbors(), (std::vector<Square*>{&s.At(0, 1)}));
}

TEST(SquareNeighboursTest, SafeNeighboursClampAtTheBorder) {
  BoardScene s;
  s.Build(LevelFromRows({"0 0", "0 0"}));
  const Square& corner = s.At(0, 0);
  EXPECT_EQ(corner.GetNeighborTop(true, false), nullptr);
  // The second argument picks what happens at the border: true returns the square itself, false
  // returns null. The first says whether restrictions between squares count, and makes no
  // difference on this board.
  EXPECT_EQ(corner.GetNeighborTop(true, true), &corner);
  EXPECT_EQ(corner.GetNeighborLeft(false, true), &corner);
  EXPECT_EQ(s.At(1, 1).GetNeighborRight(true, false), nullptr);
  EXPECT_EQ(s.At(1, 1).GetNeighborBottom(true, true), &s.At(1, 1));
}

// A small board of flow directions and the pairs that must be separated. In each pair the left or
// upper square comes first, because the test looks right or down from the first and left or up
// from the second.
struct FlowCase {
  const char* name;
  std::vector<std::string> rows;
  // Pairs of squares ((col, row) of each) with a border between them.
  std::vector<std::array<int, 4>> bordered;
};

class OppositeFlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(OppositeFlowTest, BordersSeparateFacingFlows) {
  BoardScene s;
  s.Build(LevelFromRows(GetParam().rows));
  // Counts the border objects on the whole board. One is expected per pair, not one on each side,
  // and the exact total also catches borders where none belong.
  std::size_t borders = 0;
  for (const Square* sq : s.board().squaresArray) {
    for (const engine::GameObject* child : sq->gameObject().children()) {
      borders += child->name() == "BorderLine" ? 1 : 0;
    }
  }
  EXPECT_EQ(borders, GetParam().bordered.size());
  for (const auto& [c1, r1, c2, r2] : GetParam().bordered) {
    const Square& a = s.At(c1, r1);
    const Square& b = s.At(c2, r2);
    const bool sideBySide = r1 == r2;
    // Restrictions hide them from each other; without restrictions they are neighbours.
    EXPECT_EQ(sideBySide ? a.GetNeighborRight() : a.GetNeighborBottom(), nullptr);
    EXPECT_EQ(sideBySide ? b.GetNeighborLeft() : b.GetNeighborTop(), nullptr);
    EXPECT_EQ(sideBySide ? a.GetNeighborRight(false) : a.GetNeighborBottom(false), &b);
    EXPECT_EQ(sideBySide ? b.GetNeighborLeft(false) : b.GetNeighborTop(false), &a);
    // Directions have y pointing up while row numbers grow downwards, so the square below lies in
    // direction (0, -1).
    EXPECT_TRUE(a.IsDirectionRestricted(sideBySide ? engine::Vec2{1, 0} : engine::Vec2{0, -1}));
    EXPECT_TRUE(b.IsDirectionRestricted(sideBySide ? engine::Vec2{-1, 0} : engine::Vec2{0, 1}));
  }
}

// Neighbouring flows that point apart get a border; equal flows do not, nor do flows with a hole
// between them. In the last case the top left square differs from both its right and its lower
// neighbour, yet one border is expected, on the right.
INSTANTIATE_TEST_SUITE_P(
    Flows, OppositeFlowTest,
    ::testing::Values(FlowCase{"SideBySide", {"v ^"}, {{0, 0, 1, 0}}},
                      FlowCase{"OneAboveTheOther", {"^", "v"}, {{0, 0, 0, 1}}},
                      FlowCase{"LeftAndRight", {"< >"}, {{0, 0, 1, 0}}},
                      FlowCase{"SameFlowNoBorder", {"v v", "v v"}, {}},
                      FlowCase{"HoleBesideGetsNone", {"v # ^"}, {}},
                      // The right side is tested first; the square below is then left.
                      FlowCase{"RightWinsOverBottom", {"^ v", "v 0"}, {{0, 0, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SquareOutlineTest, OutlineGoesOnSidesWithoutANeighbour) {
  BoardScene s;
  s.Build(LevelFromRows({"0 0 0", "0 # 0", "0 0 0"}));
  // Collects the rotation of each outline piece in the order of the square's children, so the
  // expected lists also fix the order in which the sides are handled: bottom before top, for
  // example.
  const auto outlines = [](const Square& sq) {
    std::vector<float> angles;
    for (const engine::GameObject* child : sq.gameObject().children()) {
      if (child->name() == "Border") {
        angles.push_back(child->transform().localEulerAngles.z);
      }
    }
    return angles;
  };
  EXPECT_EQ(outlines(s.At(0, 0)), (std::vector<float>{-90.0f, 0.0f}));   // top, left
  // A hole counts as an open side here, although the neighbour query does return it as a square.
  EXPECT_EQ(outlines(s.At(1, 0)), (std::vector<float>{90.0f, -90.0f}));  // hole below, top
  EXPECT_EQ(outlines(s.At(2, 2)), (std::vector<float>{90.0f, 180.0f}));  // bottom, right
  EXPECT_TRUE(outlines(s.At(1, 1)).empty());                             // holes get none
}

TEST(SquareTeleportTest, TeleportLinksOriginAndTarget) {
  BoardScene s;
  s.Build(LevelFromRows({"0 0", "0 0"}, [](nlohmann::json& sq, int col, int row) {
    // Links the lower left square to the upper right one, two squares that do not touch.
    if (col == 0 && row == 1) {
      sq["teleportCoordinatesLinked"] = {{"x", 1}, {"y", 0}};
    }
  }));
  const Square& origin = s.At(0, 1);
  const Square& target = s.At(1, 0);
  EXPECT_EQ(origin.teleportDestination, &target);
  EXPECT_EQ(target.teleportOrigin, &origin);
  // The link replaces the ordinary step: origin leads to target, and target names origin as its
  // previous square. The square under target keeps its normal predecessor, the one above it.
  EXPECT_EQ(origin.nextSquare, &target);
  EXPECT_EQ(target.GetPreviousSquare(), &origin);
  EXPECT_EQ(s.At(1, 1).GetPreviousSquare(), &target);
}

TEST(SquareDirectionTest, NextSquareFollowsTheDirection) {
  BoardScene s;
  s.Build(LevelFromRows({"> v <", "> 0 <", "^ ^ ^"}, [](nlohmann::json& sq, int col, int row) {
    if (col == 1 && row == 1) {
      // A diagonal direction overrides the one from the row text, to show what happens when no
      // neighbour matches.
      sq["direction"] = {{"x", 0.5}, {"y", -0.5}};
    }
  }));
  EXPECT_EQ(s.At(0, 0).nextSquare, &s.At(1, 0));
  // Two squares may lead into the same one; here the left and right squares both flow into the
  // middle.
  EXPECT_EQ(s.At(2, 0).nextSquare, &s.At(1, 0));
  EXPECT_EQ(s.At(1, 0).nextSquare, &s.At(1, 1));
  EXPECT_EQ(s.At(1, 1).nextSquare, nullptr);  // not one of the four directions
  // With no valid direction the reverse is the zero vector, not a diagonal one.
  EXPECT_EQ(s.At(1, 1).GetReverseDirection(), (engine::Vec2{0, 0}));
  EXPECT_EQ(s.At(0, 2).GetReverseDirection(), (engine::Vec2{0, -1}));
  EXPECT_EQ(s.At(0, 2).nextSquare, &s.At(0, 1));
  EXPECT_EQ(s.At(0, 0).GetNeighborTop(), nullptr);
}

}  // namespace
}  // namespace duomatch::testing
