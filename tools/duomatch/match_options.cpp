/*
 * Both functions move the caller's index onto the last argument they consume, so the caller's own
 * loop increment then reaches the next option.
 */
#include "match_options.h"

namespace duomatch::tools {

const std::string& OptionValue(std::span<const std::string> args, std::size_t& i) {
  if (i + 1 >= args.size())
    throw UsageError("option " + args[i] + " needs a value");
  return args[++i];
}

bool ParseMatchOption(std::span<const std::string> args, std::size_t& i, MatchOptions& options) {
  const std::string& arg = args[i];
  try {
    if (arg == "--seed") {
      options.seed = std::stoull(OptionValue(args, i));
    } else if (arg == "--moves") {
      options.moves = std::stoi(OptionValue(args, i));
      if (options.moves < 1 || options.moves > 1000)
        throw UsageError("--moves must be 1 to 1000");
    } else if (arg == "--turn-time") {
      options.turnTime = std::stoi(OptionValue(args, i));
      if (options.turnTime < 1 || options.turnTime > 600)
        throw UsageError("--turn-time must be 1 to 600 seconds");
    } else if (arg == "--bot") {
      const auto kind = server::ParseBotKind(OptionValue(args, i));
      if (!kind)
        throw UsageError("--bot must be random or greedy");
      options.bot = *kind;
    } else {
      return false;
    }
  } catch (const std::logic_error&) {
    // std::stoi and std::stoull throw logic errors for text that is no number or is out of range.
    // UsageError is a runtime error, so the more exact messages above pass by this handler.
    throw UsageError("bad value for " + arg);
  }
  return true;
}

}  // namespace duomatch::tools
