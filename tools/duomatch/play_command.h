#pragma once
// `duomatch play`: one whole match of the module, headless, against the reference table
// server. Seat 0 is a bot that drags pieces through the module's touch input; seat 1 is
// the server's own bot.

#include <span>
#include <string>

namespace duomatch::tools {

// Returns the process exit code: 0 the match ended normally, 1 it did not (refused move,
// board that never came to rest), 2 wrong arguments.
int RunPlayCommand(std::span<const std::string> args);

}  // namespace duomatch::tools
