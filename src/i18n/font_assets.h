#pragma once
// The font of each language, read from the "fonts" resource (assets/fonts.json). Labels
// carry a font's name; the renderer resolves the name to its file and fallback.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duomatch {

struct FontAsset {
  std::string name{};
  std::string path{};
  // Name of the font that draws what this one lacks (Latin letters in Hindi texts); ""
  // for none.
  std::string fallback{};
  bool operator==(const FontAsset&) const = default;
};

// One font per language, indexed by language key (0 English, 1 Hindi). None when the
// text is not JSON or lacks a usable "languages" list. The list ends before the first
// language whose font is not described, so no later language takes its key.
std::optional<std::vector<FontAsset>> ReadFontAssets(std::string_view text);

// The fonts of the "fonts" resource; empty, with one warning, when it is missing or
// unreadable.
std::vector<FontAsset> LoadFontAssets();

}  // namespace duomatch
