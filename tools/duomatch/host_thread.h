#pragma once
// A thread that stands for the host's own thread: calls into the module's listener are
// made there, one at a time, in the order they were handed over. Run waits until its
// call has returned; Post does not, so frames go on while the call runs, as on a phone.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace duomatch::tools {

class HostThread {
 public:
  HostThread();
  // Runs what is still waiting, then ends the thread.
  ~HostThread();
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  // Runs `call` on the host thread and returns once it has returned.
  void Run(std::function<void()> call);
  // Hands `call` over and returns at once.
  void Post(std::function<void()> call);
  // Returns once every call handed over so far has returned.
  void Drain();

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<std::function<void()>> pending_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace duomatch::tools
