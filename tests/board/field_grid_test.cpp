// The grid: numbering, lookups, the chess pattern, creation and the levels it refuses.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/camera.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

// Gives LevelFromRows a uniform grid: one row text is built and then repeated, so Plain(3, 2) is
// {"0 0 0", "0 0 0"}.
std::vector<std::string> Plain(int cols, int rows, const std::string& cell = "0") {
  std::string row;
  for (int c = 0; c < cols; ++c) {
    // The separator goes before every cell but the first, so the row text has no space at either
    // end.
    row += (c > 0 ? " " : "") + cell;
  }
  return std::vector<std::string>(static_cast<std::size_t>(rows), row);
}

// GoogleTest constructs the fixture anew for each test, so no board or host counter carries over
// from one test to the next.
class FieldGridTest : public ::testing::Test {
 protected:
  BoardScene s;
};

TEST_F(FieldGridTest, SquareNumberIsColumnPlusColumnsTimesRow) {
  FieldBoard& board = s.Build(LevelFromRows(Plain(9, 9)));
  ASSERT_EQ(board.squaresArray.size(), 81u);
  for (int n = 0; n < 81; ++n) {
    const Square* square = board.squaresArray[static_cast<std::size_t>(n)];
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->col + 9 * square->row, n);
    // The object name carries column then row, the same order as the arguments of GetSquare.
    EXPECT_EQ(square->gameObject().name(),
              "Square_" + std::to_string(square->col) + "_" + std::to_string(square->row));
  }
  // Numbers run on from the end of one row to the start of the next: (8, 0) is 8, (0, 1) is 0 + 9
  // * 1 = 9, and the last square is 8 + 9 * 8 = 80.
  EXPECT_EQ(board.GetSquare(8, 0), board.squaresArray[8]);
  EXPECT_EQ(board.GetSquare(0, 1), board.squaresArray[9]);
  EXPECT_EQ(board.GetSquare(8, 8), board.squaresArray[80]);
}

struct LookupCase {
  const char* name;
  int col;
  int row;
  // When true, a position outside the grid is clamped to the nearest column and row; when false it
  // finds nothing.
  bool safe;
  int expected;  // square number, -1 for none
};

class GridLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(GridLookupTest, GetSquareByPosition) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows(Plain(9, 9)));
  const LookupCase& c = GetParam();
  const Square* found = board.GetSquare(c.col, c.row, c.safe);
  const Square* expected =
      c.expected < 0 ? nullptr : board.squaresArray[static_cast<std::size_t>(c.expected)];
  EXPECT_EQ(found, expected);
}

// Column and row have to be checked separately. (9, 3) would give 9 + 9 * 3 = 36, which is the
// valid number of (0, 4), yet the lookup must find nothing. With clamping, (20, 12) becomes (8,
// 8), number 80. Inside the grid the flag is off and (4, 5) is plainly 4 + 9 * 5 = 49.
INSTANTIATE_TEST_SUITE_P(Lookups, GridLookupTest,
                         ::testing::Values(LookupCase{"LeftOfGrid", -1, 0, false, -1},
                                           LookupCase{"BelowGrid", 0, 9, false, -1},
                                           LookupCase{"RightOfGrid", 9, 3, false, -1},
                                           LookupCase{"AboveGrid", 4, -1, false, -1},
                                           LookupCase{"SafeClampsLeft", -1, 0, true, 0},
                                           LookupCase{"SafeClampsBottomRight", 20, 12, true, 80},
                                           LookupCase{"SafeClampsFarNegative", -1000000, -1000000,
                                                      true, 0},
                                           LookupCase{"Inside", 4, 5, false, 49}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VectorLookupCase {
  const char* name;
  float x;
  float y;
  int expected;  // square number, -1 for none
};

class GridVectorLookupTest : public ::testing::TestWithParam<VectorLookupCase> {};

// The vector holds grid coordinates, not a world position: x is a column and y a row, each rounded
// before the lookup.
TEST_P(GridVectorLookupTest, RoundsToNearestWithHalvesToEven) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows(Plain(9, 9)));
  const VectorLookupCase& c = GetParam();
  const Square* expected =
      c.expected < 0 ? nullptr : board.squaresArray[static_cast<std::size_t>(c.expected)];
  EXPECT_EQ(board.GetSquare(engine::Vec2{c.x, c.y}), expected);
}

