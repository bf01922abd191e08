/*
 * Provides the temporary assets folder, the test fonts, the setup and teardown around a
 * translator, and the check for Devanagari text. The assets root and the registered translator are
 * global, so each change made here is undone in a destructor or in TearDown. IsDevanagariText
 * decodes UTF-8 itself, one code point at a time, and treats malformed bytes as a failure.
 */
#include "i18n/translator_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "engine/resources.h"
#include "support/match_fixture.h"

namespace duomatch::testing {

ScopedTempAssets::ScopedTempAssets() {
  std::string pattern = (std::filesystem::temp_directory_path() / "duomatch-i18n-XXXXXX").string();
  // mkdtemp replaces the six X's inside the buffer, so `pattern` holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary assets folder");
  root_ = pattern;
  engine::SetAssetsRoot(root_);
}

ScopedTempAssets::~ScopedTempAssets() {
  // The root is reset before the folder goes, so it does not point at a deleted folder. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  engine::SetAssetsRoot("");
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void ScopedTempAssets::Write(std::string_view name, std::string_view text) const {
  // Binary mode writes the bytes unchanged, which the corrupt tables need.
  std::ofstream out(std::filesystem::path(root_) / (std::string(name) + ".json"), std::ios::binary);
  out << text;
}

std::vector<FontAsset> TestFonts() {
  return {{.name = "Latin", .path = "/fonts/latin.ttf"},
          {.name = "Deva", .path = "/fonts/deva.ttf", .fallback = "Latin"}};
}

void TranslatorTest::SetUp() {
  ResetModuleStatics();
}

// The root must be reset first, because creating the translator reads the table from whatever root
// is current.
void TranslatorTest::TearDown() {
  engine::SetAssetsRoot("");
  LanguageTranslator::Create(LoadFontAssets());
  ResetModuleStatics();
}

LanguageTranslator& TranslatorTest::CreateTranslator() {
  return LanguageTranslator::Create(TestFonts());
}

namespace {

// The next code point of UTF-8 `text` at `pos`, advancing `pos`; none when malformed.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // The high bits of the lead byte give the length: 0xE0 >> 4 is 0xE, so three bytes. A stray
  // continuation byte such as 0xA4 matches no pattern and gives 0.
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  if (length == 0 || pos + length > text.size())
    return std::nullopt;
  // Keeps the payload bits of the lead byte: for three bytes 0x7F >> 3 is 0x0F. Each following
  // byte adds six bits, so E0 A4 95 becomes 0, then 0x24, then 0x915.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next >> 6) != 0x2)
      return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += length;
  return cp;
}

}  // namespace

bool IsDevanagariText(std::string_view text) {
  bool devanagari = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> cp = NextCodePoint(text, pos);
    if (!cp)
      return false;
    if (*cp >= 0x0900 && *cp <= 0x097F) {
      devanagari = true;
      continue;
    }
    // Setting bit 0x20 folds upper case to lower, so 'T' (0x54) is tested as 't' (0x74). Code
    // points from 0x80 up that lie outside the Devanagari block also fail here.
    const bool asciiNonLetter = *cp < 0x80 && !((*cp | 0x20) >= 'a' && (*cp | 0x20) <= 'z');
    if (!asciiNonLetter)
      return false;
  }
  // Text such as "15?" gets this far without a forbidden letter, but it has no Devanagari and so
  // fails.
  return devanagari;
}

}  // namespace duomatch::testing
