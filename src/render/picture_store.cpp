/*
 * Keeps a bounded set of pictures by name, with a map for lookup and a queue for age. Both hold
 * the same names, so each change updates the two together under one mutex.
 */
#include "render/picture_store.h"

#include <algorithm>
#include <utility>

namespace duomatch::render {

PictureStore& PictureStore::Instance() {
  static PictureStore store;
  return store;
}

void PictureStore::Put(std::string name, Pixmap picture) {
  auto shared = std::make_shared<const Pixmap>(std::move(picture));
  std::lock_guard lock(mutex_);
  // A name that is put again moves to the back of the queue. If its old entry stayed, the name
  // would be queued twice, and reaching the older entry would drop the fresh picture.
  if (pictures_.contains(name))
    order_.erase(std::find(order_.begin(), order_.end(), name));
  order_.push_back(name);
  pictures_[std::move(name)] = std::move(shared);
  while (order_.size() > kCapacity) {
    pictures_.erase(order_.front());
    order_.pop_front();
  }
}

std::shared_ptr<const Pixmap> PictureStore::Find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto it = pictures_.find(name);
  // The caller shares ownership, so the pixels outlive a later Remove, Clear or eviction.
  return it == pictures_.end() ? nullptr : it->second;
}

void PictureStore::Remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto it = pictures_.find(name);
  if (it == pictures_.end())
    return;
  order_.erase(std::find(order_.begin(), order_.end(), it->first));
  pictures_.erase(it);
}

void PictureStore::Clear() {
  std::lock_guard lock(mutex_);
  pictures_.clear();
  order_.clear();
}

std::size_t PictureStore::size() const {
  std::lock_guard lock(mutex_);
  return pictures_.size();
}

}  // namespace duomatch::render
