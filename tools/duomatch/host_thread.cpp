/*
 * A worker thread takes calls from the front of a queue and runs each with the mutex released, so
 * callers can queue more meanwhile. The mutex guards the queue and both flags.
 */
#include "host_thread.h"

namespace duomatch::tools {

HostThread::HostThread() : thread_([this] { Loop(); }) {}

HostThread::~HostThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void HostThread::Run(std::function<void()> call) {
  Post(std::move(call));
  Drain();
}

void HostThread::Post(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(call));
  }
  wake_.notify_all();
}

void HostThread::Drain() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void HostThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
    if (!pending_.empty()) {
      std::function<void()> call = std::move(pending_.front());
      pending_.pop_front();
      // Once the call is popped the queue may be empty while it still runs; busy_ keeps Drain
      // waiting through that gap.
      busy_ = true;
      lock.unlock();
      call();
      lock.lock();
      busy_ = false;
      done_.notify_all();
      continue;
    }
    if (stop_)
      return;
  }
}

}  // namespace duomatch::tools
