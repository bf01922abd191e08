// Reuse of coroutine frames. A frame freed on a thread is kept there, by size class, for
// the next task of about that size; the store holds at most what was live at the peak.
// Under AddressSanitizer every frame comes from the heap, so that a use after free of a
// frame is still caught.

#include <array>
#include <cstddef>
#include <new>
#include <vector>

#include "engine/task.h"

namespace duomatch::engine::detail {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReuseFrames = false;
#else
constexpr bool kReuseFrames = true;
#endif
#else
constexpr bool kReuseFrames = true;
#endif

constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are kept

class FrameStore {
 public:
  ~FrameStore() {
    closed_ = true;
    for (std::vector<void*>& list : free_) {
      for (void* frame : list)
        ::operator delete(frame);
    }
  }
  // Every frame of a kept size is allocated with the full size of its class, whichever
  // thread frees it and whether or not its store still exists.
  static bool Closed() { return closed_; }
  std::vector<void*>& List(std::size_t sizeClass) { return free_[sizeClass]; }

 private:
  static thread_local bool closed_;
  std::array<std::vector<void*>, kClasses> free_;
};

thread_local bool FrameStore::closed_ = false;

FrameStore& Store() {
  thread_local FrameStore store;
  return store;
}

std::size_t ClassOf(std::size_t size) {
  return (size + kClassBytes - 1) / kClassBytes;
}

}  // namespace

void* TaskPromise::operator new(std::size_t size) {
  const std::size_t sizeClass = ClassOf(size);
  if (sizeClass >= kClasses)
    return ::operator new(size);
  if (kReuseFrames && !FrameStore::Closed()) {
    std::vector<void*>& list = Store().List(sizeClass);
    if (!list.empty()) {
      void* frame = list.back();
      list.pop_back();
      return frame;
    }
  }
  return ::operator new(sizeClass* kClassBytes);
}

void TaskPromise::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t sizeClass = ClassOf(size);
  if (!kReuseFrames || sizeClass >= kClasses || FrameStore::Closed()) {
    ::operator delete(frame);
    return;
  }
  try {
    Store().List(sizeClass).push_back(frame);
  } catch (...) {
    ::operator delete(frame);
  }
}

}  // namespace duomatch::engine::detail
