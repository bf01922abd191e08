/*
 * Checks text at two levels. The label tests put a text label into a scene, draw a frame and judge
 * it by its pixels and the renderer's frame counters. The engine tests skip the scene and ask the
 * font library and text renderer for widths, runs, lines and fallback order. Fonts are passed
 * around as indices that come from resolving a name, and a character its font lacks is looked for
 * along that font's fallback chain. The remaining tests cover UTF-8 conversion and font lists
 * built by hand, which name Noto files by absolute path.
 */
#include "render/text_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/log.h"
#include "i18n/devanagari_fixup.h"
#include "render/render_fixture.h"

namespace duomatch::render::testing {
namespace {

constexpr float kCentre = kScreen / 2.0f;

class LabelTest : public RenderTest {
 protected:
  // The first and last columns of the screen rectangle that hold ink; -1 when none.
  std::pair<int, int> InkColumns(float x0, float y0, float x1, float y1) {
    int first = -1;
    int last = -1;
    // Probes one-pixel-wide strips from left to right, with x1 excluded. The first hit fixes
    // `first`, and each later hit moves `last`, so gaps between letters do not matter.
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) {
      if (InkCount(static_cast<float>(x), y0, static_cast<float>(x) + 1, y1) > 0) {
        if (first < 0)
          first = x;
        last = x;
      }
    }
    return {first, last};
  }
};

TEST_F(LabelTest, LabelDrawsItsTextInItsColourInsideItsRectangle) {
  engine::TextLabel& label = AddLabel("Hello", {kCentre, kCentre}, {160, 60});
  label.fontSize = 30;
  label.color = {1, 1, 0, 1};
  label.alignment = engine::TextAlignment::Center;
  Draw();
  EXPECT_GT(InkCount(kCentre - 80, kCentre - 30, kCentre + 80, kCentre + 30), 60);
  // The label reaches 30 pixels above and below the centre; the empty zones begin 10 pixels
  // further out to leave some tolerance.
  EXPECT_EQ(InkCount(0, 0, kScreen, kCentre - 40), 0);
  EXPECT_EQ(InkCount(0, kCentre + 40, kScreen, kScreen), 0);
  // Somewhere the letters are solid in the label's colour.
  bool solid = false;
  // Edge pixels blend with the background and the exact letter positions depend on the font, so
  // one pixel within 0.05 of the colour is enough.
  for (float x = kCentre - 60; x < kCentre + 60 && !solid; x += 1)
    for (float y = kCentre - 20; y < kCentre + 20 && !solid; y += 1)
      solid = ColorNear(At(x, y), {1, 1, 0}, 0.05f);
  EXPECT_TRUE(solid);
  EXPECT_EQ(target_.renderer().lastFrame().labels, 1);
  EXPECT_EQ(target_.renderer().lastFrame().missingGlyphs, 0);
}

TEST_F(LabelTest, AlignmentPlacesTheText) {
  engine::TextLabel& label = AddLabel("Hi", {kCentre, kCentre}, {180, 60});
  label.fontSize = 30;
  label.alignment = engine::TextAlignment::Left;
  Draw();
  // The same label is redrawn for each alignment and the whole screen width is searched, so the
  // spans differ by alignment alone.
  const auto left = InkColumns(0, kCentre - 30, kScreen, kCentre + 30);
  label.alignment = engine::TextAlignment::Right;
  Draw();
  const auto right = InkColumns(0, kCentre - 30, kScreen, kCentre + 30);
  label.alignment = engine::TextAlignment::Center;
  Draw();
  const auto centre = InkColumns(0, kCentre - 30, kScreen, kCentre + 30);
  // Without this check a frame with no ink would give -1 and pass the next comparison.
  ASSERT_GE(left.first, 0);
  // The rectangle reaches 90 pixels to each side; the text must come within about 10 of the edge,
  // which leaves room for the blank space beside a glyph.
  EXPECT_LT(left.first, kCentre - 80);
  EXPECT_GT(right.second, kCentre + 80);
  EXPECT_NEAR((centre.first + centre.second) / 2.0f, kCentre, 4);
}

TEST_F(LabelTest, OutlineDrawsInTheOutlineColour) {
  engine::TextLabel& label = AddLabel("OOO", {kCentre, kCentre}, {180, 80});
  label.fontSize = 40;
  // The colour is set before the width, so the first draw shows that an outline colour alone draws
  // nothing.
  label.outlineColor = {1, 0, 0, 1};
  // Reads the frame drawn last, so Draw() has to come before each call.
  const auto redPixels = [this] {
    int red = 0;
    for (float x = 10; x < kScreen - 10; x += 1)
      for (float y = kCentre - 40; y < kCentre + 40; y += 1)
        red += IsReddish(At(x, y)) ? 1 : 0;
    return red;
  };
  Draw();
  EXPECT_EQ(redPixels(), 0);
  label.outlineWidth = 0.4f;
  Draw();
  EXPECT_GT(redPixels(), 30);
}

TEST_F(LabelTest, WrappingBreaksBetweenWords) {
  engine::TextLabel& label = AddLabel("one two three four", {kCentre, kCentre}, {90, 180});
  label.fontSize = 24;
  label.alignment = engine::TextAlignment::Center;
  // Counts pixel rows that hold ink anywhere across the screen, a measure that grows with the
  // number of text lines.
  const auto inkRows = [this] {
    int rows = 0;
    for (float y = 5; y < kScreen - 5; y += 1)
      rows += InkCount(0, y, kScreen, y + 1) > 0 ? 1 : 0;
    return rows;
  };
  label.wordWrapping = false;
  Draw();
  const int single = inkRows();
  label.wordWrapping = true;
  Draw();
  // No wrapped line can fill more rows than the unwrapped text, so more than twice as many rows
  // means at least three lines.
  EXPECT_GT(inkRows(), single * 2);
}

TEST_F(LabelTest, UnknownFontWarnsOnceAndDrawsWithTheDefault) {
  engine::TextLabel& label = AddLabel("Hello", {kCentre, kCentre}, {160, 60});
  label.font = "No Such Font";
  Draw();
  // The second frame would repeat the warning if it were given per draw.
  Draw();
  EXPECT_GT(InkCount(kCentre - 80, kCentre - 30, kCentre + 80, kCentre + 30), 30);
  EXPECT_EQ(log_.sink().Count(engine::LogLevel::Warning, "No Such Font"), 1);
}

TEST_F(LabelTest, HindiLabelIsShapedWithNoMissingGlyphs) {
  engine::TextLabel& label = AddLabel("आपकी बारी", {kCentre, kCentre}, {190, 70});
  label.font = "Noto Sans Devanagari";
  label.fontSize = 32;
  label.gameObject().AddComponent<DevanagariFixup>();
  Draw();
  EXPECT_GT(InkCount(kCentre - 95, kCentre - 35, kCentre + 95, kCentre + 35), 100);
  EXPECT_EQ(target_.renderer().lastFrame().missingGlyphs, 0);
  // The label names the Devanagari font itself, so nothing should have to come from another font.
  EXPECT_EQ(target_.renderer().lastFrame().fallbacks, 0);
}

// No font is set on this label, so the letters have to be found through the fallback chain of the
// default font.
TEST_F(LabelTest, HindiTextInALatinLabelFindsTheDevanagariFont) {
  engine::TextLabel& label = AddLabel("समय", {kCentre, kCentre}, {190, 70});
  label.fontSize = 32;
  Draw();
  EXPECT_GT(InkCount(kCentre - 95, kCentre - 35, kCentre + 95, kCentre + 35), 60);
  EXPECT_EQ(target_.renderer().lastFrame().missingGlyphs, 0);
}

// ---- The text engine itself ----

class TextEngineTest : public ::testing::Test {
 protected:
  TextEngineTest() : fonts_(LoadFontAssets()), text_(fonts_) {}

