/*
 * Checks how level JSON becomes a BoardData tree of fields, squares and layers, and how those
 * structs then pick the current field, copy themselves and turn a zero-layer field into layer
 * stacks. Accepted text goes through ReadOrFail, and ReadSquare wraps one square's JSON in a
 * minimal level on top of it. The tables pin down two outcomes: a value of the wrong kind inside
 * the level falls back to a default or an empty slot, while text that is not a JSON object is
 * refused with a reason. Expected squares are mostly default structs with a few changes, compared
 * whole.
 */
#include "board/level_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace duomatch {
namespace {

// A refusal records a failure with the text and the reason, then returns a default board so the
// test carries on. That board has no fields, so callers check sizes before indexing.
BoardData ReadOrFail(const std::string& json) {
  engine::Result<BoardData> board = ReadBoardData(json);
  if (!board) {
    ADD_FAILURE() << json << ": " << board.error().reason;
    return BoardData{};
  }
  // The result is local and not used again, so its board can be moved out instead of copied.
  return std::move(*board);
}

// The one square of a level whose single field holds `squareJson` as its only square.
std::optional<SquareBlocks> ReadSquare(const std::string& squareJson) {
  // The field gives no maxRows or maxCols, so both stay 0. Reading does not compare them with the
  // number of squares, which is why this short wrapper works.
  const BoardData board =
      ReadOrFail(R"({"levelData":{"fields":[{"levelSquares":[)" + squareJson + "]}]}}");
  // The list is read directly because GetField throws when there are no fields, and that would
  // hide which square text failed.
  const std::vector<FieldData>& fields = board.levelData.fields;
  if (fields.size() != 1 || fields[0].levelSquares.size() != 1) {
    ADD_FAILURE() << "square not read: " << squareJson;
    return std::nullopt;
  }
  // The slot is itself optional. A square read as an empty slot therefore also comes back as
  // nullopt, with no failure recorded here, and callers have to check has_value.
  return fields[0].levelSquares[0];
}

// Keeps the stack order and drops the other layer members, so a test can compare a whole stack
// with a short list of types.
std::vector<SquareTypes> LayerTypes(const SquareBlocks& square) {
  std::vector<SquareTypes> types;
  for (const SquareTypeLayer& layer : square.blocks) {
    types.push_back(layer.squareType);
  }
  return types;
}

TEST(LevelDataDefaults, EmptyObjectGivesTheLevelDefaults) {
  const levelData level = ReadOrFail("{}").levelData;
  EXPECT_EQ(level.Name, "Level 1");
  EXPECT_EQ(level.levelNum, 1);
  EXPECT_TRUE(level.fields.empty());
  EXPECT_EQ(level.limitType, LIMIT::MOVES);
  EXPECT_EQ(level.ingrCountTarget, (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(level.limit, 36);
  EXPECT_EQ(level.colorLimit, 4);
  EXPECT_EQ(level.star1, 1800);
  EXPECT_EQ(level.star2, 2400);
  EXPECT_EQ(level.star3, 3600);
  EXPECT_FALSE(level.enableMarmalade);
  EXPECT_EQ(level.currentFieldIndex, 0);
  // An empty levelData object and an absent one read the same.
  EXPECT_EQ(ReadOrFail(R"({"levelData":{}})").levelData.Name, "Level 1");
}

TEST(LevelDataDefaults, EmptyFieldHasEightyOneEmptySlots) {
  const BoardData board = ReadOrFail(R"({"levelData":{"fields":[{}]}})");
  ASSERT_EQ(board.levelData.fields.size(), 1u);
  const FieldData& field = board.levelData.fields[0];
  EXPECT_EQ(field.maxRows, 0);
  EXPECT_EQ(field.maxCols, 0);
  // The slot count does not follow from the size: there are 81 slots although maxRows and maxCols
  // are 0.
  ASSERT_EQ(field.levelSquares.size(), 81u);
  for (const std::optional<SquareBlocks>& slot : field.levelSquares) {
    EXPECT_FALSE(slot.has_value());
  }
  EXPECT_FALSE(field.noRegenLevel);
  EXPECT_EQ(field.bombTimer, 15);
  // The default is 2 and not 0, so a field without this key is left alone by ConvertToLayered,
  // which acts only on 0.
  EXPECT_EQ(field.layers, 2);
}

TEST(LevelDataDefaults, EmptySquareObjectGivesTheSquareDefaults) {
  const std::optional<SquareBlocks> square = ReadSquare("{}");
  ASSERT_TRUE(square.has_value());
  EXPECT_TRUE(square->blocks.empty());
  // The two defaults differ on purpose of meaning: an EmptySquare block is a plain square, while a
  // NONE block is a hole and converts to no layers at all.
  EXPECT_EQ(square->block, SquareTypes::EmptySquare);
  EXPECT_EQ(square->blockLayer, 1);
  EXPECT_EQ(square->obstacle, SquareTypes::NONE);
  EXPECT_EQ(square->obstacleLayer, 1);
  EXPECT_EQ(square->position, (Vector2Int{0, 0}));
  EXPECT_EQ(square->direction, (Vector2{0.0f, -1.0f}));
  EXPECT_FALSE(square->enterSquare);
  EXPECT_FALSE(square->isEnterTeleport);
  // (-1, -1) stands for no link, because (0, 0) is the position of a real square.
  EXPECT_EQ(square->teleportCoordinatesLinked, (Vector2Int{-1, -1}));
  EXPECT_EQ(square->teleportCoordinatesLinkedBack, (Vector2Int{-1, -1}));
  EXPECT_EQ(square->guiRect, (guiRect{0, 0, 0, 0}));
  const ItemForEditor& item = square->item;
  EXPECT_EQ(item.Color, 0);
  EXPECT_EQ(item.ItemType, ItemsTypes::NONE);
  EXPECT_FALSE(item.EnableMarmaladeTargets);
  // No list and an empty list are different values here; an empty JSON array gives a list with no
  // elements.
  EXPECT_FALSE(item.TargetMarmaladePositions.has_value());
  EXPECT_EQ(item.order, 0);
  EXPECT_FALSE(item.Texture.has_value());
  EXPECT_FALSE(item.Item.has_value());
}

TEST(LevelDataDefaults, EmptyLayerObjectIsAZeroLayer) {
  const std::optional<SquareBlocks> square = ReadSquare(R"({"blocks":[{}]})");
  ASSERT_TRUE(square.has_value());
  ASSERT_EQ(square->blocks.size(), 1u);
  // A layer's type defaults to NONE, unlike a square's block, and its size to 0 x 0, unlike the 1
  // x 1 layers that AddLayers makes.
  EXPECT_EQ(square->blocks[0], SquareTypeLayer(SquareTypes::NONE, false, {0, 0}, false, {0, 0}));
}

TEST(LevelDataRead, GridOfEmptySquaresIsPlainSquaresFallingDown) {
  const BoardData board = ReadOrFail(
      R"({"levelData":{"fields":[{"maxRows":2,"maxCols":3,
          "levelSquares":[{},{},{},{},{},{}]}]}})");
  const FieldData& field = board.levelData.GetField();
  EXPECT_EQ(field.maxRows, 2);
  EXPECT_EQ(field.maxCols, 3);
  ASSERT_EQ(field.levelSquares.size(), 6u);
  for (const std::optional<SquareBlocks>& slot : field.levelSquares) {
    ASSERT_TRUE(slot.has_value());
    // One comparison covers the whole square: any member that strays from its default fails it.
    EXPECT_EQ(*slot, SquareBlocks{});
  }
}