// Ties go to the even neighbour, so 2.5 gives column 2 and 3.5 gives column 4. -0.5 rounds to zero
// and stays on the grid, hence 0 + 9 * 1 = 9, while 9.2 rounds to column 9, one past the last.
// 3e30 and NaN have no int value, and converting them is undefined in C++, so they must end as no
// square without relying on such a conversion.
INSTANTIATE_TEST_SUITE_P(Vectors, GridVectorLookupTest,
                         ::testing::Values(VectorLookupCase{"Nearest", 2.6f, 0.4f, 3},
                                           VectorLookupCase{"HalfGoesDownToEven", 2.5f, 0.0f, 2},
                                           VectorLookupCase{"HalfGoesUpToEven", 3.5f, 0.0f, 4},
                                           VectorLookupCase{"NegativeHalfIsZero", -0.5f, 1.0f, 9},
                                           VectorLookupCase{"Outside", 9.2f, 0.0f, -1},
                                           VectorLookupCase{"Huge", 3e30f, 0.0f, -1},
                                           VectorLookupCase{"NotANumber",
                                                            std::numeric_limits<float>::quiet_NaN(),
                                                            0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The corner (0, 0) tells the two patterns apart: with 9 columns it keeps the plain sprite, with 8
// columns it takes squareSprite1.
TEST_F(FieldGridTest, ChessPatternDependsOnTheColumnCount) {
  FieldBoard& odd = s.Build(LevelFromRows(Plain(9, 2)));
  const auto picture = [](const Square& sq) { return sq.spriteRenderer->sprite; };
  for (const Square* sq : odd.squaresArray) {
    // With an odd column count the alternate sprite sits where column plus row is odd, such as (1,
    // 0).
    const bool alternate = (sq->col + sq->row) % 2 == 1;
    EXPECT_EQ(picture(*sq), alternate ? odd.squareSprite1 : std::string("Square"))
        << sq->col << "," << sq->row;
  }
  // A second scene keeps this board apart from the one the fixture's scene already holds.
  BoardScene even;
  FieldBoard& board = even.Build(LevelFromRows(Plain(8, 2)));
  for (const Square* sq : board.squaresArray) {
    // With an even column count the parity flips, so (0, 0) is alternate and (1, 0) is plain.
    const bool alternate = (sq->col + sq->row) % 2 == 0;
    EXPECT_EQ(picture(*sq), alternate ? board.squareSprite1 : std::string("Square"))
        << sq->col << "," << sq->row;
  }
}

// The board is put together by hand instead of through Build, because the first position, the
// steps and the field data must be set before CreateField reads them. Width and height differ so
// that swapped axes would show.
TEST_F(FieldGridTest, SquaresArePlacedByGridStepsFromTheFirstPosition) {
  engine::GameObject& object = s.scene.CreateObject("FieldBoard");
  FieldBoard& board = object.AddComponent<FieldBoard>();
  board.firstSquarePosition = {-4.0f, 3.0f};
  board.squareWidth = 1.0f;
  board.squareHeight = 2.0f;
  // The result of ReadBoardData is a temporary of this statement, so the board is given a
  // FieldData object of its own to share.
  board.fieldData =
      std::make_shared<FieldData>(ReadBoardData(LevelFromRows(Plain(3, 2)))->levelData.GetField());
  board.CreateField();
  // Local coordinates are compared because CreateField also moves the board itself, which changes
  // world positions. Square (2, 1) lies two steps of 1 to the right, x = -4 + 2 = -2, and one step
  // of 2 down, y = 3 - 2 = 1: rows grow towards smaller y.
  const engine::Vec3 p = board.GetSquare(2, 1)->transform().localPosition;
  EXPECT_FLOAT_EQ(p.x, -4.0f + 2.0f);
  EXPECT_FLOAT_EQ(p.y, 3.0f - 2.0f);
  // Being children of the board's transform, the squares move along when the board is moved.
  EXPECT_EQ(board.GetSquare(2, 1)->transform().parent(), &object.transform());
}

TEST_F(FieldGridTest, OnlyTheQuietLevelKeysGiveAPlainBoard) {
  // Empty square objects: plain squares falling down, no entries, no teleports, colour 0.
  FieldBoard& board = s.Build(
      R"({"levelData":{"fields":[{"maxRows":2,"maxCols":2,"levelSquares":[{},{},{},{}]}]}})");
  for (const Square* sq : board.squaresArray) {
    EXPECT_EQ(sq->type, SquareTypes::EmptySquare);
    EXPECT_EQ(sq->direction, (engine::Vec2{0, -1}));
    EXPECT_FALSE(sq->isEnterPoint);
    EXPECT_EQ(sq->teleportDestination, nullptr);
    ASSERT_NE(sq->item(), nullptr);
    EXPECT_EQ(sq->item()->color(), 0);
  }
  EXPECT_EQ(board.enterPoints, 0);
  // One build asks the host exactly once to delete matches, even on this board where all four
  // pieces share a colour.
  EXPECT_EQ(s.host.deleteMatchesCalls, 1);
}

// The two fields differ in size, one square against two, so the number of squares alone shows
// which of them was built.
TEST_F(FieldGridTest, CurrentFieldIndexChoosesTheField) {
  const std::string level =
      R"({"levelData":{"currentFieldIndex":1,"fields":[
          {"maxRows":1,"maxCols":1,"levelSquares":[{}]},
          {"maxRows":1,"maxCols":2,"levelSquares":[{},{}]}]}})";
  EXPECT_EQ(s.Build(level).squaresArray.size(), 2u);
}

