#pragma once
// An immutable value shared between threads: one thread swaps in a new value while
// others read the current one. Readers get a shared pointer that stays valid however
// long they keep it. A small lock guards only the pointer copy; libstdc++'s
// std::atomic<std::shared_ptr> is not used because its load is not ordered strongly
// enough for ThreadSanitizer (and the memory model).

#include <memory>
#include <mutex>
#include <utility>

namespace duomatch::engine {

template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  explicit SharedValue(std::shared_ptr<const T> value) : value_(std::move(value)) {}
  SharedValue(const SharedValue&) = delete;
  SharedValue& operator=(const SharedValue&) = delete;

  std::shared_ptr<const T> Load() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void Store(std::shared_ptr<const T> value) {
    std::shared_ptr<const T> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(value_, std::move(value));
    }
    // The old value is released outside the lock.
  }
  // Replaces the value with edit(current) in one step; `edit` runs under the lock, so it
  // must be short and must not touch this value.
  template <class Edit>
  void Update(Edit edit) {
    std::shared_ptr<const T> old;
    std::lock_guard lock(mutex_);
    std::shared_ptr<const T> next = edit(value_);
    old = std::exchange(value_, std::move(next));
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const T> value_;
};

}  // namespace duomatch::engine