  int Font(const char* name) { return fonts_.Resolve(name); }

  // Declared before fonts_ so that it is built first and destroyed last: SDL_ttf has to be running
  // while fonts are opened and closed.
  TtfLibrary ttf_;
  FontLibrary fonts_;
  TextRenderer text_;
};

TEST_F(TextEngineTest, HarfBuzzIsThere) {
  ASSERT_TRUE(ttf_.ok());
  TTF_Font* font = fonts_.Get(Font("Noto Sans Devanagari"), 32);
  ASSERT_NE(font, nullptr);
  // SDL_ttf can select a script only when it is built with HarfBuzz, so a failure here explains
  // failures in the shaping tests below.
  EXPECT_TRUE(SetShapingScript(font, true));
}

TEST_F(TextEngineTest, ShapingJoinsAConjunct) {
  const int deva = Font("Noto Sans Devanagari");
  ASSERT_TRUE(fonts_.IsDevanagari(deva));
  TTF_Font* font = fonts_.Get(deva, 48);
  ASSERT_NE(font, nullptr);
  // Ka, virama, ssa: shaped, one conjunct glyph; one glyph after another, three.
  const std::u32string word = U"\u0915\u094D\u0937";
  // Sums the advances of the single code points, the width the word would have with no shaping.
  int unshaped = 0;
  for (char32_t c : word) {
    int minx, maxx, miny, maxy, advance;
    ASSERT_EQ(
        TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance), 0);
    unshaped += advance;
  }
  const int shaped = text_.RunWidth(deva, 48, EncodeUtf8(word), true);
  // A failed measurement of 0 would otherwise pass the comparison below.
  EXPECT_GT(shaped, 0);
  EXPECT_LT(shaped, unshaped);
}

