#pragma once
// A small HTTP server on 127.0.0.1 for the picture download tests: each path has a canned
// answer. It serves on its own thread until destroyed; nothing leaves the machine.

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace duomatch::render::testing {

struct CannedAnswer {
  int status = 200;
  std::string body;
  bool announceLength = true;  // without it the body ends when the connection closes
  std::size_t repeat = 1;      // the body is sent this many times
  bool hang = false;           // accept and never answer
};

class LoopbackServer {
 public:
  explicit LoopbackServer(std::map<std::string, CannedAnswer> answers);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  int served() const { return served_.load(); }

 private:
  void Serve();
  void Answer(int client);

  std::map<std::string, CannedAnswer> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

// A loopback port on which nothing listens.
int ClosedPort();

}  // namespace duomatch::render::testing
