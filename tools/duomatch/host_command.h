#pragma once
// `duomatch host`: the scriptable substitute host. JSON lines in, JSON lines out.

#include <iosfwd>
#include <span>
#include <string>

namespace duomatch::tools {

// Runs the host on `in`; returns the process exit code.
int RunHostCommand(std::span<const std::string> args, std::istream& in);

}  // namespace duomatch::tools