TEST(LevelDataRead, EveryKeyIsTaken) {
  // The values differ from the defaults, so a key that is not read shows up. The exception is
  // currentFieldIndex, which has to stay 0 for GetField to find the only field.
  const BoardData board = ReadOrFail(R"({"levelData":{
      "Name":"Canal","levelNum":7,"limitType":1,"ingrCountTarget":[3,4,5],"limit":20,
      "colorLimit":5,"star1":1,"star2":2,"star3":3,"enableMarmalade":true,"currentFieldIndex":0,
      "fields":[{"maxRows":1,"maxCols":1,"noRegenLevel":true,"bombTimer":9,"layers":0,
        "levelSquares":[{"blocks":[{"squareType":9,"anotherSquare":true,"originalPos":{"x":2,"y":3},
            "rotate":true,"size":{"x":2,"y":1}}],
          "block":4,"blockLayer":2,"obstacle":3,"obstacleLayer":3,"position":{"x":5,"y":6},
          "direction":{"x":1,"y":0},"enterSquare":true,"isEnterTeleport":true,
          "teleportCoordinatesLinked":{"x":4,"y":0},"teleportCoordinatesLinkedBack":{"x":0,"y":4},
          "guiRect":{"x":1.5,"y":2,"width":3,"height":4.25},
          "item":{"Color":-1,"ItemType":6,"EnableMarmaladeTargets":true,
            "TargetMarmaladePositions":[{"x":1,"y":2}],"order":8}}]}]}})");
  const levelData& level = board.levelData;
  EXPECT_EQ(level.Name, "Canal");
  EXPECT_EQ(level.levelNum, 7);
  EXPECT_EQ(level.limitType, LIMIT::TIME);
  EXPECT_EQ(level.ingrCountTarget, (std::vector<std::int32_t>{3, 4, 5}));
  EXPECT_EQ(level.limit, 20);
  EXPECT_EQ(level.colorLimit, 5);
  // Gives each star its own decimal digit: 1 + 20 + 300 = 321. Two swapped stars would change the
  // sum.
  EXPECT_EQ(level.star1 + 10 * level.star2 + 100 * level.star3, 321);
  EXPECT_TRUE(level.enableMarmalade);
  const FieldData& field = level.GetField();
  EXPECT_TRUE(field.noRegenLevel);
  EXPECT_EQ(field.bombTimer, 9);
  // Reading leaves a zero layer count as it is. Stacking is a separate step, taken by
  // ConvertToLayered.
  EXPECT_EQ(field.layers, 0);
  ASSERT_EQ(field.levelSquares.size(), 1u);
  ASSERT_TRUE(field.levelSquares[0].has_value());
  SquareBlocks expected;
  expected.blocks = {SquareTypeLayer(SquareTypes::BigBlock, true, {2, 3}, true, {2, 1})};
  expected.block = SquareTypes::SolidBlock;
  expected.blockLayer = 2;
  expected.obstacle = SquareTypes::WireBlock;
  expected.obstacleLayer = 3;
  expected.position = {5, 6};
  expected.direction = {1.0f, 0.0f};
  expected.enterSquare = true;
  expected.isEnterTeleport = true;
  expected.teleportCoordinatesLinked = {4, 0};
  expected.teleportCoordinatesLinkedBack = {0, 4};
  // These fractions are exact in binary floating point, so comparing them with == is reliable.
  expected.guiRect = {1.5f, 2.0f, 3.0f, 4.25f};
  // A negative colour is kept as a plain number, whereas an enum value out of range falls back to
  // its default.
  expected.item.Color = -1;
  expected.item.ItemType = ItemsTypes::INGREDIENT;
  expected.item.EnableMarmaladeTargets = true;
  expected.item.TargetMarmaladePositions = std::vector<Vector2Int>{{1, 2}};
  expected.item.order = 8;
  EXPECT_EQ(*field.levelSquares[0], expected);
}

