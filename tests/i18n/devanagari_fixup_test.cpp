/*
 * Checks how ReadLanguageJson turns JSON text into a LanguageJson table. A complete entry fills
 * its fields, a damaged one falls back to defaults field by field, and text whose root is not a
 * JSON object gives no table.
 */
#include "i18n/devanagari_fixup.h"

#include <gtest/gtest.h>

namespace duomatch {
namespace {

TEST(LanguageJsonTest, ReadsEveryFieldOfAnEntry) {
  const auto table = ReadLanguageJson(R"({"Hindi": [{
      "Character": "ि", "Append": true, "AppendBefore": true, "AppendFirst": false,
      "AppendStart": true, "CharacterCombinations": ["कि", "खि"],
      "CharacterHexValue": "093F", "CharacterHexValue2": "0915"}]})");
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->Hindi.size(), 1u);
  EXPECT_EQ(table->Hindi[0], (CharacterAttributesHindi{.Character = "ि",
                                                       .Append = true,
                                                       .AppendBefore = true,
                                                       .AppendFirst = false,
                                                       .AppendStart = true,
                                                       .CharacterCombinations = {"कि", "खि"},
                                                       .CharacterHexValue = "093F",
                                                       .CharacterHexValue2 = "0915"}));
}

TEST(LanguageJsonTest, AbsentOrMistypedValuesKeepDefaults) {
  const auto table = ReadLanguageJson(R"({"Hindi": [
      {"Character": 5, "Append": "yes", "CharacterCombinations": ["कि", 3], "Extra": 1},
      "not an entry",
      {}]})");
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->Hindi.size(), 3u);
  // The number 5 and the string "yes" have the wrong type, so Character and Append stay at their
  // defaults, and the unknown Extra is ignored. Inside the list the mistyped 3 becomes an empty
  // string rather than being dropped, so later items would keep their positions.
  EXPECT_EQ(table->Hindi[0], (CharacterAttributesHindi{.CharacterCombinations = {"कि", ""}}));
  // An element that is not an object still takes its slot as a default entry, which is why the
  // size is 3.
  EXPECT_EQ(table->Hindi[1], CharacterAttributesHindi{});
  EXPECT_EQ(table->Hindi[2], CharacterAttributesHindi{});
}

TEST(LanguageJsonTest, OnlyAnObjectIsATable) {
  EXPECT_EQ(ReadLanguageJson(R"({"Hindi": "none"})"), LanguageJson{});
  EXPECT_EQ(ReadLanguageJson("[]"), std::nullopt);
  EXPECT_EQ(ReadLanguageJson("{\"Hindi\": ["), std::nullopt);
}

}  // namespace
}  // namespace duomatch
