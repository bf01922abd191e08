#pragma once
// `duomatch host`: the scriptable substitute host. JSON lines in, JSON lines out.

#include <iosfwd>
#include <span>
#include <string>

namespace duomatch::tools {

// Runs the host on `in`; returns the process exit code. With --window the lines are read
// on a thread that, when the window is closed before the input ends, is left waiting on
// `in`: the stream must then live as long as the process (standard input does).
int RunHostCommand(std::span<const std::string> args, std::istream& in);

}  // namespace duomatch::tools
