// The shipped translation table and font configuration.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "i18n/font_assets.h"
#include "i18n/text_keys.h"
#include "i18n/translator_fixture.h"

namespace duomatch {
namespace {

using Json = nlohmann::json;

// A set merges the two lists, so a key that stands in both counts once.
std::set<std::string> ListedKeys() {
  std::set<std::string> keys;
  for (std::string_view key : text_keys::kCodeTexts)
    keys.emplace(key);
  for (std::string_view key : text_keys::kSceneLabels)
    keys.emplace(key);
  return keys;
}

// A missing asset gives a null value, and with exceptions off malformed text gives a discarded
// one. Neither is an object, so the is_object() assertion in the callers stops the test in both
// cases.
Json RealTable() {
  const std::optional<std::string> text = engine::LoadText("Language");
  if (!text)
    return Json();
  return Json::parse(*text, nullptr, /*allow_exceptions=*/false);
}

TEST(LanguageTableTest, EveryListedKeyHasEnglishAndDevanagariHindi) {
  const Json table = RealTable();
  ASSERT_TRUE(table.is_object());
  for (const std::string& key : ListedKeys()) {
    SCOPED_TRACE(key);
    const auto entry = table.find(key);
    // The assertions run from the outside in: the entry must exist before it is dereferenced, be
    // an object before contains() means anything, and hold strings before get<std::string>() is
    // called, which would throw on another type.
    ASSERT_NE(entry, table.end());
    ASSERT_TRUE(entry->is_object());
    ASSERT_TRUE(entry->contains("en") && entry->at("en").is_string());
    ASSERT_TRUE(entry->contains("hi") && entry->at("hi").is_string());
    EXPECT_FALSE(entry->at("en").get<std::string>().empty());
    const std::string hindi = entry->at("hi").get<std::string>();
    EXPECT_TRUE(testing::IsDevanagariText(hindi)) << hindi;
  }
}

// The reverse of the test above. Together they hold the table and text_keys.h to the same set of
// keys, so a key has to be added or removed in both places.
TEST(LanguageTableTest, HoldsOnlyListedKeys) {
  const Json table = RealTable();
  ASSERT_TRUE(table.is_object());
  const std::set<std::string> listed = ListedKeys();
  for (const auto& [key, value] : table.items())
    EXPECT_TRUE(listed.contains(key)) << key << " is missing from text_keys.h";
}

// Tests the helper that the table test relies on. Digits, spaces and ASCII punctuation may stand
// beside Devanagari, but a single Latin word spoils the text, and an empty text fails because it
// has no Devanagari at all.
TEST(LanguageTableTest, DevanagariCheckRejectsOtherScripts) {
  EXPECT_TRUE(testing::IsDevanagariText("15 सेकंड, बचा समय?"));
  EXPECT_FALSE(testing::IsDevanagariText("Time Left"));
  EXPECT_FALSE(testing::IsDevanagariText("बचा Time"));
  EXPECT_FALSE(testing::IsDevanagariText(""));
  EXPECT_FALSE(testing::IsDevanagariText("\xe0\xa4"));  // cut inside a character
}

TEST(FontAssetsTest, ShippedConfigNamesNotoFontsThatAreInstalled) {
  const std::vector<FontAsset> fonts = LoadFontAssets();
  // The size is asserted, not just expected, because the lines below index both elements.
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].name, "Noto Sans");
  EXPECT_EQ(fonts[1].name, "Noto Sans Devanagari");
  // The Devanagari font has no Latin letters ("15s" in the clock), so it falls back.
  EXPECT_EQ(fonts[1].fallback, "Noto Sans");
  for (const FontAsset& font : fonts)
    EXPECT_TRUE(std::filesystem::is_regular_file(font.path)) << font.path;
}

// An absent `names` means the configuration is rejected as a whole, while an empty list means it
// is accepted but yields no font.
struct FontConfigCase {
  const char* text;
  std::optional<std::vector<std::string>> names;
};

class ReadFontAssetsTest : public ::testing::TestWithParam<FontConfigCase> {};

TEST_P(ReadFontAssetsTest, ReadsTheFontOfEachLanguageInKeyOrder) {
  const auto fonts = ReadFontAssets(GetParam().text);
  // Both sides must agree on whether there is a result. After that, an absent result ends the
  // test, so neither optional is dereferenced when empty.
  ASSERT_EQ(fonts.has_value(), GetParam().names.has_value());
  if (!fonts)
    return;
  std::vector<std::string> names;
  for (const FontAsset& font : *fonts)
    names.push_back(font.name);
  EXPECT_EQ(names, *GetParam().names);
}

// This JSON object is left open on purpose: a test appends its "languages" member and the closing
// brace.
constexpr const char* kTwoFonts = R"({"fonts": [{"name": "A", "path": "/a.ttf"},
                                               {"name": "B", "path": "/b.ttf"}],)";

// The first case lists the fonts as A, B and the languages as B, A, and expects B, A: the order
// comes from "languages", and "fonts" merely describes. A language given as a plain string ends
// the list like an undescribed font, but a "languages" value that is missing or not an array
// rejects the configuration.
INSTANTIATE_TEST_SUITE_P(
    Configs, ReadFontAssetsTest,
    ::testing::Values(FontConfigCase{R"({"fonts": [{"name": "A"}, {"name": "B"}],
                         "languages": [{"font": "B"}, {"font": "A"}]})",
                                     std::vector<std::string>{"B", "A"}},
                      // An undescribed font ends the list, so Hindi never takes a later font's key.
                      FontConfigCase{R"({"fonts": [{"name": "A"}, {"name": "B"}],
                         "languages": [{"font": "A"}, {"font": "C"}, {"font": "B"}]})",
                                     std::vector<std::string>{"A"}},
                      FontConfigCase{R"({"fonts": [{"name": "A"}], "languages": ["A"]})",
                                     std::vector<std::string>{}},
                      FontConfigCase{R"({"fonts": [], "languages": {"en": "A"}})", std::nullopt},
                      FontConfigCase{R"({"languages": []})", std::nullopt},
                      FontConfigCase{R"(["A", "B"])", std::nullopt},
                      FontConfigCase{"{\"fonts\":", std::nullopt}));

// Font A is described but no language uses it, so it is left out. The fallback missing from B's
// description reads as an empty string.
TEST(ReadFontAssetsTest, KeepsPathAndFallback) {
  const auto fonts = ReadFontAssets(std::string(kTwoFonts) + R"("languages": [{"font": "B"}]})");
  ASSERT_TRUE(fonts.has_value());
  ASSERT_EQ(fonts->size(), 1u);
  EXPECT_EQ(fonts->front(), (FontAsset{.name = "B", .path = "/b.ttf", .fallback = ""}));
}

}  // namespace
}  // namespace duomatch