// One square's JSON and the edits it should cause. An empty function means that nothing in the
// text may take effect.
struct SquareCase {
  const char* name;
  const char* json;
  std::function<void(SquareBlocks&)> expect;  // applied to a default square
};

void ExpectSquaresRead(const std::vector<SquareCase>& cases) {
  for (const SquareCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a default square and comparing the whole also catches a value that lands in
    // the wrong member.
    SquareBlocks expected;
    c.expect(expected);
    const std::optional<SquareBlocks> square = ReadSquare(c.json);
    // ASSERT returns from this function, so a square that reads as an empty slot also ends the
    // cases after it.
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(*square, expected);
  }
}

// Wrong types, out-of-range numbers, unknown and wrongly cased keys leave the default alone.
TEST(LevelDataRead, SquareKeysWithWrongTypesKeepDefaults) {
  // Integers must be written as integers: 4.0 is refused although it is whole. The 32-bit cases
  // would show a silent wrap, as 4294967298 is 2^32 + 2 and would come out as 2 instead of the
  // default 1. 1e300 fits a double but not a float, so it counts as out of range too.
  const std::vector<SquareCase> cases = {
      {"block as text", R"({"block":"4"})", [](SquareBlocks&) {}},
      {"block as float", R"({"block":4.0})", [](SquareBlocks&) {}},
      {"block as bool", R"({"block":true})", [](SquareBlocks&) {}},
      {"blockLayer beyond 32 bits", R"({"blockLayer":4294967298})", [](SquareBlocks&) {}},
      {"blockLayer below 32 bits", R"({"blockLayer":-2147483649})", [](SquareBlocks&) {}},
      {"direction as text", R"({"direction":"down"})", [](SquareBlocks&) {}},
      {"direction as array", R"({"direction":[1,0]})", [](SquareBlocks&) {}},
      {"direction x as text", R"({"direction":{"x":"1"}})", [](SquareBlocks&) {}},
      {"direction x beyond float", R"({"direction":{"x":1e300}})", [](SquareBlocks&) {}},
      {"direction y only", R"({"direction":{"y":1}})",
       [](SquareBlocks& s) {
         // The members of a vector fall back one by one: x is absent and keeps its default 0,
         // while y is taken.
         s.direction = {0.0f, 1.0f};
       }},
      {"direction with integers", R"({"direction":{"x":1,"y":0}})",
       [](SquareBlocks& s) {
         // Whole numbers are accepted where a float is expected, though not the other way round.
         s.direction = {1.0f, 0.0f};
       }},
      {"teleport with a float", R"({"teleportCoordinatesLinked":{"x":1.5,"y":2}})",
       [](SquareBlocks& s) {
         // Only the x of 1.5 is dropped, so the result mixes the default -1 with the 2 that was
         // read.
         s.teleportCoordinatesLinked = {-1, 2};
       }},
      {"enterSquare as number", R"({"enterSquare":1})", [](SquareBlocks&) {}},
      {"item as number", R"({"item":3})", [](SquareBlocks&) {}},
      {"item as null", R"({"item":null})", [](SquareBlocks&) {}},
      {"item colour as text", R"({"item":{"Color":"2"}})", [](SquareBlocks&) {}},
      {"marmalade targets with a bad element",
       R"({"item":{"TargetMarmaladePositions":[{"x":1},2]}})", [](SquareBlocks&) {}},
      {"marmalade targets empty", R"({"item":{"TargetMarmaladePositions":[]}})",
       [](SquareBlocks& s) { s.item.TargetMarmaladePositions = std::vector<Vector2Int>{}; }},
      {"blocks as object", R"({"blocks":{"squareType":4}})", [](SquareBlocks&) {}},
      {"blocks with a null entry", R"({"blocks":[{"squareType":4},null]})", [](SquareBlocks&) {}},
      {"layer flag as number", R"({"blocks":[{"squareType":4,"rotate":1}]})",
       [](SquareBlocks& s) {
         // A bad flag costs just that flag and the layer stays. A null entry in the list, as in
         // the case before, costs the whole list.
         s.blocks = {SquareTypeLayer(SquareTypes::SolidBlock, false, {}, false, {})};
       }},
      {"guiRect as text", R"({"guiRect":"r"})", [](SquareBlocks&) {}},
      {"wrong case", R"({"Block":4,"EnterSquare":true,"item":{"color":2}})", [](SquareBlocks&) {}},
      {"unknown keys", R"({"hashCode":12,"colour":3,"extra":{"deep":[1,2]}})",
       [](SquareBlocks&) {}},
      {"keys one letter off",
       R"({"bloc":4,"blocks2":[],"obstacleLayers":2,"item":{"Colo":2,"Colors":1}})",
       [](SquareBlocks&) {}},
      {"known keys among unknown ones",
       R"({"aaa":1,"block":4,"zzz":{"x":1},"item":{"a":0,"order":3}})",
       [](SquareBlocks& s) {
         // Known keys are picked out wherever they stand among unknown ones, in the square and in
         // its nested item alike.
         s.block = SquareTypes::SolidBlock;
         s.item.order = 3;
       }},
  };
  ExpectSquaresRead(cases);
}

