#pragma once
// `duomatch soak`: many seeded matches of random moves on generated levels through the
// real module, each in a process of its own, counting matches that do not come to rest,
// levels the module refuses, and errors it logs.

#include <span>
#include <string>

namespace duomatch::tools {

// Returns the process exit code: 0 every match came to rest, 1 otherwise, 2 wrong
// arguments.
int RunSoakCommand(std::span<const std::string> args);

}  // namespace duomatch::tools