TEST_F(TextEngineTest, RunsSplitByFontAndOnlyDevanagariRunsUseDeva) {
  TextStyle style{.font = Font("Noto Sans Devanagari"), .pixelSize = 30};
  const TextLayout layout = text_.Layout("Score 10 अंक", style);
  ASSERT_EQ(layout.lines.size(), 1u);
  const std::vector<TextRun>& runs = layout.lines[0].runs;
  // The Devanagari font has no Latin letters: "Score" comes from its fallback.
  ASSERT_GE(runs.size(), 2u);
  // Only the outer runs are checked, so it stays open which font supplies the digits and spaces
  // between them.
  EXPECT_EQ(runs.front().font, Font("Noto Sans"));
  EXPECT_FALSE(runs.front().devanagari);
  EXPECT_EQ(runs.back().font, style.font);
  EXPECT_TRUE(runs.back().devanagari);
  EXPECT_EQ(layout.missingGlyphs, 0);
  // With the fix-up marker every run of the Devanagari font is shaped as Devanagari.
  style.devanagariFixup = true;
  // Mixes Devanagari and Latin digits. The check in the loop works both ways: runs in the style's
  // font are marked, and runs in another font are not.
  const TextLayout marked = text_.Layout("१२ 34", style);
  ASSERT_EQ(marked.lines.size(), 1u);
  for (const TextRun& run : marked.lines[0].runs)
    EXPECT_EQ(run.devanagari, run.font == style.font);
}

TEST_F(TextEngineTest, CharactersNoFontHasAreCounted) {
  const TextLayout layout = text_.Layout("a\U0001F600b", {.font = Font("Noto Sans")});
  // Missing characters are counted by code point: the emoji takes four bytes in UTF-8 but counts
  // once.
  EXPECT_EQ(layout.missingGlyphs, 1);
}

