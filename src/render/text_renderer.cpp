/*
 * Turns a UTF-8 label into font runs with measured widths, and those into pixels. Layout decodes
 * the text and cuts it at newlines, WrapLine breaks each part into lines through MeasureLine and
 * SplitRuns, and the line height is settled once all runs are known. Draw calls Layout, then
 * composites each run onto one transparent picture. The shaping script is a setting on the font
 * itself, so it is set again before each measuring or rendering; both must use the same one,
 * because Draw advances by the measured widths.
 */
#include "render/text_renderer.h"

#include <algorithm>
#include <cstring>

#include "render/sdl_handles.h"

namespace duomatch::render {

namespace {

// Blanks and zero-width characters have no shape of their own, so a font without them does not
// count as a missing glyph.
bool IsIgnorable(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x200B || c == 0x200C || c == 0x200D;
}

// Lays a straight-alpha RGBA32 surface over the picture at (x, y).
void CompositeOver(Pixmap& dst, SDL_Surface* src, int x, int y) {
  SDL_LockSurface(src);
  const auto* bytes = static_cast<const std::uint8_t*>(src->pixels);
  for (int sy = 0; sy < src->h; ++sy) {
    const int dy = y + sy;
    // Pixels outside the picture are dropped; an outline surface can start at a negative position
    // or overhang an edge.
    if (dy < 0 || dy >= dst.height)
      continue;
    // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes.
    const std::uint8_t* row = bytes + static_cast<std::size_t>(sy) * src->pitch;
    for (int sx = 0; sx < src->w; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= dst.width)
        continue;
      const std::uint8_t* s = row + static_cast<std::size_t>(sx) * 4;
      const float sa = s[3] / 255.0f;
      if (sa <= 0)
        continue;
      Rgba8& d = dst.at(dx, dy);
      const float da = d.a / 255.0f;
      // Straight alpha needs the colours weighted and then divided by the new alpha. Half over
      // half gives a = 0.75 and wd = 0.25, so the source counts for two thirds; over an empty
      // pixel its colour passes unchanged. The division in mix works because sa, and so a, is
      // above 0 here.
      const float a = sa + da * (1 - sa);
      const float wd = da * (1 - sa);
      const auto mix = [&](std::uint8_t sc, std::uint8_t dc) {
        return static_cast<std::uint8_t>(std::clamp((sc * sa + dc * wd) / a + 0.5f, 0.0f, 255.0f));
      };
      d = {mix(s[0], d.r), mix(s[1], d.g), mix(s[2], d.b),
           static_cast<std::uint8_t>(std::clamp(a * 255 + 0.5f, 0.0f, 255.0f))};
    }
  }
  SDL_UnlockSurface(src);
}

// Converts to RGBA32 because CompositeOver reads the bytes as r, g, b, a in memory order. The
// colour's own alpha is ignored and text is rendered opaque. Null when either SDL step fails.
SurfacePtr RenderRun(TTF_Font* font, const TextRun& run, Rgba8 color) {
  SetShapingScript(font, run.devanagari);
  SurfacePtr raw(TTF_RenderUTF8_Blended(font, run.utf8.c_str(), {color.r, color.g, color.b, 255}));
  if (!raw)
    return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

}  // namespace

// Both settings are attempted even if the first fails, as SDL_ttf reports each with 0 for success.
bool SetShapingScript(TTF_Font* font, bool devanagari) {
  const bool script = TTF_SetFontScriptName(font, devanagari ? "Deva" : "Latn") == 0;
  const bool direction = TTF_SetFontDirection(font, TTF_DIRECTION_LTR) == 0;
  return script && direction;
}

bool IsDevanagari(char32_t c) {
  return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) ||
         (c >= 0x1CD0 && c <= 0x1CFF) || (c >= 0x11B00 && c <= 0x11B5F);
}

