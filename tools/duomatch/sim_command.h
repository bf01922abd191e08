#pragma once
// `duomatch sim`: many matches, each between two module processes (`duomatch host`, one
// per seat) relayed through the reference table server, counting every mismatch.

#include <span>
#include <string>

namespace duomatch::tools {

// Returns the process exit code: 0 no mismatch and no failed match, 1 otherwise, 2 wrong
// arguments.
int RunSimCommand(std::span<const std::string> args);

}  // namespace duomatch::tools
