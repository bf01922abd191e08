/*
 * Serves canned HTTP answers on one background thread, a client at a time. The constructor binds
 * and listens before the thread starts, so a connection made right afterwards waits in the queue.
 * Serve accepts, Answer reads the request and writes the reply, and the socket is closed after
 * each. Shutdown works through the stopping_ flag, which the waits check between short sleeps.
 */
#include "render/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace duomatch::render::testing {

namespace {

int BoundSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    throw std::runtime_error("socket");
  const int yes = 1;
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind");
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a client that hung up into a failed send instead of a SIGPIPE that would
    // end the test process.
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int ClosedPort() {
  int port = 0;
  const int fd = BoundSocket(port);
  close(fd);
  return port;
}

LoopbackServer::LoopbackServer(std::map<std::string, CannedAnswer> answers)
    : answers_(std::move(answers)) {
  listener_ = BoundSocket(port_);
  listen(listener_, 8);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag must precede the join, and the listener stays open until Serve has stopped polling
  // it.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::Serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0)
      continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0)
      continue;
    Answer(client);
    close(client);
    ++served_;
  }
}

void LoopbackServer::Answer(int client) {
  std::string request;
  char buffer[1024];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    pollfd p{client, POLLIN, 0};
    if (stopping_ || poll(&p, 1, 20) < 0)
      return;
    if ((p.revents & POLLIN) == 0)
      continue;
    const ssize_t n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0)
      return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // For "GET /a.png HTTP/1.1" start is 4 and the next space is at 10, giving "/a.png".
  const std::size_t start = request.find(' ') + 1;
  const std::string path = request.substr(start, request.find(' ', start) - start);
  const auto it = answers_.find(path);
  const CannedAnswer answer = it != answers_.end() ? it->second : CannedAnswer{404, "no", true};
  if (answer.hang) {
    // This holds the only serving thread, so later clients get no answer either.
    while (!stopping_)
      usleep(10000);
    return;
  }
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Canned\r\n";
  if (answer.announceLength)
    head += "Content-Length: " + std::to_string(answer.body.size() * answer.repeat) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!SendAll(client, head.data(), head.size()))
    return;
  for (std::size_t i = 0; i < answer.repeat && !stopping_; ++i) {
    if (!SendAll(client, answer.body.data(), answer.body.size()))
      return;
  }
}

}  // namespace duomatch::render::testing
