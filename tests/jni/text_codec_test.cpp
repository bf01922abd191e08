/*
 * Checks text conversion between UTF-8 and UTF-16 in both directions, including malformed input,
 * which is replaced rather than refused.
 */
#include "jni/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace duomatch::jni {
namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;
};

// UTF-8 from the module to Java: valid text unchanged, each invalid sequence one U+FFFD,
// and the text after it kept.
TEST(TextCodec, Utf8ToUtf16) {
  // In these cases each rejected byte gives its own U+FFFD: E0 A4 cut off at the end gives two, an
  // encoded surrogate three. Decoding resumes at the next byte, so the "ab" after a lone E0
  // survives. Text with a NUL needs an explicit length, or the literal would end there.
  const Utf8Case cases[] = {
      {"ascii", "table-1", u"table-1"},
      {"empty", "", u""},
      {"hindi", "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80", u"हिंदी"},
      {"beyond the BMP", "\xF0\x9F\x8E\xB2", u"\U0001F3B2"},
      {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated at the end", "a\xE0\xA4", u"a\uFFFD\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bad lead byte", "\xFF!", u"\uFFFD!"},
      {"lead without continuation",
       "\xE0"
       "ab",
       u"\uFFFDab"},
  };
  for (const Utf8Case& c : cases)
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

struct Utf16Case {
  const char* name;
  std::u16string utf16;
  std::string utf8;
};

// Java text to the module: surrogate pairs become one 4-byte character, a surrogate
// without its partner becomes U+FFFD.
TEST(TextCodec, Utf16ToUtf8) {
  // Of two highs and a low, the first high is replaced and the second pairs up: D83C DFB2 is
  // U+1F3B2. The edge case takes the first and last code points of the two-byte and three-byte
  // forms.
  const Utf16Case cases[] = {
      {"ascii", u"uid", "uid"},
      {"hindi", u"हिंदी", "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80"},
      {"pair", u"\U0001F3B2", "\xF0\x9F\x8E\xB2"},
      {"NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"high alone at the end", u"a\xD800", "a\xEF\xBF\xBD"},
      {"high before a letter", u"\xD800z", "\xEF\xBF\xBDz"},
      {"low alone", u"\xDC00z", "\xEF\xBF\xBDz"},
      {"two highs then a low", u"\xD83C\xD83C\xDFB2", "\xEF\xBF\xBD\xF0\x9F\x8E\xB2"},
      {"two-byte and three-byte edges", u"\u0080\u07FF\u0800\uFFFF",
       "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  for (const Utf16Case& c : cases)
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
}

TEST(TextCodec, ValidTextRoundTrips) {
  // Mixes characters of one, three and four bytes with quotes and a backslash.
  const std::string text = "मेज़ १ — 🎲 \"q\" \\ end";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

}  // namespace
}  // namespace duomatch::jni
