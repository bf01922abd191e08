#pragma once
// A thread that stands for the host's own thread: calls into the module's listener are
// made there, one at a time, and the caller waits until each has returned.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace duomatch::tools {

class HostThread {
 public:
  HostThread();
  ~HostThread();
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  // Runs `call` on the host thread and returns once it has returned.
  void Run(std::function<void()> call);

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> pending_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace duomatch::tools
