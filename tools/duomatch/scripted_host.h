#pragma once
// The substitute host activity of the command-line tools: every call the module makes
// is written at once as one JSON line, {"call":NAME,"args":[...]}.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "duomatch/duomatch.h"

namespace duomatch::tools {

// Writes whole JSON lines to standard output from any thread. Unless each line is to be
// flushed, lines wait in the output buffer until Flush: a reader that waits for a reply
// then wakes once for all the lines before it, not once per line.
class LineWriter {
 public:
  explicit LineWriter(bool flushEachLine = true) : flushEachLine_(flushEachLine) {}
  void Write(const nlohmann::ordered_json& line);
  void Flush();

 private:
  std::mutex mutex_;
  bool flushEachLine_;
};

nlohmann::ordered_json HostArgsToJson(std::span<const HostArg> args);

// What a seat's host keeps of the module's calls: the listener handed over with
// "setVexelCallback" and the move reports, oldest first. Safe from any thread.
class SeatReports {
 public:
  struct Move {
    std::int32_t drag = -1;
    std::int32_t swapped = -1;
  };
  // Keeps what `method` carries when it is one of those two calls; false for any other.
  bool Note(std::string_view method, std::span<const HostArg> args);
  GameplayVexelListener* listener() const;
  // The oldest move report not yet taken.
  std::optional<Move> TakeMove();

 private:
  mutable std::mutex mutex_;
  GameplayVexelListener* listener_ = nullptr;
  std::deque<Move> moves_;
};

class ScriptedHost final : public HostActivity {
 public:
  explicit ScriptedHost(LineWriter& out) : out_(out) {}
  void Call(std::string_view method, std::span<const HostArg> args) override;
  // The listener the module handed over with "setVexelCallback", or nullptr.
  GameplayVexelListener* listener() const { return listener_.load(); }

 private:
  LineWriter& out_;
  std::atomic<GameplayVexelListener*> listener_{nullptr};
};

}  // namespace duomatch::tools
