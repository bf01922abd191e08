#pragma once
// Fixtures of the localisation tests: a temporary assets folder, and a freshly registered
// translator that is replaced by one on the real assets when the test ends.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "i18n/font_assets.h"
#include "i18n/language_translator.h"
#include "support/scoped_ports.h"

namespace duomatch::testing {

// A fresh folder that is the assets root while alive; removed afterwards.
class ScopedTempAssets {
 public:
  ScopedTempAssets();
  ~ScopedTempAssets();
  ScopedTempAssets(const ScopedTempAssets&) = delete;
  ScopedTempAssets& operator=(const ScopedTempAssets&) = delete;
  // Writes <root>/<name>.json.
  void Write(std::string_view name, std::string_view text) const;

 private:
  std::string root_;
};

// Two fonts that are easy to tell apart: index 0 English, 1 Hindi.
std::vector<FontAsset> TestFonts();

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Registers a new translator (with TestFonts) that loads its table from the current
  // assets root.
  LanguageTranslator& CreateTranslator();

  ScopedLogCapture log_;
};

// True when `text` is UTF-8 with at least one Devanagari letter and no letter of another
// script (spaces, digits and ASCII punctuation may appear).
bool IsDevanagariText(std::string_view text);

}  // namespace duomatch::testing