// A key given twice counts once, with its last value; a last value of the wrong type leaves
// the default, whatever came before it. Plain squares beside them read as usual.
TEST(LevelDataRead, RepeatedKeysTakeTheirLastValue) {
  // A repeated object is replaced and not merged: with "item" given twice, the Color of the first
  // is gone and only the order of the second remains. In the cases that end in a bad value, the
  // earlier good one must not come back.
  const std::vector<SquareCase> cases = {
      {"colour twice", R"({"item":{"Color":1,"Color":2}})",
       [](SquareBlocks& s) { s.item.Color = 2; }},
      {"colour then text", R"({"item":{"Color":1,"Color":"2"}})", [](SquareBlocks&) {}},
      {"item twice", R"({"item":{"Color":3},"item":{"order":4}})",
       [](SquareBlocks& s) { s.item.order = 4; }},
      {"entry then not", R"({"enterSquare":true,"enterSquare":false})", [](SquareBlocks&) {}},
      {"block then out of range", R"({"block":4,"block":99})", [](SquareBlocks&) {}},
      {"position x twice", R"({"position":{"x":1,"y":2,"x":5}})",
       [](SquareBlocks& s) {
         // Repeating x inside one object replaces x alone; the y between the two stays.
         s.position = {5, 2};
       }},
      {"direction twice", R"({"direction":{"x":0.5,"y":1},"direction":{"y":-1}})",
       [](SquareBlocks& s) {
         // The first direction is forgotten in full. Its x of 0.5 does not survive, and x returns
         // to 0 because the second object has none.
         s.direction = {0.0f, -1.0f};
       }},
      {"unknown key between", R"({"item":{"Color":2},"note":[1,{"a":2}],"enterSquare":true})",
       [](SquareBlocks& s) {
         s.item.Color = 2;
         s.enterSquare = true;
       }},
  };
  ExpectSquaresRead(cases);
  // Repeated keys above the squares: the last field list and the last size count.
  const BoardData board = ReadOrFail(
      R"({"levelData":{"limit":5,"fields":[{"maxRows":2}],"limit":7,)"
      R"("fields":[{"maxRows":3,"maxRows":4,"levelSquares":[{}],"levelSquares":[{},{}]}]}})");
  EXPECT_EQ(board.levelData.limit, 7);
  // The second field list replaces the first instead of extending it, so there is one field and
  // not two.
  ASSERT_EQ(board.levelData.fields.size(), 1u);
  EXPECT_EQ(board.levelData.fields[0].maxRows, 4);
  EXPECT_EQ(board.levelData.fields[0].levelSquares.size(), 2u);
}

// Like SquareCase, but the function inspects the level that was read instead of editing an
// expected one, so it tests only the members it names.
struct LevelCase {
  const char* name;
  const char* json;  // the levelData object
  std::function<void(const levelData&)> check;
};

TEST(LevelDataRead, LevelKeysWithWrongTypesKeepDefaults) {
  // 2147483647 is the largest 32-bit value and is taken; one more falls back to 1. For the lists,
  // one bad element rejects the whole list, so the valid {} before a null is lost as well. An
  // empty array is still a good value and replaces the default.
  const std::vector<LevelCase> cases = {
      {"Name as number", R"({"Name":5})", [](const levelData& l) { EXPECT_EQ(l.Name, "Level 1"); }},
      {"levelNum as text", R"({"levelNum":"3"})",
       [](const levelData& l) { EXPECT_EQ(l.levelNum, 1); }},
      {"levelNum as fraction", R"({"levelNum":2.5})",
       [](const levelData& l) { EXPECT_EQ(l.levelNum, 1); }},
      {"levelNum at the 32-bit edge", R"({"levelNum":2147483647})",
       [](const levelData& l) { EXPECT_EQ(l.levelNum, 2147483647); }},
      {"levelNum past the 32-bit edge", R"({"levelNum":2147483648})",
       [](const levelData& l) { EXPECT_EQ(l.levelNum, 1); }},
      {"fields as object", R"({"fields":{"maxRows":3}})",
       [](const levelData& l) { EXPECT_TRUE(l.fields.empty()); }},
      {"fields with a null entry", R"({"fields":[{},null]})",
       [](const levelData& l) { EXPECT_TRUE(l.fields.empty()); }},
      {"ingrCountTarget with text", R"({"ingrCountTarget":[1,"a"]})",
       [](const levelData& l) {
         // The valid 1 is not kept: the result is the default pair, not {1} or {1, 0}.
         EXPECT_EQ(l.ingrCountTarget, (std::vector<std::int32_t>{0, 0}));
       }},
      {"ingrCountTarget empty", R"({"ingrCountTarget":[]})",
       [](const levelData& l) { EXPECT_TRUE(l.ingrCountTarget.empty()); }},
      {"enableMarmalade as number", R"({"enableMarmalade":1})",
       [](const levelData& l) { EXPECT_FALSE(l.enableMarmalade); }},
      {"currentFieldIndex as null", R"({"currentFieldIndex":null})",
       [](const levelData& l) { EXPECT_EQ(l.currentFieldIndex, 0); }},
      {"wrong case", R"({"name":"x","LevelNum":4,"Fields":[{}]})",
       [](const levelData& l) {
         // Keys are matched by exact case, so all three of these count as unknown.
         EXPECT_EQ(l.Name, "Level 1");
         EXPECT_EQ(l.levelNum, 1);
         EXPECT_TRUE(l.fields.empty());
       }},
      {"field with wrong types", R"({"fields":[{"maxRows":"9","layers":false,"bombTimer":[]}]})",
       [](const levelData& l) {
         // The field itself survives with its bad members at their defaults. ASSERT leaves only
         // this function, so the other cases still run.
         ASSERT_EQ(l.fields.size(), 1u);
         EXPECT_EQ(l.fields[0].maxRows, 0);
         EXPECT_EQ(l.fields[0].layers, 2);
         EXPECT_EQ(l.fields[0].bombTimer, 15);
       }},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary board lives until the end of this statement, so the reference given to the
    // check stays valid during the call.
    c.check(ReadOrFail(std::string(R"({"levelData":)") + c.json + "}").levelData);
  }
  // A levelData that is not an object leaves the whole level at its defaults.
  for (const char* json : {R"({"levelData":[]})", R"({"levelData":null})", R"({"levelData":1})"}) {
    const levelData level = ReadOrFail(json).levelData;
    EXPECT_EQ(level.Name, "Level 1") << json;
    EXPECT_EQ(level.limit, 36) << json;
  }
}

