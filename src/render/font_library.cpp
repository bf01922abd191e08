/*
 * Maps font names to indices in the asset list and opens handles for them on demand. Usable tries
 * a font's file once at the probe size and remembers the answer; Resolve, Chain and Get rely on it
 * to pass over fonts that do not open. Open handles are shared by index, pixel size and outline,
 * and open_ and openOrder_ must always hold the same keys.
 */
#include "render/font_library.h"

#include <algorithm>
#include <string>
#include <utility>

#include "render/warn_once.h"

namespace duomatch::render {

namespace {
// Coverage questions are answered by a small handle: which glyphs a face has does not
// depend on the size.
constexpr int kProbeSize = 16;
constexpr int kMaxPixelSize = 512;
}  // namespace

FontLibrary::FontLibrary(std::vector<FontAsset> assets)
    : assets_(std::move(assets)), usable_(assets_.size(), -1) {}

// The outcome of the first try is final: a file that failed is not tried again. A successful probe
// goes into the handle cache, where Provides finds it.
bool FontLibrary::Usable(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= assets_.size())
    return false;
  int& state = usable_[static_cast<std::size_t>(index)];
  if (state < 0) {
    FontPtr probe(TTF_OpenFont(assets_[static_cast<std::size_t>(index)].path.c_str(), kProbeSize));
    state = probe ? 1 : 0;
    if (!probe) {
      const FontAsset& a = assets_[static_cast<std::size_t>(index)];
      WarnOnce("font-file:" + a.path, "render: cannot open the font \"" + a.name + "\" at " +
                                          a.path + " (" + TTF_GetError() +
                                          "); its text is skipped");
    } else {
      open_.emplace(std::tuple{index, kProbeSize, 0}, std::move(probe));
      openOrder_.emplace_back(index, kProbeSize, 0);
    }
  }
  return state == 1;
}

// Where several fonts share a name the last one wins, as the loop runs to the end. A known font
// that does not open falls through to the first usable one.
int FontLibrary::Resolve(std::string_view name) {
  int found = -1;
  if (!name.empty() && name != "default") {
    for (std::size_t i = 0; i < assets_.size(); ++i) {
      if (assets_[i].name == name)
        found = static_cast<int>(i);
    }
    if (found < 0)
      WarnOnce("font-name:" + std::string(name),
               "render: unknown font \"" + std::string(name) + "\", drawn with the default font");
  }
  if (found >= 0 && Usable(found))
    return found;
  for (std::size_t i = 0; i < assets_.size(); ++i) {
    if (Usable(static_cast<int>(i)))
      return static_cast<int>(i);
  }
  return -1;
}

// With four usable fonts where font 0 names font 2 as fallback and font 2 names none, the chain of
// 0 is 0, 2, 1, 3. The returned reference stays valid, since map entries do not move and none is
// erased.
const std::vector<int>& FontLibrary::Chain(int index) {
  auto it = chains_.find(index);
  if (it != chains_.end())
    return it->second;
  std::vector<int> chain;
  const auto add = [&chain, this](int i) {
    if (i >= 0 && std::find(chain.begin(), chain.end(), i) == chain.end() && Usable(i))
      chain.push_back(i);
  };
  add(index);
  // Follow the fallback names; a cycle ends when it reaches a font already taken.
  for (int at = index; at >= 0 && static_cast<std::size_t>(at) < assets_.size();) {
    const std::string& next = assets_[static_cast<std::size_t>(at)].fallback;
    at = -1;
    for (std::size_t i = 0; i < assets_.size(); ++i) {
      if (!next.empty() && assets_[i].name == next &&
          std::find(chain.begin(), chain.end(), static_cast<int>(i)) == chain.end()) {
        at = static_cast<int>(i);
        add(at);
        break;
      }
    }
  }
  for (std::size_t i = 0; i < assets_.size(); ++i)
    add(static_cast<int>(i));
  return chains_.emplace(index, std::move(chain)).first->second;
}

bool FontLibrary::Provides(int index, char32_t c) {
  TTF_Font* probe = Get(index, kProbeSize);
  return probe != nullptr && TTF_GlyphIsProvided32(probe, static_cast<Uint32>(c)) != 0;
}

// The library keeps ownership, and a later call may close the handle to make room, so callers
// should not hold on to it.
TTF_Font* FontLibrary::Get(int index, int pixelSize, int outline) {
  if (!Usable(index))
    return nullptr;
  // Clamped before the key is built, so that requests for 600 and 900 share the one handle of size
  // 512.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  outline = std::clamp(outline, 0, pixelSize);
  const std::tuple key{index, pixelSize, outline};
  if (auto it = open_.find(key); it != open_.end())
    return it->second.get();
  // The victim is the handle opened longest ago, however recently it was used. If only handles of
  // the probe size are open, none is closed and the cache grows past kCapacity.
  if (open_.size() >= kCapacity) {
    // The probe handles stay: coverage is asked for every character.
    auto victim = std::find_if(openOrder_.begin(), openOrder_.end(),
                               [](const auto& k) { return std::get<1>(k) != kProbeSize; });
    if (victim != openOrder_.end()) {
      // Erased from open_ first, while victim still refers to the key.
      open_.erase(*victim);
      openOrder_.erase(victim);
    }
  }
  FontPtr font(TTF_OpenFont(assets_[static_cast<std::size_t>(index)].path.c_str(), pixelSize));
  if (!font)
    return nullptr;
  // The outline is a setting of the handle itself, which is why it is part of the key.
  if (outline > 0)
    TTF_SetFontOutline(font.get(), outline);
  TTF_Font* raw = font.get();
  open_.emplace(key, std::move(font));
  openOrder_.push_back(key);
  return raw;
}

}  // namespace duomatch::render
