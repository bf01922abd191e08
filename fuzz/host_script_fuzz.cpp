// The script reader of `duomatch host`: the input is a script, run as the command runs
// it. Lines that would write files (screenshots) are left out and frame counts are
// capped, so that one input stays short; everything else reaches the reader unchanged.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "duomatch/host_command.h"
#include "engine/log.h"

namespace {

class NullSink final : public duomatch::engine::LogSink {
 public:
  void Write(duomatch::engine::LogLevel, std::string_view) override {}
};

constexpr int kMaxLines = 40;

// The line as the harness runs it, or nothing to leave it out.
std::optional<std::string> Tamed(const std::string& line) {
  nlohmann::json parsed = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object())
    return line;  // the reader's own business
  const auto op = parsed.find("op");
  if (op == parsed.end() || !op->is_string())
    return line;
  const std::string name = op->get<std::string>();
  if (name == "screenshot")
    return std::nullopt;
  auto cap = [&](const char* key, double limit) {
    auto value = parsed.find(key);
    if (value != parsed.end() && value->is_number() && value->get<double>() > limit)
      *value = limit;
  };
  if (name == "frames") {
    auto n = parsed.find("n");
    if (n != parsed.end() && n->is_number_integer() && n->get<std::int64_t>() > 600)
      *n = 600;
  }
  if (name == "seconds")
    cap("s", 10);
  if (name == "until")
    cap("max_s", 10);
  return parsed.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static NullSink sink;
  duomatch::engine::SetLogSink(&sink);
  // The host's output lines are not looked at.
  const int null = ::open("/dev/null", O_WRONLY);
  if (null >= 0)
    ::dup2(null, STDOUT_FILENO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::string script;
  std::string line;
  for (int lines = 0; lines < kMaxLines && std::getline(input, line); ++lines) {
    if (std::optional<std::string> kept = Tamed(line))
      script += *kept + '\n';
  }
  std::istringstream in(script);
  const std::vector<std::string> args;
  duomatch::tools::RunHostCommand(args, in);
  return 0;
}
