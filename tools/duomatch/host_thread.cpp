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
  std::unique_lock lock(mutex_);
  pending_ = std::move(call);
  busy_ = true;
  wake_.notify_all();
  done_.wait(lock, [this] { return !busy_; });
}

void HostThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || busy_; });
    if (busy_) {
      std::function<void()> call = std::move(pending_);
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