// The centre is the midpoint between the first and last square positions, which holds because the
// squares are evenly spaced.
TEST_F(FieldGridTest, CentreAndRectangleFollowTheSquares) {
  FieldBoard& board = s.Build(LevelFromRows(Plain(3, 2)));
  const engine::Vec2 centre = board.GetCenter();
  const engine::Vec3 first = board.GetSquare(0, 0)->transform().position();
  const engine::Vec3 last = board.GetSquare(2, 1)->transform().position();
  EXPECT_FLOAT_EQ(centre.x, (first.x + last.x) / 2);
  EXPECT_FLOAT_EQ(centre.y, (first.y + last.y) / 2);
  // CreateField puts the pivot at height 0.
  EXPECT_NEAR(board.GetPosition().y, 0.0f, 1e-5f);
  const engine::Rect rect = board.GetFieldRect();
  EXPECT_FLOAT_EQ(rect.x, first.x);
  // The rectangle runs between square centres, not outer edges: three columns span two steps of
  // 1.2 and two rows span one.
  EXPECT_FLOAT_EQ(rect.width, 2 * 1.2f);
  EXPECT_FLOAT_EQ(rect.height, 1.2f);
  // first, last and rect were read before this move, so they describe the old place and must not
  // be compared with the board after it.
  board.SetPosition({5.0f, -2.0f});
  EXPECT_NEAR(board.GetPosition().x, 5.0f, 1e-5f);
  EXPECT_NEAR(board.GetPosition().y, -2.0f, 1e-5f);
}

TEST_F(FieldGridTest, FieldSegmentListsRowsThenColumnsWithNoneOutside) {
  FieldBoard& board = s.Build(LevelFromRows(Plain(3, 3)));
  // The rectangle is x, y, width, height. Since the far end is included, width 2 from column 1
  // reaches column 3, and height 1 from row 1 reaches row 2.
  const std::vector<Square*> segment = board.GetFieldSeqment({1, 1, 2, 1});
  ASSERT_EQ(segment.size(), 6u);  // rows 1..2, columns 1..3, both ends included
  EXPECT_EQ(segment[0], board.GetSquare(1, 1));
  EXPECT_EQ(segment[1], board.GetSquare(2, 1));
  // Column 3 is outside the 3 x 3 grid but keeps its slot as a null pointer. Each row therefore
  // takes three entries, and row 2 starts at index 3; callers have to expect nulls.
  EXPECT_EQ(segment[2], nullptr);
  EXPECT_EQ(segment[3], board.GetSquare(1, 2));
}

TEST_F(FieldGridTest, InViewOnlyInsideTheMainCameraAndInFrontOfIt) {
  FieldBoard& board = s.Build(LevelFromRows(Plain(3, 3)));
  EXPECT_FALSE(board.checkIsInView());  // no camera at all
  engine::GameObject& eye = s.scene.CreateObject("Main Camera");
  // The tag is what marks this object as the main camera; the object's name is only a label here.
  eye.tag = engine::Camera::kMainCameraTag;
  eye.transform().localPosition = {0, 0, -10};
  eye.AddComponent<engine::Camera>();
  EXPECT_TRUE(board.checkIsInView());
  // Ten units sideways takes the whole small board out of the camera's view while its depth stays
  // the same.
  board.transform().SetPosition({10, 0, 0});
  EXPECT_FALSE(board.checkIsInView());
  // The board goes back to the middle first, so that the next check can fail only because of the
  // camera's depth.
  board.transform().SetPosition({0, 0, 0});
  eye.transform().localPosition = {0, 0, 10};  // the board is behind the camera
  EXPECT_FALSE(board.checkIsInView());
}

