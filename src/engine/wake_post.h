#pragma once
// Wake requests for a scene's resting components from any thread. A notice raised on
// another thread (the host's language call) cannot wake a component directly, since the
// scene's lists are main-thread only; its handler posts the wake here and the scene
// hands it on just before its next Update walk. What the handler records for its
// component is written under the same lock as the post, so the component's debug check
// sees either both or neither.

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace duomatch::engine {

class WakePost {
 public:
  // Any thread: runs `record`, then asks that `component` be woken before the next walk.
  template <class F>
  void Post(ObjectRef<Component> component, F&& record) {
    std::lock_guard<std::mutex> lock(mutex_);
    record();
    posts_.push_back(component);
    posted_.store(true, std::memory_order_release);
  }

  // Any thread: `read(waiting)` under the lock, `waiting` telling whether a wake of
  // `component` is posted and not yet handed on.
  template <class F>
  auto Inspect(ObjectRef<Component> component, F&& read) const {
    std::lock_guard<std::mutex> lock(mutex_);
    bool waiting = false;
    for (const ObjectRef<Component>& post : posts_)
      waiting = waiting || post == component;
    return read(waiting);
  }

  // Main thread: wakes every component posted so far that still lives.
  void Deliver() {
    if (!posted_.load(std::memory_order_acquire))
      return;
    DeliverPosted();
  }

 private:
  void DeliverPosted();

  mutable std::mutex mutex_;
  std::vector<ObjectRef<Component>> posts_;
  std::vector<ObjectRef<Component>> delivering_;  // kept for its capacity
  std::atomic<bool> posted_{false};
};

}  // namespace duomatch::engine