// The board refuses empty slots and short arrays, so both must survive reading as such.
TEST(LevelDataRead, EmptyAndMissingSquareSlotsAreDetectable) {
  struct Case {
    const char* levelSquares;
    std::vector<bool> present;
  };
  // Unlike the lists of fields and blocks, this one keeps its length: an unusable entry becomes an
  // empty slot in its place, so later squares do not shift. An empty array gives no slots, which
  // differs from the 81 of a missing one.
  const std::vector<Case> cases = {
      {"[{},null,{}]", {true, false, true}},
      {"[]", {}},
      {"[{},3,\"x\",[],true]", {true, false, false, false, false}},
      {"[null]", {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelSquares);
    // The size stays 1 x 3 while the arrays hold from zero to five entries. Reading does not pad
    // or cut them to fit.
    const BoardData board = ReadOrFail(std::string(R"({"levelData":{"fields":[{"maxRows":1,)") +
                                       R"("maxCols":3,"levelSquares":)" + c.levelSquares + "}]}}");
    const FieldData& field = board.levelData.GetField();
    std::vector<bool> present;
    for (const std::optional<SquareBlocks>& slot : field.levelSquares) {
      present.push_back(slot.has_value());
    }
    EXPECT_EQ(present, c.present);
  }
  // Not an array at all: the default 81 empty slots stay.
  const BoardData board = ReadOrFail(R"({"levelData":{"fields":[{"levelSquares":null}]}})");
  EXPECT_EQ(board.levelData.GetField().levelSquares.size(), 81u);
}

TEST(LevelDataField, CurrentFieldIndexPicksTheField) {
  BoardData board = ReadOrFail(
      R"({"levelData":{"currentFieldIndex":1,"fields":[{"maxRows":5,"maxCols":6},
          {"maxRows":7,"maxCols":8}]}})");
  levelData& level = board.levelData;
  // Comparing addresses shows that GetField returns the stored field and not a copy, so edits
  // through it reach the level.
  EXPECT_EQ(&level.GetField(), &level.fields[1]);
  EXPECT_EQ(level.maxRows(), 7);
  EXPECT_EQ(level.maxCols(), 8);
  level.SetMaxRows(3);
  level.SetMaxCols(4);
  EXPECT_EQ(level.fields[1].maxRows, 3);
  EXPECT_EQ(level.fields[1].maxCols, 4);
  // The setters write to the current field alone; field 0 keeps its size.
  EXPECT_EQ(level.fields[0].maxRows, 5);
  EXPECT_EQ(level.fields[0].maxCols, 6);
}

TEST(LevelDataField, IndexOutsideFieldsThrowsOutOfRange) {
  struct Case {
    std::size_t fieldCount;
    std::int32_t index;
  };
  // An index equal to the field count is already outside, so a level without fields throws even
  // for index 0. The negative and extreme values must not slip through a conversion to an unsigned
  // index.
  const std::vector<Case> cases = {
      {0, 0},
      {2, 2},
      {2, -1},
      {1, std::numeric_limits<std::int32_t>::max()},
      {1, std::numeric_limits<std::int32_t>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fieldCount << " fields, index " << c.index);
    levelData level;
    level.fields.resize(c.fieldCount);
    level.currentFieldIndex = c.index;
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand to check that it
    // names the bad index.
    try {
      level.GetField();
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(c.index)), std::string::npos)
          << error.what();
    }
    EXPECT_THROW(level.maxRows(), std::out_of_range);
    EXPECT_THROW(level.SetMaxCols(1), std::out_of_range);
    // Reaches the const overload of GetField, which has to make the same check.
    const levelData& constLevel = level;
    EXPECT_THROW(constLevel.GetField(), std::out_of_range);
  }
}

// Checked while compiling: the enums must stay as wide as the 32-bit integers used for their
// values.
static_assert(sizeof(SquareTypes) == 4 && sizeof(ItemsTypes) == 4 && sizeof(LIMIT) == 4 &&
              sizeof(FindSeparating) == 4);
static_assert(static_cast<std::int32_t>(FindSeparating::NONE) == 0 &&
              static_cast<std::int32_t>(FindSeparating::HORIZONTAL) == 1 &&
              static_cast<std::int32_t>(FindSeparating::VERTICAL) == 2);

TEST(LevelDataEnums, SquareTypesReadByValueAndOutsideValuesKeepDefault) {
  // Valid values run from 0 to 9. The neighbours 10 and -1, and a number too large for 32 bits,
  // all leave block at EmptySquare.
  const std::vector<std::pair<std::string, SquareTypes>> cases = {
      {"0", SquareTypes::NONE},
      {"1", SquareTypes::EmptySquare},
      {"2", SquareTypes::SugarSquare},
      {"3", SquareTypes::WireBlock},
      {"4", SquareTypes::SolidBlock},
      {"5", SquareTypes::ThrivingBlock},
      {"6", SquareTypes::JellyBlock},
      {"7", SquareTypes::SpiralBlock},
      {"8", SquareTypes::UndestrBlock},
      {"9", SquareTypes::BigBlock},
      {"10", SquareTypes::EmptySquare},
      {"-1", SquareTypes::EmptySquare},
      {"99999999999", SquareTypes::EmptySquare},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    const std::optional<SquareBlocks> square = ReadSquare(R"({"block":)" + value + "}");
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(square->block, expected);
  }
  // Obstacle and layer types follow the same rule with their own default, NONE.
  EXPECT_EQ(ReadSquare(R"({"obstacle":9})")->obstacle, SquareTypes::BigBlock);
  EXPECT_EQ(ReadSquare(R"({"obstacle":10})")->obstacle, SquareTypes::NONE);
  // An unknown type does not remove the layer: one entry remains, with type NONE. If it were
  // missing, at(0) would throw instead of reading past the end.
  EXPECT_EQ(ReadSquare(R"({"blocks":[{"squareType":12}]})")->blocks.at(0).squareType,
            SquareTypes::NONE);
}

