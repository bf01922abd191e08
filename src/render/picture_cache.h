#pragma once
// The textures of named pictures for one SDL renderer. A procedural picture drawn at the
// same size two frames running is painted at exactly that size, so that it is copied
// without scaling; one whose size changes every frame (a tween) is painted on a ladder of
// sizes instead and scaled, so that it reuses a few textures instead of painting one per
// frame. Pictures from the PictureStore are uploaded at their own size. Least recently
// used textures go beyond kCapacity. Main thread only, like the renderer.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "render/pixmap.h"
#include "render/sdl_handles.h"

namespace duomatch::render {

class PictureCache {
 public:
  static constexpr std::size_t kCapacity = 384;
  static constexpr int kMinSide = 8;
  static constexpr int kMaxSide = 2048;

  explicit PictureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

  // The texture to draw `name` at about width x height target pixels, or nullptr for a
  // name that is neither procedural nor stored (warned of once per name).
  SDL_Texture* Get(std::string_view name, float width, float height);
  // Marks the start of a frame, for the least-recently-used order.
  void NextFrame() { ++frame_; }
  std::size_t size() const { return entries_.size(); }

  // The ladder step at or above `pixels`, within kMinSide..kMaxSide.
  static int Bucket(float pixels);
  // An uploadable texture of the picture; nullptr with SDL's error logged.
  static TexturePtr Upload(SDL_Renderer* renderer, const Pixmap& picture);

 private:
  struct Entry {
    TexturePtr texture;
    std::shared_ptr<const Pixmap> source;  // stored pictures: replaced when it changes
    std::uint64_t lastUse = 0;
  };
  SDL_Texture* Keep(std::string key, TexturePtr texture, std::shared_ptr<const Pixmap> source);
  void Evict();

  SDL_Renderer* renderer_;
  std::map<std::string, Entry, std::less<>> entries_;
  // Exact sizes asked for in the last frame and in this one.
  std::map<std::string, std::uint64_t, std::less<>> asked_;
  std::uint64_t frame_ = 0;
};

}  // namespace duomatch::render
