#pragma once
// The fonts that labels name (the "fonts" resource), opened at the pixel sizes drawn.
//
// A label's font name resolves to a font of the list; "default" and "" mean the first
// one. A name that is not in the list draws with the first font, warned of once; a font
// whose file cannot be opened is skipped, warned of once. Characters a font lacks are
// taken from its fallback chain and then from every other font in list order, so a Hindi
// text in a Latin label still finds the Devanagari font. Needs TTF_Init (TtfLibrary).
// Main thread only.

#include <SDL_ttf.h>

#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "i18n/font_assets.h"
#include "render/sdl_handles.h"

namespace duomatch::render {

class FontLibrary {
 public:
  static constexpr std::size_t kCapacity = 48;  // open font handles kept

  explicit FontLibrary(std::vector<FontAsset> assets);

  std::size_t size() const { return assets_.size(); }
  const FontAsset& asset(int index) const { return assets_.at(static_cast<std::size_t>(index)); }
  // The font's index for a label's font name; -1 when no font at all is usable.
  int Resolve(std::string_view name);
  // Fonts to look in for a character the font lacks, the font itself first.
  const std::vector<int>& Chain(int index);
  bool Usable(int index);
  bool Provides(int index, char32_t c);
  // The font has Devanagari letters.
  bool IsDevanagari(int index) { return Provides(index, U'\u0915'); }
  // The font at this pixel size and outline thickness; nullptr when unusable.
  TTF_Font* Get(int index, int pixelSize, int outline = 0);

 private:
  std::vector<FontAsset> assets_;
  std::vector<int> usable_;  // -1 unknown, 0 no, 1 yes
  std::map<int, std::vector<int>> chains_;
  std::map<std::tuple<int, int, int>, FontPtr> open_;
  std::vector<std::tuple<int, int, int>> openOrder_;  // oldest first
};

}  // namespace duomatch::render