TEST(LevelDataEnums, ItemsTypesAndLimitReadByValue) {
  // The last valid value is 8; the next one up, 9, and a negative one give NONE.
  const std::vector<std::pair<std::string, ItemsTypes>> items = {
      {"0", ItemsTypes::NONE},
      {"1", ItemsTypes::MULTICOLOR},
      {"2", ItemsTypes::MARMALADE},
      {"3", ItemsTypes::PACKAGE},
      {"4", ItemsTypes::VERTICAL_STRIPED},
      {"5", ItemsTypes::HORIZONTAL_STRIPED},
      {"6", ItemsTypes::INGREDIENT},
      {"7", ItemsTypes::SPIRAL},
      {"8", ItemsTypes::TimeBomb},
      {"9", ItemsTypes::NONE},
      {"-3", ItemsTypes::NONE},
  };
  for (const auto& [value, expected] : items) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ReadSquare(R"({"item":{"ItemType":)" + value + "}}")->item.ItemType, expected);
  }
  // Only 0 and 1 are valid here, so 2 already falls back to MOVES.
  const std::vector<std::pair<std::string, LIMIT>> limits = {
      {"0", LIMIT::MOVES}, {"1", LIMIT::TIME}, {"2", LIMIT::MOVES}, {"-1", LIMIT::MOVES}};
  for (const auto& [value, expected] : limits) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ReadOrFail(R"({"levelData":{"limitType":)" + value + "}}").levelData.limitType,
              expected);
  }
}

TEST(LevelDataEnums, SquareTypeNamesAreTheEnumeratorNames) {
  const std::vector<std::pair<SquareTypes, std::string>> cases = {
      {SquareTypes::NONE, "NONE"},
      {SquareTypes::EmptySquare, "EmptySquare"},
      {SquareTypes::SugarSquare, "SugarSquare"},
      {SquareTypes::WireBlock, "WireBlock"},
      {SquareTypes::SolidBlock, "SolidBlock"},
      {SquareTypes::ThrivingBlock, "ThrivingBlock"},
      {SquareTypes::JellyBlock, "JellyBlock"},
      {SquareTypes::SpiralBlock, "SpiralBlock"},
      {SquareTypes::UndestrBlock, "UndestrBlock"},
      {SquareTypes::BigBlock, "BigBlock"},
      {static_cast<SquareTypes>(10), ""},
      {static_cast<SquareTypes>(-1), ""},
  };
  // A value without an enumerator gives an empty name, so callers can tell it from NONE, which has
  // a name.
  for (const auto& [type, name] : cases) {
    EXPECT_EQ(SquareTypeName(type), name);
  }
}

// A field with one filled and one empty slot. The filled square has both a layer list and a target
// list, the nested parts that a shallow copy could share. GoogleTest builds a new fixture for each
// test, so edits do not carry over.
class LevelDataCopy : public testing::Test {
 protected:
  LevelDataCopy() {
    SquareBlocks square;
    square.blocks = {SquareTypeLayer(SquareTypes::SolidBlock, false, {1, 1}, false, {1, 1})};
    square.item.TargetMarmaladePositions = std::vector<Vector2Int>{{2, 2}};
    field.maxRows = 1;
    field.maxCols = 2;
    field.levelSquares = {square, std::nullopt};
  }
  FieldData field;
};

TEST_F(LevelDataCopy, FieldCopyIsIndependentAndHasItsOwnHash) {
  FieldData copy = field.DeepCopy();
  // The hash code goes with the object and not its contents: the copy gets another code although
  // its squares compare equal.
  EXPECT_NE(copy.hashCode(), field.hashCode());
  ASSERT_EQ(copy.levelSquares.size(), 2u);
  EXPECT_FALSE(copy.levelSquares[1].has_value());
  ASSERT_TRUE(copy.levelSquares[0].has_value());
  EXPECT_EQ(*copy.levelSquares[0], *field.levelSquares[0]);

  // Taken before the edits, so the later comparison does not depend on the field that might have
  // been changed.
  const SquareBlocks original = *field.levelSquares[0];
  copy.maxRows = 9;
  // The edits go through the nested parts in turn: a layer in place, the layer list, the target
  // list and the empty slot. Each would reach the source field if that part were shared.
  copy.levelSquares[0]->blocks[0].squareType = SquareTypes::WireBlock;
  copy.levelSquares[0]->blocks.push_back({});
  copy.levelSquares[0]->item.TargetMarmaladePositions->push_back({3, 3});
  copy.levelSquares[1] = SquareBlocks{};
  EXPECT_EQ(field.maxRows, 1);
  EXPECT_EQ(*field.levelSquares[0], original);
  EXPECT_FALSE(field.levelSquares[1].has_value());
}

TEST_F(LevelDataCopy, SquareAndItemCopiesAreIndependent) {
  // A reference into the fixture, so a change leaking back from the copy would be seen through it.
  const SquareBlocks& square = *field.levelSquares[0];
  SquareBlocks squareCopy = square.DeepCopy();
  EXPECT_EQ(squareCopy, square);
  squareCopy.blocks.clear();
  squareCopy.item.Color = 3;
  EXPECT_EQ(square.blocks.size(), 1u);
  EXPECT_EQ(square.item.Color, 0);

  ItemForEditor itemCopy = square.item.DeepCopy();
  EXPECT_EQ(itemCopy, square.item);
  // Changes an element inside the optional list, which an independent list in the copy must keep
  // to itself.
  itemCopy.TargetMarmaladePositions->at(0).x = 7;
  EXPECT_EQ(square.item.TargetMarmaladePositions->at(0).x, 2);
}

