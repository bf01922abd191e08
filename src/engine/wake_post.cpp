/*
 * Wakes posted components on the main thread.
 */
#include "engine/wake_post.h"

namespace duomatch::engine {

void WakePost::DeliverPosted() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapped out so that the wakes run without the lock; a Post made meanwhile joins the next
    // batch.
    delivering_.swap(posts_);
    posted_.store(false, std::memory_order_relaxed);
  }
  for (const ObjectRef<Component>& post : delivering_) {
    if (Component* c = post.get())
      c->WakeUpdate();
  }
  delivering_.clear();
}

}  // namespace duomatch::engine