// ---- Levels that cannot be built ----

struct BadLevelCase {
  const char* name;
  std::string json;
  // A fragment that the exception text must contain, which ties the refusal to the intended
  // reason.
  std::string messagePart;
};

class BadLevelTest : public ::testing::TestWithParam<BadLevelCase> {};

// A build that succeeds reaches FAIL, which records the failure and returns. A build that throws
// must do so with a std::exception whose text holds the expected fragment, so a level refused for
// some other reason does not pass.
TEST_P(BadLevelTest, FailsWithAClearError) {
  BoardScene s;
  try {
    s.Build(GetParam().json);
    FAIL() << "built a board";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().messagePart), std::string::npos) << e.what();
  }
}

// Wraps the inside of a single field object, so the body is bare key and value pairs without
// braces. Being raw text, it can leave out keys or hold sizes that LevelFromRows would derive from
// its rows.
std::string Field(const std::string& body) {
  return R"({"levelData":{"fields":[{)" + body + "}]}}";
}

// A 2 x 2 level where just the square at the from position gets a link. The target is written as
// given, without a range check, so it may equal the source.
std::string TeleportLevel(int fromCol, int fromRow, int toCol, int toRow) {
  return LevelFromRows({"0 0", "0 0"}, [=](nlohmann::json& sq, int col, int row) {
    if (col == fromCol && row == fromRow) {
      sq["teleportCoordinatesLinked"] = {{"x", toCol}, {"y", toRow}};
    }
  });
}

// The size limit applies to each side: 33 x 1 is refused although it has only 33 squares. A
// missing list and a short one fail differently, the first on a square without a description and
// the second on the count, 3 against 2 * 2 = 4.
const BadLevelCase kBadLevels[] = {
    {"NoFields", R"({"levelData":{"fields":[]}})", "currentFieldIndex"},
    {"FieldIndexOutside", R"({"levelData":{"currentFieldIndex":1,"fields":[{}]}})",
     "currentFieldIndex"},
    {"NoRows", Field(R"("maxRows":0,"maxCols":3)"), "1 to 32"},
    {"NegativeRows", Field(R"("maxRows":-2,"maxCols":3)"), "1 to 32"},
    {"HugeColumns", Field(R"("maxRows":3,"maxCols":2000000000)"), "1 to 32"},
    {"JustTooLarge", Field(R"("maxRows":33,"maxCols":1)"), "1 to 32"},
    {"DefaultSlotsAreEmpty", Field(R"("maxRows":2,"maxCols":2)"), "has no description"},
    {"TooFewSquares", Field(R"("maxRows":2,"maxCols":2,"levelSquares":[{},{},{}])"),
     "3 square descriptions for a grid of 4"},
    {"NullSquare", Field(R"("maxRows":1,"maxCols":2,"levelSquares":[{},null])"),
     "square 1 has no description"},
    {"TooManyBlockLayers",
     LevelFromRows({"0"},
                   [](nlohmann::json& sq, int, int) {
                     sq["block"] = static_cast<int>(SquareTypes::SolidBlock);
                     // One more than the three variants of SolidBlock, the smallest count that is
                     // refused.
                     sq["blockLayer"] = 4;
                   }),
     "4 layers of SolidBlock asked, the type has 3 variants"},
    {"TooManyObstacleLayers",
     LevelFromRows({"0"},
                   [](nlohmann::json& sq, int, int) {
                     // The block under the obstacle is given no layer count, so the only count
                     // asked for is the obstacle's 3, one above the two WireBlock variants.
                     sq["block"] = static_cast<int>(SquareTypes::SugarSquare);
                     sq["obstacle"] = static_cast<int>(SquareTypes::WireBlock);
                     sq["obstacleLayer"] = 3;
                   }),
     "3 layers of WireBlock asked, the type has 2 variants"},
    {"TeleportToItself", TeleportLevel(0, 0, 0, 0), "cycle through square (0, 0), number 0"},
    {"TeleportRing",
     LevelFromRows({"0 0"},
                   [](nlohmann::json& sq, int col, int) {
                     // 1 - col sends column 0 to column 1 and column 1 back to column 0, a ring of
                     // two squares.
                     sq["teleportCoordinatesLinked"] = {{"x", 1 - col}, {"y", 0}};
                   }),
     "cycle"},
    // Down-flow square over an up-flow one, whose border goes to the right neighbour:
    // the pair still sees each other and links in a ring.
    {"FlowsFacingEachOther", LevelFromRows({"v ^", "^ 0"}), "cycle through square"},
    // An up-flowing square under a hole, no entry square: the entry-square search goes
    // through the hole and back for ever.
    {"HoleAndUpFlowWithoutEntry", LevelFromRows({"#", "^"}),
     "previous-square links of the level form a cycle"},
    {"BlockAnchorMissing",
     LevelFromRows({"0 0"},
                   [](nlohmann::json& sq, int col, int) {
                     if (col == 1) {
                       // This entry says it belongs to a block anchored at (0, 0), two columns
                       // wide, but only column 1 is given a blocks list, so the anchor square has
                       // no layer to join.
                       sq["blocks"] = {{{"squareType", 9},
                                        {"anotherSquare", true},
                                        {"originalPos", {{"x", 0}, {"y", 0}}},
                                        {"size", {{"x", 2}, {"y", 1}}}}};
                     }
                   }),
     "has no BigBlock layer of this block"},
};

