/*
 * Looks up texts and fonts through a LanguageTranslator that runs on a small table, on damaged
 * ones and on the shipped one. Its languageKey steers both lookups: 0 takes the "en" text and the
 * first font, 1 the "hi" text and the second, and other keys read Hindi but find no font. Creating
 * a translator already reads the table, so a test that needs its own table must write it first.
 * The captured log shows whether an unusable table was reported.
 */
#include "i18n/language_translator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "i18n/translator_fixture.h"

namespace duomatch {
namespace {

using testing::ScopedTempAssets;
using testing::TranslatorTest;

// The start of the warning about an unusable table. Counting by this prefix keeps the tests
// independent of the reason that may follow it.
constexpr std::string_view kWarning = "Translation table \"Language\"";

// Each entry has a different shape. "Number" is half usable: its "en" is not a string and gives no
// answer, while its "hi" still does, so one bad language does not spoil the other.
constexpr std::string_view kSmallTable = R"({
  "Hello": {"en": "Hello", "hi": "नमस्ते"},
  "Only English": {"en": "Only English"},
  "Number": {"en": 5, "hi": "पाँच"},
  "Null": null,
  "Empty text": "",
  "Empty object": {},
  "Plain text": "Hello",
  "List": ["Hello", "नमस्ते"]
})";

struct LookupCase {
  const char* key;
  int languageKey;
  std::optional<std::string> expected;
};

class TranslateTest : public TranslatorTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(TranslateTest, AnswersTheEntryInTheLanguageOrNone) {
  // The temporary folder must be the assets root before the translator is created, or the shipped
  // table would be loaded instead.
  const ScopedTempAssets assets;
  assets.Write("Language", kSmallTable);
  LanguageTranslator& translator = CreateTranslator();
  translator.languageKey = GetParam().languageKey;
  EXPECT_EQ(translator.TranslateToCurrentLanguage(GetParam().key), GetParam().expected);
  // Odd entries are not a fault of the table as a whole, so a lookup that finds nothing stays
  // silent.
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Warning, kWarning), 0);
}

// Lookups are case-sensitive ("hello" finds nothing) and do not fall back to the other language:
// "Only English" has no answer under key 1.
INSTANTIATE_TEST_SUITE_P(
    Entries, TranslateTest,
    ::testing::Values(
        LookupCase{"Hello", 0, "Hello"}, LookupCase{"Hello", 1, "नमस्ते"},
        // Any key other than 0 reads Hindi.
        LookupCase{"Hello", 7, "नमस्ते"}, LookupCase{"hello", 0, std::nullopt},
        LookupCase{"Missing", 0, std::nullopt}, LookupCase{"Missing", 1, std::nullopt},
        LookupCase{"Only English", 0, "Only English"}, LookupCase{"Only English", 1, std::nullopt},
        LookupCase{"Number", 0, std::nullopt}, LookupCase{"Number", 1, "पाँच"},
        LookupCase{"Null", 1, std::nullopt}, LookupCase{"Empty text", 1, std::nullopt},
        LookupCase{"Empty object", 0, std::nullopt}, LookupCase{"Plain text", 0, std::nullopt},
        LookupCase{"List", 1, std::nullopt}));

// An absent parameter means that no file is written at all; otherwise the string is the whole
// content of the table file.
class UnusableTableTest : public TranslatorTest,
                          public ::testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(UnusableTableTest, AnswersNoneForEveryKeyWithOneWarning) {
  const ScopedTempAssets assets;
  if (GetParam())
    assets.Write("Language", *GetParam());
  LanguageTranslator& translator = CreateTranslator();
  for (int key : {0, 1}) {
    translator.languageKey = key;
    for (const char* text : {"Game Start", "Your turn", "Hello", ""})
      EXPECT_EQ(translator.TranslateToCurrentLanguage(text), std::nullopt) << text;
  }
  // Two languages with four texts make eight lookups, yet the warning count stays at one: a failed
  // load must not be reported again by each lookup.
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Warning, kWarning), 1);
}

