#pragma once
// Lays out and draws label text with SDL_ttf, shaped by HarfBuzz.
//
// The text is cut into runs of one font each (see FontLibrary for how a character finds
// its font). A run in a Devanagari font is shaped with script "Deva" when it holds
// Devanagari letters or when the label carries the Devanagari fix-up marker, so that
// conjuncts, reordered vowel signs and reph come out right; other runs use "Latn".
// Lines break at "\n" and, with a wrap width, between words. Main thread only.

#include <SDL_ttf.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/font_library.h"
#include "render/pixmap.h"

namespace duomatch::render {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  int font = 0;  // index in the FontLibrary
  int pixelSize = 36;
  int outline = 0;  // pixels
  Rgba8 fill{255, 255, 255, 255};
  Rgba8 outlineColor{0, 0, 0, 255};
  bool devanagariFixup = false;
  int wrapWidth = 0;  // pixels; 0 keeps each line whole
  TextAlign align = TextAlign::Left;
};

struct TextRun {
  int font = 0;
  std::string utf8;
  bool devanagari = false;  // shaped with "Deva"
  int width = 0;
};

struct TextLine {
  std::vector<TextRun> runs;
  int width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  int width = 0;
  int height = 0;
  int lineSkip = 0;
  int ascent = 0;
  // Characters no font has (they would show as empty boxes).
  int missingGlyphs = 0;
};

// Sets the shaping script and left-to-right direction; false when SDL_ttf was built
// without HarfBuzz.
bool SetShapingScript(TTF_Font* font, bool devanagari);
bool IsDevanagari(char32_t c);
// Invalid bytes decode as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

class TextRenderer {
 public:
  explicit TextRenderer(FontLibrary& fonts) : fonts_(fonts) {}

  TextLayout Layout(std::string_view text, const TextStyle& style);
  // The text drawn on a transparent picture as large as its layout; nothing when there is
  // nothing to draw.
  std::optional<Pixmap> Draw(std::string_view text, const TextStyle& style,
                             TextLayout* layoutOut = nullptr);

  // The shaped width of one run.
  int RunWidth(int font, int pixelSize, std::string_view utf8, bool devanagari);

 private:
  std::vector<TextRun> SplitRuns(std::u32string_view line, const TextStyle& style, int& missing);
  TextLine MeasureLine(std::u32string_view line, const TextStyle& style, int& missing);
  void WrapLine(std::u32string_view line, const TextStyle& style, TextLayout& out);

  FontLibrary& fonts_;
};

}  // namespace duomatch::render