TEST_F(TextEngineTest, LinesBreakAtNewlinesAndByWidth) {
  TextStyle style{.font = Font("Noto Sans"), .pixelSize = 20};
  EXPECT_EQ(text_.Layout("a\nb\nc", style).lines.size(), 3u);
  // Measured from the text itself, so exactly two of the four words fit on a line whatever the
  // font's metrics are.
  style.wrapWidth = text_.RunWidth(style.font, 20, "alpha beta", false);
  const TextLayout wrapped = text_.Layout("alpha beta alpha beta", style);
  ASSERT_EQ(wrapped.lines.size(), 2u);
  // Holds only if the space at the break is left out of the width, because "alpha beta" alone
  // already fills wrapWidth.
  EXPECT_LE(wrapped.lines[0].width, style.wrapWidth);
  // A word wider than the line stands alone.
  style.wrapWidth = 5;
  EXPECT_EQ(text_.Layout("alpha beta", style).lines.size(), 2u);
}

TEST_F(TextEngineTest, DrawsNothingForNoText) {
  EXPECT_FALSE(text_.Draw("", {.font = Font("Noto Sans")}).has_value());
  // Text made of just a newline has no glyphs, so even a font index of -1 must give an empty
  // result and not a failure.
  EXPECT_FALSE(text_.Draw("\n", {.font = -1}).has_value());
}

TEST(Utf8Test, DecodesAndEncodesAndReplacesBadBytes) {
  // Covers one, two and three byte forms. For E0 A4 95 the payload bits are 0, 0x24 and 0x15, and
  // 0x24 * 64 + 0x15 = 0x915.
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE0\xA4\x95"), (std::u32string{U'a', 0xE9, 0x915}));
  EXPECT_EQ(EncodeUtf8(DecodeUtf8("नमस्ते ₹ 😀")), "नमस्ते ₹ 😀");
  // Each rejected byte becomes one U+FFFD and decoding goes on at the next byte, so the bad
  // sequences below give as many replacements as they have bytes.
  EXPECT_EQ(DecodeUtf8("\xFF"), std::u32string(1, 0xFFFD));
  EXPECT_EQ(DecodeUtf8("\xE0\xA4"), std::u32string(2, 0xFFFD));      // cut short
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), std::u32string(2, 0xFFFD));      // overlong
  EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), std::u32string(3, 0xFFFD));  // surrogate
}

TEST(FontLibraryTest, MissingFontFileWarnsOnceAndIsSkipped) {
  duomatch::testing::ScopedLogCapture log;
  ResetWarnings();
  TtfLibrary ttf;
  FontLibrary fonts(
      {FontAsset{"Ghost", "/nonexistent/ghost.ttf", ""},
       FontAsset{"Noto Sans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", ""}});
  // The missing file keeps its place at index 0, so its name resolves to the usable font at index
  // 1.
  EXPECT_EQ(fonts.Resolve("Ghost"), 1);
  EXPECT_EQ(fonts.Resolve("Ghost"), 1);
  EXPECT_EQ(log.sink().Count(engine::LogLevel::Warning, "Ghost"), 1);
  // The chain leaves out index 0, whose file could not be loaded.
  EXPECT_EQ(fonts.Chain(1), std::vector<int>{1});
}

TEST(FontLibraryTest, FallbackChainFollowsNamesThenTheRest) {
  TtfLibrary ttf;
  const std::string dir = "/usr/share/fonts/truetype/noto/";
  FontLibrary fonts({FontAsset{"A", dir + "NotoSans-Regular.ttf", "C"},
                     FontAsset{"B", dir + "NotoSansDevanagari-Regular.ttf", ""},
                     FontAsset{"C", dir + "NotoSerifDevanagari-Regular.ttf", "A"}});
  // From A the chain goes to the fallback it names, C at index 2. C names A, which is already
  // listed, so the cycle ends there and the remaining B, index 1, is added last.
  EXPECT_EQ(fonts.Chain(0), (std::vector<int>{0, 2, 1}));
  // Both "default" and an empty name stand for the first font in the list.
  EXPECT_EQ(fonts.Resolve("default"), 0);
  EXPECT_EQ(fonts.Resolve(""), 0);
}

}  // namespace
}  // namespace duomatch::render::testing
