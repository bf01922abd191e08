#pragma once
// A replay of one simulated match: the seed, the level, and for every host process that
// took part (a seat's app restarted is a new process) its command-line options, every line
// it was given with the frame it arrived in, and every line it wrote. The host is driven
// only by its lines on a virtual clock, so giving it the same lines again reproduces its
// output exactly.
//
// File: JSON lines. First {"replay":1,"seed":S,"level":L,"hosts":[[ARGS...],...]}, then
// {"host":I,"frame":F,"in":LINE} per line given and {"host":I,"out":TEXT} per line written.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace duomatch::tools {

struct ReplayHost {
  std::vector<std::string> args;
  std::vector<std::string> in;   // the script lines, as sent
  std::vector<std::string> out;  // what the host wrote
};

struct Replay {
  std::uint64_t seed = 0;
  std::string level;
  std::vector<ReplayHost> hosts;
};

void WriteReplay(const std::string& path, const Replay& replay,
                 const std::vector<nlohmann::json>& entries);

// Throws std::runtime_error for a file that is not a replay.
Replay ReadReplay(const std::string& path);

}  // namespace duomatch::tools

namespace duomatch::tools {

// `duomatch host --replay FILE [--host I]`: runs host I (default 0) of the replay with its
// options and lines; it prints what that host printed.
int RunHostReplay(std::span<const std::string> args);

// `duomatch sim --replay FILE`: replays every host of the match and compares what each
// writes with what was recorded; exit 0 when all are identical.
int RunSimReplay(const std::string& path, const std::string& executable);

}  // namespace duomatch::tools