INSTANTIATE_TEST_SUITE_P(MissingOrCorrupt, UnusableTableTest,
                         ::testing::Values(std::nullopt, std::string(""),
                                           std::string(R"({"Game Start": {"en": "Game)"),
                                           std::string(R"([{"Game Start": {"en": "x"}}])"),
                                           std::string("\"Game Start\""),
                                           std::string("\xff\xfe{\x01\x80"),
                                           std::string(R"({"a": 1} trailing)")));

TEST_F(TranslatorTest, StartsInHindiBeforeTheHostChoosesALanguage) {
  LanguageTranslator& translator = CreateTranslator();
  EXPECT_EQ(translator.languageKey.load(), 1);
  EXPECT_FALSE(translator.isEnglish());
  EXPECT_EQ(translator.TranslateToCurrentLanguage("Game Start"), "खेल शुरू");
  // Index 1 is the Hindi font, so text and font agree from the start.
  EXPECT_EQ(translator.GetTMP_FontAsset(), testing::TestFonts()[1]);
}

TEST_F(TranslatorTest, ANewTranslatorReplacesTheRegisteredOne) {
  LanguageTranslator& first = CreateTranslator();
  ASSERT_EQ(&LanguageTranslator::Instance(), &first);
  // Moves the first translator away from the default, so that the 1 found in the second shows the
  // choice is not carried over.
  first.languageKey = 0;
  LanguageTranslator& second = CreateTranslator();
  EXPECT_EQ(&LanguageTranslator::Instance(), &second);
  EXPECT_EQ(second.languageKey.load(), 1);
  ASSERT_NE(second.json.Load(), nullptr);
  EXPECT_TRUE(second.json.Load()->contains("Game Start"));
  // The replaced one is emptied but still safe to reach through an old reference.
  EXPECT_EQ(first.json.Load(), nullptr);
  EXPECT_TRUE(first.fonts.empty());
  // Writing to the replaced translator must not reach the registered one, which still answers in
  // Hindi.
  first.languageKey = 1;
  EXPECT_EQ(second.TranslateToCurrentLanguage("Your turn"), "आपकी बारी");
}

TEST_F(TranslatorTest, LoadsTheTableOnFirstUseWhenNoneIsLoaded) {
  LanguageTranslator& translator = CreateTranslator();
  // Drops the table that creation loaded, so the lookup below has to load it again by itself.
  translator.json.Store(nullptr);
  translator.languageKey = 0;
  EXPECT_EQ(translator.TranslateToCurrentLanguage("Wrong Move"), "Wrong Move");
  EXPECT_NE(translator.json.Load(), nullptr);
}

// An absent expectedIndex means that the language has no font; otherwise it is a position in
// TestFonts().
struct FontCase {
  std::size_t fontCount;
  int languageKey;
  std::optional<std::size_t> expectedIndex;
};

class FontChoiceTest : public TranslatorTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontChoiceTest, PicksTheFontOfTheLanguageWhenThereIsOne) {
  LanguageTranslator& translator = CreateTranslator();
  // TestFonts() gives two fonts, so a count of 1 leaves the English one and 0 leaves none.
  translator.fonts.resize(GetParam().fontCount);
  translator.languageKey = GetParam().languageKey;
  const std::optional<FontAsset> font = translator.GetTMP_FontAsset();
  if (GetParam().expectedIndex)
    EXPECT_EQ(font, testing::TestFonts()[*GetParam().expectedIndex]);
  else
    EXPECT_EQ(font, std::nullopt);
  EXPECT_EQ(translator.isEnglish(), GetParam().languageKey == 0);
}

// The key is used as an index into the fonts and is checked at both ends: with two fonts, 2 and -1
// give none instead of reading outside the list. With one font, Hindi gets none rather than the
// English font.
INSTANTIATE_TEST_SUITE_P(Keys, FontChoiceTest,
                         ::testing::Values(FontCase{2, 0, 0}, FontCase{2, 1, 1},
                                           FontCase{2, 2, std::nullopt},
                                           FontCase{2, -1, std::nullopt},
                                           FontCase{1, 1, std::nullopt},
                                           FontCase{0, 0, std::nullopt}));

}  // namespace
}  // namespace duomatch
