/*
 * Checks how the JSON description of a square layer is parsed and whether the description shipped
 * for each square type makes sense. The asset tests turn a type's name into a file path, read the
 * text and hand it to the parser, while the parser tests pass literal text. The parser is
 * tolerant: absent or wrongly typed keys fall back to defaults, whereas text that is not an
 * object, or holds sizes or variant counts below 1, gives an empty optional. Because that
 * tolerance hides spelling mistakes, the assets are also read as raw JSON to see which keys are
 * present.
 */
#include "board/square_layer_description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/level_data.h"

namespace duomatch {
namespace {

// A file that cannot be opened records a failure with its path and yields an empty string. The
// caller's own assertion then stops its test, since empty text does not parse.
std::string ReadAsset(SquareTypes type) {
  const std::string path =
      std::string(DUOMATCH_ASSETS_DIR) + "/Blocks/" + std::string(SquareTypeName(type)) + ".json";
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Walks the enum by number, so its values must run without gaps from 0 to kSquareTypesCount - 1. A
// type added inside that range is tested at once and needs its own asset file.
std::vector<SquareTypes> AllSquareTypes() {
  std::vector<SquareTypes> types;
  for (std::int32_t value = 0; value < kSquareTypesCount; ++value) {
    types.push_back(static_cast<SquareTypes>(value));
  }
  return types;
}

TEST(SquareLayerAssets, EveryTypeHasACompleteSaneDescription) {
  for (SquareTypes type : AllSquareTypes()) {
    SCOPED_TRACE(SquareTypeName(type));
    const std::string text = ReadAsset(type);
    // A misspelt key would silently read as its default, so every key must be written out.
    const nlohmann::json raw = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(raw.is_object());
    for (const char* key : {"comment", "variants", "size", "canMoveIn", "canMoveOut",
                            "undestroyable", "cannotBeDestroy", "aboveItem"}) {
      EXPECT_TRUE(raw.contains(key)) << key;
    }
    // All eight expected keys were found above, so a size of 8 leaves no room for an extra or
    // misspelt one. A new key must be added to the list and to this number.
    EXPECT_EQ(raw.size(), 8u) << "unexpected key";
    const std::optional<SquareLayerDescription> description = ParseSquareLayerDescription(text);
    ASSERT_TRUE(description.has_value());
    EXPECT_GE(description->variants, 1);
    EXPECT_LE(description->variants, 3);
    EXPECT_GE(description->size.x, 1);
    EXPECT_GE(description->size.y, 1);
    EXPECT_FALSE(description->comment.empty());
    // An undestroyable layer must also block, or a piece could sit in it for ever.
    if (description->undestroyable) {
      EXPECT_FALSE(description->canMoveIn);
    }
  }
}

// What a level designer relies on for each layer type.
TEST(SquareLayerAssets, TypesBehaveAsDesignersExpect) {
  struct Expected {
    SquareTypes type;
    bool canMoveIn;
    bool canMoveOut;
    bool undestroyable;
    bool aboveItem;
    // A lower bound, so more pictures may be added to an asset; the other expected values must
    // match exactly.
    std::int32_t minVariants;
    Vector2Int size;
  };
  using enum SquareTypes;
  const std::vector<Expected> cases = {
      {EmptySquare, true, true, false, false, 1, {1, 1}},
      {SugarSquare, true, true, false, false, 2, {1, 1}},
      {WireBlock, true, false, false, true, 2, {1, 1}},
      {SolidBlock, false, false, false, false, 2, {1, 1}},
      {ThrivingBlock, false, false, false, false, 1, {1, 1}},
      {JellyBlock, true, true, false, false, 2, {1, 1}},
      {SpiralBlock, true, true, false, false, 1, {1, 1}},
      {UndestrBlock, false, false, true, false, 1, {1, 1}},
      {BigBlock, false, false, false, false, 1, {2, 2}},
  };
  // WireBlock is the one row where entering and leaving differ, and the one drawn above the piece.
  // BigBlock alone is larger than one square.
  for (const Expected& e : cases) {
    SCOPED_TRACE(SquareTypeName(e.type));
    const std::optional<SquareLayerDescription> d = ParseSquareLayerDescription(ReadAsset(e.type));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->canMoveIn, e.canMoveIn);
    EXPECT_EQ(d->canMoveOut, e.canMoveOut);
    EXPECT_EQ(d->undestroyable, e.undestroyable);
    EXPECT_EQ(d->aboveItem, e.aboveItem);
    EXPECT_GE(d->variants, e.minVariants);
    EXPECT_EQ(d->size, e.size);
  }
}

TEST(SquareLayerParse, AbsentKeysGiveAPlainSquare) {
  // An empty object is valid input and differs from empty text, which is rejected.
  const std::optional<SquareLayerDescription> d = ParseSquareLayerDescription("{}");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->variants, 1);
  EXPECT_EQ(d->size, (Vector2Int{1, 1}));
  EXPECT_TRUE(d->canMoveIn);
  EXPECT_TRUE(d->canMoveOut);
  EXPECT_FALSE(d->undestroyable);
  EXPECT_FALSE(d->cannotBeDestroy);
  EXPECT_FALSE(d->aboveItem);
  EXPECT_TRUE(d->comment.empty());
}

TEST(SquareLayerParse, KeysAreReadAndWrongTypesIgnored) {
  const std::optional<SquareLayerDescription> full = ParseSquareLayerDescription(
      R"({"variants":3,"size":{"x":2,"y":1},"canMoveIn":false,"canMoveOut":false,
          "undestroyable":true,"cannotBeDestroy":true,"aboveItem":true,"comment":"c","other":1})");
  ASSERT_TRUE(full.has_value());
  // The unknown key "other" is skipped without affecting the rest.
  EXPECT_EQ(*full, (SquareLayerDescription{.variants = 3,
                                           .size = {2, 1},
                                           .canMoveIn = false,
                                           .canMoveOut = false,
                                           .undestroyable = true,
                                           .cannotBeDestroy = true,
                                           .aboveItem = true,
                                           .comment = "c"}));

  const std::optional<SquareLayerDescription> wrong = ParseSquareLayerDescription(
      R"({"variants":"3","size":[2,2],"canMoveIn":0,"undestroyable":"yes","aboveItem":null,
          "comment":5,"CanMoveOut":false})");
  ASSERT_TRUE(wrong.has_value());
  // Each known key here has the wrong JSON type, for instance a string for variants and 0 for a
  // bool, and CanMoveOut misses the lower-case spelling. The text is still accepted, with every
  // field at its default.
  EXPECT_EQ(*wrong, SquareLayerDescription{});
}

TEST(SquareLayerParse, UnusableTextGivesNothing) {
  const std::vector<std::string> texts = {
      "",
      "[]",
      "null",
      "{",
      "\"variants\"",
      R"({"variants":0})",
      R"({"variants":-2})",
      R"({"size":{"x":0,"y":1}})",
      R"({"size":{"x":1,"y":-1}})",
      std::string(100000, '['),
  };
  for (const std::string& text : texts) {
    // A number of the right type but out of range rejects the whole text, unlike a wrong type. The
    // last text nests 100000 arrays and must also end in an empty result; cutting the message to
    // 40 characters keeps a failure readable.
    EXPECT_FALSE(ParseSquareLayerDescription(text).has_value()) << text.substr(0, 40);
  }
}

}  // namespace
}  // namespace duomatch
