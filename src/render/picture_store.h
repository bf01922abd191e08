#pragma once
// Pictures that arrive at run time (downloaded profile pictures), by name. A scene
// object shows one by naming it as its sprite; the fetcher names a picture by the address
// it came from. Takes the place of a procedural picture of the same name. Thread-safe:
// fetch workers put, the renderer finds on the main thread.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "render/pixmap.h"

namespace duomatch::render {

class PictureStore {
 public:
  // Oldest pictures are dropped beyond this many, so a long session cannot pile them up.
  static constexpr std::size_t kCapacity = 64;

  static PictureStore& Instance();

  // Replaces a picture of the same name.
  void Put(std::string name, Pixmap picture);
  // The picture, or nullptr. A replaced picture comes back as a new pointer.
  std::shared_ptr<const Pixmap> Find(std::string_view name) const;
  void Remove(std::string_view name);
  void Clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Pixmap>, std::less<>> pictures_;
  std::deque<std::string> order_;  // oldest first
};

}  // namespace duomatch::render