// Builds a zero-layer field of one row from square descriptions.
FieldData UnlayeredField(std::vector<std::optional<SquareBlocks>> squares) {
  FieldData field;
  // Zero is the value that lets ConvertToLayered act; the default of 2 would turn it into a no-op.
  field.layers = 0;
  field.maxRows = 1;
  // The size has to be taken before the squares are moved into the field two statements on.
  field.maxCols = static_cast<std::int32_t>(squares.size());
  field.levelSquares = std::move(squares);
  return field;
}

// Leaves the layer list empty, so a conversion has to build the stack from these four values.
SquareBlocks Square(SquareTypes block, std::int32_t blockLayer, SquareTypes obstacle,
                    std::int32_t obstacleLayer) {
  SquareBlocks square;
  square.block = block;
  square.blockLayer = blockLayer;
  square.obstacle = obstacle;
  square.obstacleLayer = obstacleLayer;
  return square;
}

TEST(LevelDataConvert, StacksBlockThenObstacleOnAPlainLayer) {
  using enum SquareTypes;
  struct Case {
    const char* name;
    SquareBlocks square;
    std::vector<SquareTypes> layers;
  };
  // A square that is not a hole starts with one EmptySquare layer, then gets its block blockLayer
  // times and its obstacle obstacleLayer times: the first case gives 1 + 2 + 1 = 4 layers. A plain
  // block adds nothing beyond the base, and counts of zero or less add nothing either. A hole gets
  // no base and its obstacle is ignored as well.
  const std::vector<Case> cases = {
      {"two solid and a wire",
       Square(SolidBlock, 2, WireBlock, 1),
       {EmptySquare, SolidBlock, SolidBlock, WireBlock}},
      {"plain square", Square(EmptySquare, 1, NONE, 1), {EmptySquare}},
      {"obstacle on a plain block",
       Square(EmptySquare, 1, SolidBlock, 2),
       {EmptySquare, SolidBlock, SolidBlock}},
      {"zero block layers", Square(JellyBlock, 0, SugarSquare, 1), {EmptySquare, SugarSquare}},
      {"negative obstacle layers",
       Square(SugarSquare, 3, WireBlock, -2),
       {EmptySquare, SugarSquare, SugarSquare, SugarSquare}},
      {"hole", Square(NONE, 2, SolidBlock, 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldData field = UnlayeredField({c.square});
    field.ConvertToLayered();
    EXPECT_EQ(LayerTypes(*field.levelSquares[0]), c.layers);
    // With a single square the field's layer count is the height of its stack: 4 in the first case
    // and 0 for the hole.
    EXPECT_EQ(field.layers, static_cast<std::int32_t>(c.layers.size()));
  }
}

TEST(LevelDataConvert, KeepsExistingStacksAndCountsTheTallest) {
  SquareBlocks layered;
  // The square already has a stack, so its SolidBlock type set below must not add to it or rebuild
  // it.
  layered.blocks.assign(5, SquareTypeLayer(SquareTypes::SugarSquare, false, {}, false, {}));
  layered.block = SquareTypes::SolidBlock;
  FieldData field = UnlayeredField(
      {Square(SquareTypes::SolidBlock, 1, SquareTypes::NONE, 1), layered, std::nullopt});
  field.ConvertToLayered();
  // One base layer and one solid block.
  EXPECT_EQ(field.levelSquares[0]->blocks.size(), 2u);
  EXPECT_EQ(*field.levelSquares[1], layered);
  EXPECT_FALSE(field.levelSquares[2].has_value());
  // The tallest stack decides: the heights are 2 and 5, and the empty slot adds nothing.
  EXPECT_EQ(field.layers, 5);
}

TEST(LevelDataConvert, DoesNothingUnlessLayersIsZero) {
  // A negative count is not treated as zero; it also leaves the field untouched.
  for (std::int32_t layers : {1, 2, -1}) {
    SCOPED_TRACE(layers);
    FieldData field = UnlayeredField({Square(SquareTypes::SolidBlock, 2, SquareTypes::NONE, 1)});
    field.layers = layers;
    field.ConvertToLayered();
    EXPECT_TRUE(field.levelSquares[0]->blocks.empty());
    EXPECT_EQ(field.layers, layers);
  }
}

TEST(LevelDataConvert, NoSquaresGivesZeroLayers) {
  FieldData field =
      UnlayeredField({std::nullopt, Square(SquareTypes::NONE, 1, SquareTypes::NONE, 1)});
  field.ConvertToLayered();
  // Neither an empty slot nor a hole has layers, so the count ends at the same 0 it started from.
  EXPECT_EQ(field.layers, 0);
}

TEST(LevelDataConvert, AddLayersAppendsOnlyRealLayersAndPositiveCounts) {
  using enum SquareTypes;
  struct Case {
    SquareTypes type;
    std::int32_t count;
    std::size_t added;
  };
  // NONE and EmptySquare are skipped whatever the count, so the plain base layer cannot come from
  // this call. For the other types the count decides, and zero or less adds nothing.
  const std::vector<Case> cases = {
      {NONE, 3, 0},         {EmptySquare, 3, 0}, {SugarSquare, 0, 0},
      {SugarSquare, -1, 0}, {SugarSquare, 2, 2}, {BigBlock, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " x " << c.count);
    SquareBlocks square;
    square.position = {4, 2};
    // The existing layer shows that new ones go on top of what is there and do not replace it.
    square.blocks = {SquareTypeLayer(JellyBlock, false, {}, false, {})};
    FieldData::AddLayers(square, c.type, c.count);
    ASSERT_EQ(square.blocks.size(), 1 + c.added);
    EXPECT_EQ(square.blocks[0].squareType, JellyBlock);
    for (std::size_t i = 1; i < square.blocks.size(); ++i) {
      // A layer of the square's own, not part of a larger block.
      EXPECT_EQ(square.blocks[i], SquareTypeLayer(c.type, false, {4, 2}, false, {1, 1}));
    }
  }
}

// Stacking a layer count straight from a broken level would exhaust memory.
TEST(LevelDataConvert, HugeLayerCountIsRefused) {
  SquareBlocks square;
  // The count is refused before anything is appended, as the empty list below shows, so the caller
  // is not left with a partly built stack.
  EXPECT_THROW(FieldData::AddLayers(square, SquareTypes::SolidBlock, 2147483647),
               std::length_error);
  EXPECT_TRUE(square.blocks.empty());
  FieldData field =
      UnlayeredField({Square(SquareTypes::SolidBlock, 1000000, SquareTypes::NONE, 1)});
  // The conversion does not catch the error, so a level with such a count fails as a whole and its
  // caller has to handle the exception.
  EXPECT_THROW(field.ConvertToLayered(), std::length_error);
}

TEST(LevelDataBadInput, NonObjectsGiveNothing) {
  // Three kinds of refusal: valid JSON that is not an object, broken or cut-off text, including an
  // extra brace after a complete object, and strings that are not valid UTF-8. The byte c3 opens a
  // two-byte character, but a quote follows it.
  const std::vector<std::string> texts = {
      "",
      "   ",
      "nul",
      "null",
      "[]",
      "5",
      "\"{}\"",
      "{",
      "{\"a\":}",
      "{}}",
      "{\"levelData\":",
      "\"\xff\"",
      "{\"Name\":\"\xc3\"}",
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(ReadBoardData(text).has_value()) << text;
  }
}

// A refused level reaches the table info's failure report with this reason, so it must
// say where the text went wrong or what it is instead of an object.
TEST(LevelDataBadInput, RefusedLevelsNameTheirReason) {
  // Lines and columns count from 1, and text that stops too early is reported one past its end:
  // {"levelData": has 13 characters, so the error is at column 14. 1e999 is too large even for a
  // double and fails the parse itself, while the 1e300 used earlier parses and only loses its own
  // member.
  const std::pair<std::string, std::string> cases[] = {
      {"", "parse error at line 1, column 1: syntax error while parsing value - unexpected end"},
      {"not a level", "line 1, column 2: syntax error while parsing value - invalid literal"},
      {"{\"levelData\":", "line 1, column 14"},
      {R"({"levelData":{"fields":[{"maxRows":3,}]}})", "line 1, column 38"},
      {"{\"levelData\":{\n  \"fields\":[\n    {\"maxRows\":3]}}", "line 3, column 17"},
      {"{\"Name\":\"\xc3\"}", "ill-formed UTF-8 byte"},
      {R"({"levelData":{"limit":1e999}})", "number overflow parsing '1e999'"},
      {"[]", "top level: expected an object, found array"},
      {"null", "top level: expected an object, found null"},
      {"5", "top level: expected an object, found number"},
      {R"("{}")", "top level: expected an object, found string"},
  };
  for (const auto& [text, reason] : cases) {
    const engine::Result<BoardData> board = ReadBoardData(text);
    ASSERT_FALSE(board.has_value()) << text;
    // Looks for a part of the reason, so a case can leave out the parser's wording where only the
    // position matters.
    EXPECT_NE(board.error().reason.find(reason), std::string::npos)
        << text << " -> " << board.error().reason;
  }
}

TEST(LevelDataBadInput, DeepNestingDoesNotCrash) {
  // Deep enough that one stack frame per level could exhaust an ordinary stack. Parsing, reading
  // and destroying the document must all cope without recursing that far.
  constexpr std::size_t kDepth = 100000;
  const std::string open(kDepth, '[');
  const std::string close(kDepth, ']');
  EXPECT_FALSE(ReadBoardData(open).has_value());
  // Balanced brackets parse well, so this one is refused only because the top level is an array.
  EXPECT_FALSE(ReadBoardData(open + close).has_value());
  EXPECT_FALSE(ReadBoardData("{\"levelData\":" + open).has_value());

  // Parsed in full, then ignored or read as an empty slot, then destroyed.
  const engine::Result<BoardData> unknown = ReadBoardData("{\"x\":" + open + close + "}");
  ASSERT_TRUE(unknown.has_value());
  EXPECT_EQ(unknown->levelData.Name, "Level 1");
  const engine::Result<BoardData> inSquares =
      ReadBoardData(R"({"levelData":{"fields":[{"levelSquares":[)" + open + close + "]}]}}");
  ASSERT_TRUE(inSquares.has_value());
  // The whole nest counts as a single entry of the wrong type, giving one empty slot.
  ASSERT_EQ(inSquares->levelData.GetField().levelSquares.size(), 1u);
  EXPECT_FALSE(inSquares->levelData.GetField().levelSquares[0].has_value());

  std::string objects;
  // Repeats the test with objects, each holding the next under "item". That key belongs to a
  // square and not to the top level, so the nest is ignored and the board still reads.
  for (std::size_t i = 0; i < kDepth; ++i) {
    objects += "{\"item\":";
  }
  objects += "{}" + std::string(kDepth, '}');
  EXPECT_TRUE(ReadBoardData(objects).has_value());
}

}  // namespace
}  // namespace duomatch