// A bad sequence costs one byte, not its announced length, so a good character right after it
// survives: E2 41 gives U+FFFD and then "A".
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    // The lead byte tells how many bytes follow and holds the top bits. For C3 A9, extra is 1 and
    // c starts as 3; the next byte makes it (3 << 6) | 0x29 = 0xE9.
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      c = b & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // False when the text ends inside the sequence, which also keeps the loop below from reading
    // past the end.
    bool ok = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cb & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the number of extra bytes: C0 80 decodes to 0, below the 0x80 a two-byte
    // form must reach, and is rejected.
    if (!ok || c < kMin[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The reverse of DecodeUtf8; expects valid code points, as that function yields, and does not
// check them.
std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC, for example, becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Measures the run as a whole, because shaping can join or reorder characters and their separate
// widths would not add up. A font that cannot be had, empty text and a failed measurement all give
// 0.
int TextRenderer::RunWidth(int font, int pixelSize, std::string_view utf8, bool devanagari) {
  TTF_Font* f = fonts_.Get(font, pixelSize);
  if (f == nullptr || utf8.empty())
    return 0;
  SetShapingScript(f, devanagari);
  int w = 0;
  int h = 0;
  // SDL_ttf wants a terminated string, which a view does not promise.
  const std::string text(utf8);
  return TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0 ? w : 0;
}

// Adds to `missing` rather than setting it, so one counter can gather a whole label.
std::vector<TextRun> TextRenderer::SplitRuns(std::u32string_view line, const TextStyle& style,
                                             int& missing) {
  const std::vector<int>& chain = fonts_.Chain(style.font);
  std::vector<std::pair<int, std::u32string>> pieces;
  int current = -1;
  for (char32_t c : line) {
    if (c < 0x20)
      continue;
    // Spaces, digits and punctuation stay in the run they are in when its font has them.
    int font = current >= 0 && fonts_.Provides(current, c) ? current : -1;
    // The first font in the chain that has the character wins; the search is skipped when the
    // current run's font was kept.
    for (std::size_t i = 0; font < 0 && i < chain.size(); ++i) {
      if (fonts_.Provides(chain[i], c))
        font = chain[i];
    }
    // A character no font has stays in the current run, so it does not split it; at the start of a
    // line it goes to the style's own font.
    if (font < 0) {
      if (!IsIgnorable(c))
        ++missing;
      font = current >= 0 ? current : style.font;
    }
    if (pieces.empty() || pieces.back().first != font)
      pieces.emplace_back(font, std::u32string());
    pieces.back().second.push_back(c);
    current = font;
  }
  std::vector<TextRun> runs;
  runs.reserve(pieces.size());
  for (auto& [font, chars] : pieces) {
    // Without the fix-up marker, a run of only digits in a Devanagari font is still shaped as
    // Latin.
    const bool devanagariLetters = std::any_of(chars.begin(), chars.end(), IsDevanagari);
    TextRun run{
        .font = font,
        .utf8 = EncodeUtf8(chars),
        .devanagari = fonts_.IsDevanagari(font) && (style.devanagariFixup || devanagariLetters),
        .width = 0};
    // Measured only now, since the width depends on the script chosen above.
    run.width = RunWidth(font, style.pixelSize, run.utf8, run.devanagari);
    runs.push_back(std::move(run));
  }
  return runs;
}

TextLine TextRenderer::MeasureLine(std::u32string_view line, const TextStyle& style, int& missing) {
  TextLine out;
  out.runs = SplitRuns(line, style, missing);
  for (const TextRun& run : out.runs)
    out.width += run.width;
  return out;
}

// Appends at least one line even for empty text, so blank lines keep their height. The range
// start..end is what the current line has accepted, and next is the end of the word on trial: if
// "aa bb" fits and "aa bb cc" does not, the lines are "aa bb" and "cc".
void TextRenderer::WrapLine(std::u32string_view line, const TextStyle& style, TextLayout& out) {
  const auto trimmed = [](std::u32string_view s) {
    while (!s.empty() && s.back() == U' ')
      s.remove_suffix(1);
    return s;
  };
  if (style.wrapWidth <= 0) {
    out.lines.push_back(MeasureLine(line, style, out.missingGlyphs));
    return;
  }
  // Words keep the spaces after them; a line is filled greedily, a word wider than the
  // line stands alone and overflows.
  std::size_t start = 0;
  std::size_t end = 0;
  // Takes the missing counts of trial measurements, which see the same characters repeatedly; only
  // finished lines count towards the layout.
  int scratch = 0;
  while (end < line.size()) {
    std::size_t next = line.find(U' ', end);
    next = next == std::u32string_view::npos ? line.size() : next + 1;
    const std::u32string_view candidate = trimmed(line.substr(start, next - start));
    // The end > start test accepts a line's first word at any width; without it an empty line
    // would come before a word that is too wide.
    if (end > start && MeasureLine(candidate, style, scratch).width > style.wrapWidth) {
      out.lines.push_back(
          MeasureLine(trimmed(line.substr(start, end - start)), style, out.missingGlyphs));
      start = end;
    }
    end = next;
  }
  out.lines.push_back(MeasureLine(trimmed(line.substr(start)), style, out.missingGlyphs));
}

// An unusable font gives an empty layout, which Draw turns into no picture.
TextLayout TextRenderer::Layout(std::string_view text, const TextStyle& style) {
  TextLayout out;
  if (!fonts_.Usable(style.font))
    return out;
  const std::u32string chars = DecodeUtf8(text);
  std::u32string_view rest = chars;
  while (true) {
    const std::size_t cut = rest.find(U'\n');
    // Without a further newline, cut is npos and substr takes all that is left. Text ending in a
    // newline gets a final empty line.
    WrapLine(rest.substr(0, cut), style, out);
    if (cut == std::u32string_view::npos)
      break;
    rest.remove_prefix(cut + 1);
  }
  // One line height for the label: the tallest of the fonts it uses.
  std::vector<int> used = {style.font};
  for (const TextLine& line : out.lines) {
    for (const TextRun& run : line.runs)
      used.push_back(run.font);
  }
  for (int f : used) {
    if (TTF_Font* font = fonts_.Get(f, style.pixelSize)) {
      out.lineSkip = std::max(out.lineSkip, TTF_FontLineSkip(font));
      out.ascent = std::max(out.ascent, TTF_FontAscent(font));
    }
  }
  for (TextLine& line : out.lines) {
    // The outline is added after wrapping, so a wrapped line can exceed wrapWidth by 2 * outline.
    // Lines of no width stay at 0.
    line.width += line.width > 0 ? 2 * style.outline : 0;
    out.width = std::max(out.width, line.width);
  }
  out.height = out.lineSkip * static_cast<int>(out.lines.size()) + 2 * style.outline;
  return out;
}

std::optional<Pixmap> TextRenderer::Draw(std::string_view text, const TextStyle& style,
                                         TextLayout* layoutOut) {
  TextLayout layout = Layout(text, style);
  if (layoutOut != nullptr)
    *layoutOut = layout;
  if (layout.width <= 0 || layout.height <= 0)
    return std::nullopt;
  Pixmap out(layout.width, layout.height);
  // Every outline first, so that no outline covers a neighbouring run's letters.
  for (int pass = style.outline > 0 ? 0 : 1; pass < 2; ++pass) {
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      const TextLine& line = layout.lines[i];
      // The line's width already includes the outline on both sides, so x begins one outline in: a
      // 120-pixel line centred in 200 with outline 2 starts at 42.
      int x = style.outline;
      if (style.align == TextAlign::Center)
        x += (layout.width - line.width) / 2;
      else if (style.align == TextAlign::Right)
        x += layout.width - line.width;
      const int top = style.outline + static_cast<int>(i) * layout.lineSkip;
      for (const TextRun& run : line.runs) {
        TTF_Font* fill = fonts_.Get(run.font, style.pixelSize);
        if (fill == nullptr || run.width == 0)
          continue;
        // Puts all runs on one baseline: with a tallest ascent of 40, a font with ascent 30 moves
        // down by 10.
        const int y = top + layout.ascent - TTF_FontAscent(fill);
        if (pass == 1) {
          if (SurfacePtr s = RenderRun(fill, run, style.fill))
            CompositeOver(out, s.get(), x, y);
        } else {
          // The plain run is rendered in the outline pass only for its size, which the centring
          // below needs.
          SurfacePtr f = RenderRun(fill, run, style.fill);
          TTF_Font* ring = fonts_.Get(run.font, style.pixelSize, style.outline);
          SurfacePtr s = ring != nullptr ? RenderRun(ring, run, style.outlineColor) : nullptr;
          // The outlined glyphs are larger; centre them on the plain ones.
          if (s && f)
            CompositeOver(out, s.get(), x - (s->w - f->w) / 2, y - (s->h - f->h) / 2);
        }
        // Both passes advance by the same width, so letters land on their outlines.
        x += run.width;
      }
    }
  }
  return out;
}

}  // namespace duomatch::render