// The case names become part of the test names, so they have to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Levels, BadLevelTest, ::testing::ValuesIn(kBadLevels),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Levels that build although their links look odd ----

TEST_F(FieldGridTest, TeleportOutsideTheGridIsLeftEmptyAndEndsItsChain) {
  struct Case {
    int toCol, toRow;
  };
  // The targets leave the 2 x 3 grid past the right, left, top and bottom edge in turn. (2, 0)
  // needs the column check: its number would be 2 + 2 * 0 = 2, which is the teleport square (0, 1)
  // itself.
  for (const Case c : {Case{2, 0}, Case{-1, 0}, Case{0, -1}, Case{0, 5}}) {
    // A fresh scene for each target keeps the log apart, so the count of one warning below covers
    // this target alone.
    BoardScene b;
    // Column 0 falls from its entry square onto the teleport at (0, 1).
    FieldBoard& board =
        b.Build(LevelFromRows({"E1 E2", "2 3", "3 1"}, [c](nlohmann::json& sq, int col, int row) {
          if (col == 0 && row == 1) {
            sq["teleportCoordinatesLinked"] = {{"x", c.toCol}, {"y", c.toRow}};
          }
        }));
    const std::string where = std::to_string(c.toCol) + ", " + std::to_string(c.toRow);
    Square& teleport = b.At(0, 1);
    EXPECT_EQ(teleport.teleportDestination, nullptr) << where;
    // The square does not fall back to its ordinary neighbour below: with the target dropped, it
    // leads nowhere.
    EXPECT_EQ(teleport.nextSquare, nullptr) << where;
    EXPECT_EQ(b.At(0, 2).teleportOrigin, nullptr) << where;
    // The chain from the entry square ends at the teleport's square.
    ASSERT_TRUE(b.At(0, 0).sequence) << where;
    // A chain lists its last square first and the entry square at the end. (0, 2) is absent
    // because nothing leads from the teleport into it.
    EXPECT_EQ(*b.At(0, 0).sequence, (SquareChain{&teleport, &b.At(0, 0)})) << where;
    EXPECT_EQ(b.logs.sink().Count(engine::LogLevel::Warning,
                                  "teleport target (" + where + ") is outside the grid"),
              1)
        << where;
    EXPECT_EQ(board.squaresArray.size(), 6u);
  }
}

// The same shape without an entry square is refused above as a cycle. Here the entry square is its
// own enterSquare, which gives the upstream search an end.
TEST_F(FieldGridTest, HoleAboveAnUpFlowingEntrySquareBuilds) {
  // 2 x 1: the hole keeps the default direction; the entry square below flows up into
  // it. The walks along the links stop at the entry square and before the hole.
  FieldBoard& board = s.Build(LevelFromRows({"#", "E^1"}));
  Square& entry = s.At(0, 1);
  EXPECT_TRUE(s.At(0, 0).IsNone());
  EXPECT_EQ(entry.enterSquare, &entry);
  // The link into the hole is kept, although the chain checked next leaves the hole out. Code that
  // follows nextSquare can thus arrive at a hole.
  EXPECT_EQ(entry.nextSquare, &s.At(0, 0));
  ASSERT_TRUE(entry.sequence);
  EXPECT_EQ(*entry.sequence, (SquareChain{&entry}));
  EXPECT_TRUE(entry.linkedEnterSquare);
  EXPECT_EQ(board.enterPoints, 1);
  // The text has one part per row, split by a slash, with # for the hole: the entry square kept
  // its colour 1 and no piece went up into the hole.
  EXPECT_EQ(s.Colours(), "#/1");
}

}  // namespace
}  // namespace duomatch::testing
