#pragma once
// The options `play` and `sim` share: the table's seed, moves per seat, turn length and
// the bots' kind, and the reading of one of them from the command line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "table_server/bots.h"

namespace duomatch::tools {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MatchOptions {
  std::uint64_t seed = 1;
  int moves = 10;
  int turnTime = 15;
  server::BotKind bot = server::BotKind::kGreedy;
};

// The value after option args[i]; i moves onto it. Throws UsageError when there is none.
const std::string& OptionValue(std::span<const std::string> args, std::size_t& i);

// Reads the shared option at args[i] (and its value) into `options`; false when args[i]
// is not one of them. Throws UsageError for a missing or bad value.
bool ParseMatchOption(std::span<const std::string> args, std::size_t& i, MatchOptions& options);

}  // namespace duomatch::tools
