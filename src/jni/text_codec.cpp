/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Each direction decodes a code
 * point from its input, puts U+FFFD in place of what cannot be decoded, and encodes the result in
 * the other form. No state is kept between calls.
 */
#include "jni/text_codec.h"

#include <cstdint>

namespace duomatch::jni {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes one code point at `pos` and moves past it; an invalid sequence yields the
// replacement character and skips only its first byte, so that the next valid character
// is kept.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    // The smallest value that needs this many bytes. C0 80 decodes to 0, which is below 0x80, and
    // is refused as overlong.
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    // A continuation byte with no lead, or a byte from 0xF8 up, cannot start a character.
    ++pos;
    return kReplacement;
  }
  // Checked before the loop, so that a character cut off by the end of the text is not read past
  // it.
  if (pos + static_cast<std::size_t>(length) > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if (!IsContinuation(byte)) {
      ++pos;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms, encoded surrogates and values past U+10FFFF are not UTF-8.
  if (value < minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<std::size_t>(length);
  return value;
}

// Expects a value up to U+10FFFF that is not a surrogate. Utf16ToUtf8 ensures this by joining
// pairs and replacing lone halves first.
void AppendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: no byte yields more than one unit, and a four-byte character yields two.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t value = DecodeUtf8(utf8, pos);
    if (value < 0x10000) {
      out += static_cast<char16_t>(value);
    } else {
      // U+1F600 gives offset 0xF600, whose upper ten bits 0x3D make 0xD83D and lower ten bits
      // 0x200 make 0xDE00.
      const char32_t offset = value - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() + utf16.size() / 2);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (unit < 0xD800 || unit > 0xDFFF) {
      AppendUtf8(out, unit);
    } else if (unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
               utf16[i + 1] <= 0xDFFF) {
      const char32_t high = unit - 0xD800;
      const char32_t low = utf16[i + 1] - 0xDC00;
      AppendUtf8(out, 0x10000 + ((high << 10) | low));
      // The low surrogate is already used; without this step it would be read again as a lone one.
      ++i;
    } else {
      // A surrogate without its partner: Java strings may hold one, UTF-8 cannot.
      AppendUtf8(out, kReplacement);
    }
  }
  return out;
}

}  // namespace duomatch::jni
