/*
 * Saves a simulated match as JSON lines and plays it back to check that its hosts still write the
 * same output. WriteReplay puts a header line before the entries, and ReadReplay sorts those
 * entries back into input and output lists per host. RunHostReplay feeds one host's recorded input
 * to RunHostCommand. RunSimReplay starts the given executable once per recorded host and compares
 * what it prints with the recorded lines. Each child reads the same file again by its path, so the
 * file must stay in place until the last comparison is done.
 */
#include "replay_file.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "host_command.h"

namespace duomatch::tools {

void WriteReplay(const std::string& path, const Replay& replay,
                 const std::vector<nlohmann::json>& entries) {
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (!file)
    throw std::runtime_error("cannot write " + path);
  nlohmann::json hosts = nlohmann::json::array();
  // The position in this array is the number that the "host" field of each entry refers to, so the
  // order must be kept.
  for (const ReplayHost& host : replay.hosts)
    hosts.push_back(host.args);
  file << nlohmann::json{{"replay", 1},
                         {"seed", replay.seed},
                         {"level", replay.level},
                         {"hosts", hosts}}
              .dump()
       << '\n';
  // dump() without an indent escapes line breaks inside strings, so an entry stays on one line and
  // getline can split the file again.
  for (const nlohmann::json& entry : entries)
    file << entry.dump() << '\n';
}

Replay ReadReplay(const std::string& path) {
  std::ifstream file(path);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::string text;
  if (!std::getline(file, text))
    throw std::runtime_error(path + " is empty");
  // With exceptions off, bad JSON gives a discarded value that fails the is_object test, so the
  // error can name the file.
  const nlohmann::json header = nlohmann::json::parse(text, nullptr, false);
  if (!header.is_object() || header.value("replay", 0) != 1)
    throw std::runtime_error(path + " is not a replay file");
  Replay replay;
  replay.seed = header.at("seed").get<std::uint64_t>();
  replay.level = header.value("level", "");
  // The hosts must exist before any entry is read, since entries are checked against their count:
  // with two hosts, 0 and 1 pass and 2 throws.
  for (const nlohmann::json& args : header.at("hosts"))
    replay.hosts.push_back(ReplayHost{args.get<std::vector<std::string>>(), {}, {}});
  while (std::getline(file, text)) {
    const nlohmann::json entry = nlohmann::json::parse(text, nullptr, false);
    if (!entry.is_object() || !entry.contains("host"))
      throw std::runtime_error(path + ": a line that is not a replay entry: " + text);
    const std::size_t host = entry["host"].get<std::size_t>();
    if (host >= replay.hosts.size())
      throw std::runtime_error(path + ": no host " + std::to_string(host));
    // Order is kept within each list, but not between input and output; the frame number is not
    // read back.
    if (entry.contains("in"))
      replay.hosts[host].in.push_back(entry["in"].get<std::string>());
    if (entry.contains("out"))
      replay.hosts[host].out.push_back(entry["out"].get<std::string>());
  }
  return replay;
}

}  // namespace duomatch::tools

namespace duomatch::tools {

int RunHostReplay(std::span<const std::string> args) {
  std::string path;
  std::size_t host = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--replay" && i + 1 < args.size()) {
      path = args[++i];
    } else if (args[i] == "--host" && i + 1 < args.size()) {
      host = std::stoul(args[++i]);
    } else {
      std::cerr << "duomatch host: --replay FILE [--host I] takes no other option\n";
      return 2;
    }
  }
  try {
    const Replay replay = ReadReplay(path);
    if (host >= replay.hosts.size())
      throw std::runtime_error(path + " has no host " + std::to_string(host));
    // The recorded lines lost their line ends when split, so each gets one back and the host reads
    // them as it would from a pipe.
    std::stringstream script;
    for (const std::string& line : replay.hosts[host].in)
      script << line << '\n';
    return RunHostCommand(replay.hosts[host].args, script);
  } catch (const std::exception& e) {
    std::cerr << "duomatch host: " << e.what() << '\n';
    return 2;
  }
}

namespace {

// The lines `duomatch host --replay PATH --host I` writes.
std::vector<std::string> ReplayedOutput(const std::string& executable, const std::string& path,
                                        std::size_t host) {
  int out[2];
  if (pipe(out) != 0)
    throw std::runtime_error("cannot create a pipe");
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("cannot fork");
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    // The comparison is of what the host wrote; its log lines would only clutter.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0)
      dup2(devNull, STDERR_FILENO);
    const std::string hostText = std::to_string(host);
    execl(executable.c_str(), executable.c_str(), "host", "--replay", path.c_str(), "--host",
          hostText.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the stdio buffers copied from the parent, which
    // would otherwise be printed a second time.
    _exit(127);
  }
  // While the parent holds this write end open, read never reports end of file and the loop below
  // would not finish.
  close(out[1]);
  std::string text;
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // Waiting comes after the output is drained: a child with more to write than the pipe holds
  // would block and never exit.
  waitpid(pid, nullptr, 0);
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line))
    lines.push_back(line);
  return lines;
}

}  // namespace

int RunSimReplay(const std::string& path, const std::string& executable) {
  Replay replay;
  try {
    replay = ReadReplay(path);
  } catch (const std::exception& e) {
    std::cerr << "duomatch sim: " << e.what() << '\n';
    return 2;
  }
  bool identical = true;
  std::printf("replay of seed %llu: %zu host processes\n",
              static_cast<unsigned long long>(replay.seed), replay.hosts.size());
  for (std::size_t i = 0; i < replay.hosts.size(); ++i) {
    const std::vector<std::string>& recorded = replay.hosts[i].out;
    const std::vector<std::string> again = ReplayedOutput(executable, path, i);
    // A process stopped mid-match (a restart, a leave) wrote only the first part.
    std::size_t same = 0;
    while (same < recorded.size() && same < again.size() && recorded[same] == again[same])
      ++same;
    if (same == recorded.size()) {
      std::printf("host %zu: %zu lines as recorded\n", i, recorded.size());
    } else {
      identical = false;
      std::printf("host %zu: differs at line %zu: recorded %s replayed %s\n", i, same + 1,
                  recorded[same].c_str(), same < again.size() ? again[same].c_str() : "(nothing)");
    }
  }
  return identical ? 0 : 1;
}

}  // namespace duomatch::tools
