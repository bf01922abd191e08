#pragma once
// The substitute host activity of the command-line tools: every call the module makes
// is written at once as one JSON line, {"call":NAME,"args":[...]}.

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "host/duomatch.h"

namespace duomatch::tools {

// Writes whole JSON lines to standard output from any thread.
class LineWriter {
 public:
  void Write(const nlohmann::ordered_json& line);

 private:
  std::mutex mutex_;
};

nlohmann::ordered_json HostArgsToJson(std::span<const HostArg> args);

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
