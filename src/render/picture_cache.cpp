/*
 * Finds or makes the texture for a picture name and size. Get asks the PictureStore first and
 * otherwise paints the picture, at the exact size or at a ladder step; a new texture goes through
 * Upload and then Keep, which calls Evict before it stores the entry. The cache owns the textures,
 * so a returned pointer holds only until a later Get evicts or replaces its entry. The steady-size
 * test and the eviction order both compare with frame_, so NextFrame must be called once for each
 * frame.
 */
#include "render/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/picture_painter.h"
#include "render/picture_store.h"
#include "render/warn_once.h"

namespace duomatch::render {

int PictureCache::Bucket(float pixels) {
  // Written as a negation so that NaN lands here too.
  if (!(pixels > kMinSide))
    return kMinSide;
  if (pixels >= kMaxSide)
    return kMaxSide;
  // Steps of a quarter octave: at most 19 % larger than asked.
  const float steps = std::ceil(std::log2(pixels / kMinSide) * 4 - 1e-4f);
  // 100 pixels is 14.58 quarter octaves above 8, so step 15 is taken: 8 * 2^3.75 = 107.6, rounded
  // up to 108. The 1e-4 taken off above keeps a size such as 16, exactly four steps up, from being
  // pushed a step higher by rounding.
  return std::min(kMaxSide, static_cast<int>(std::ceil(kMinSide * std::exp2(steps / 4))));
}

TexturePtr PictureCache::Upload(SDL_Renderer* renderer, const Pixmap& picture) {
  // The targets are ARGB8888; textures of the same layout take SDL's fast blending blits
  // instead of converting every pixel of every copy.
  TexturePtr texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       picture.width, picture.height));
  if (!texture) {
    WarnOnce(std::string("texture:") + SDL_GetError(),
             std::string("render: cannot create a texture: ") + SDL_GetError());
    return nullptr;
  }
  std::vector<Uint32> argb(picture.pixels.size());
  SDL_ConvertPixels(picture.width, picture.height, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(),
                    picture.width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), picture.width * 4);
  SDL_UpdateTexture(texture.get(), nullptr, argb.data(), picture.width * 4);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  return texture;
}

SDL_Texture* PictureCache::Get(std::string_view name, float width, float height) {
  if (std::shared_ptr<const Pixmap> stored = PictureStore::Instance().Find(name)) {
    const std::string key = "store:" + std::string(name);
    auto it = entries_.find(key);
    // A different Pixmap object under the same name means the picture was replaced, so its texture
    // is uploaded again.
    if (it != entries_.end() && it->second.source == stored) {
      it->second.lastUse = frame_;
      return it->second.texture.get();
    }
    return Keep(key, Upload(renderer_, *stored), stored);
  }
  const int exactW = std::clamp(static_cast<int>(std::lround(width)), 1, kMaxSide);
  const int exactH = std::clamp(static_cast<int>(std::lround(height)), 1, kMaxSide);
  std::string exact =
      std::string(name) + "=" + std::to_string(exactW) + "x" + std::to_string(exactH);
  if (auto it = entries_.find(exact); it != entries_.end()) {
    it->second.lastUse = frame_;
    return it->second.texture.get();
  }
  // Painted exactly once the size holds still for a frame.
  auto [seen, fresh] = asked_.try_emplace(exact, frame_);
  // A size first asked for in frame 7 is drawn from the ladder there and painted exactly in frame
  // 8. A second request within frame 7 does not count as steady.
  const bool steady = !fresh && seen->second + 1 == frame_;
  seen->second = frame_;
  if (asked_.size() > 4 * kCapacity)
    std::erase_if(asked_, [this](const auto& a) { return a.second + 1 < frame_; });
  const int w = steady ? exactW : Bucket(width);
  const int h = steady ? exactH : Bucket(height);
  std::string key = steady ? std::move(exact)
                           : std::string(name) + "@" + std::to_string(w) + "x" + std::to_string(h);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUse = frame_;
    return it->second.texture.get();
  }
  std::optional<Pixmap> painted = PaintPicture(name, w, h);
  if (!painted) {
    WarnOnce("picture:" + std::string(name),
             "render: unknown picture \"" + std::string(name) + "\", drawn as a plain rectangle");
    return nullptr;
  }
  return Keep(std::move(key), Upload(renderer_, *painted), nullptr);
}

SDL_Texture* PictureCache::Keep(std::string key, TexturePtr texture,
                                std::shared_ptr<const Pixmap> source) {
  if (!texture)
    return nullptr;
  Evict();
  Entry& entry = entries_[std::move(key)];
  entry.texture = std::move(texture);
  entry.source = std::move(source);
  entry.lastUse = frame_;
  return entry.texture.get();
}

void PictureCache::Evict() {
  if (entries_.size() < kCapacity)
    return;
  // Drop the older quarter at once, so eviction is rare.
  std::vector<std::uint64_t> uses;
  uses.reserve(entries_.size());
  for (const auto& [key, entry] : entries_)
    uses.push_back(entry.lastUse);
  auto cut = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 4);
  std::nth_element(uses.begin(), cut, uses.end());
  const std::uint64_t limit = *cut;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // The tie rule matters when many entries share the limit's frame: with all 384 used in the
    // same frame none is older than the limit, and just one is dropped to make room.
    if (it->second.lastUse < limit || (it->second.lastUse == limit && entries_.size() >= kCapacity))
      it = entries_.erase(it);
    else
      ++it;
  }
}

}  // namespace duomatch::render
