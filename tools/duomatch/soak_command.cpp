/*
 * Runs seeded matches in forked children and prints what went wrong in them. RunSoakCommand parses
 * the options and calls RunAll, which keeps up to `jobs` children going. Spawn forks a child that
 * plays one match and writes a JSON line into a pipe; Report turns that line, or the way the child
 * ended, into a MatchReport. A crash or an endless frame therefore costs one match and not the
 * run. The parent has to keep emptying the pipes while it waits. The reports are sorted by seed
 * before the printing functions and the exit code use them.
 */
#include "soak_command.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "level_gen/level_generator.h"
#include "match_options.h"
#include "soak_match.h"

namespace duomatch::tools {

namespace {

using Clock = std::chrono::steady_clock;

struct SoakOptions {
  int matches = 100;
  std::uint64_t seed = 1;
  int jobs = 1;
  SoakMatchOptions match;
  // Wall time one match may take before its process is stopped and counted as frozen.
  double maxWallSeconds = 120;
  std::string outDir = "soak-failures";
};

int IntValue(std::span<const std::string> args, std::size_t& i, int low, int high) {
  // Bound before OptionValue is handed the index, so that the errors below quote the option and
  // not its value.
  const std::string& name = args[i];
  int value = 0;
  try {
    // std::stoi reports text without a number and a number too large for int by different
    // exceptions; both derive from std::logic_error, so one catch covers them.
    value = std::stoi(OptionValue(args, i));
  } catch (const std::logic_error&) {
    throw UsageError("bad value for " + name);
  }
  if (value < low || value > high)
    throw UsageError(name + " must be " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}

SoakOptions ParseOptions(std::span<const std::string> args) {
  SoakOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--matches") {
      options.matches = IntValue(args, i, 1, 10000000);
    } else if (arg == "--seed") {
      try {
        options.seed = std::stoull(OptionValue(args, i));
      } catch (const std::logic_error&) {
        throw UsageError("bad value for --seed");
      }
    } else if (arg == "--jobs") {
      options.jobs = IntValue(args, i, 1, 64);
    } else if (arg == "--turns") {
      options.match.movesPerSeat = IntValue(args, i, 1, 1000);
    } else if (arg == "--max-s") {
      options.match.maxRestSeconds = IntValue(args, i, 1, 3600);
    } else if (arg == "--max-wall") {
      options.maxWallSeconds = IntValue(args, i, 1, 36000);
    } else if (arg == "--max-side") {
      options.match.level.maxSide = IntValue(args, i, levelgen::kMinSide, levelgen::kMaxSide);
    } else if (arg == "--size") {
      // An empty result means the text was no valid size. It must be refused here, because an
      // empty size also stands for "no --size given" in LevelOptions.
      options.match.level.size = levelgen::ParseGridSize(OptionValue(args, i));
      if (!options.match.level.size)
        throw UsageError("--size wants WxH, each side 3 to 12");
    } else if (arg == "--out") {
      options.outDir = OptionValue(args, i);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return options;
}

// The parent's view of one finished match. Report overwrites the outcome on each of its paths, so
// the AT_REST default doesn't reach the counts by itself.
struct MatchReport {
  std::uint64_t seed = 0;
  std::string outcome = "AT_REST";
  std::string detail;
  std::string cause;
  int cols = 0;
  int rows = 0;
  std::vector<std::string> features;
  int turns = 0;
  std::vector<std::string> dragsWithoutReport;
};

// Runs in the child: plays the match, saves the failing level and its script, and hands
// the report back as one JSON line.
std::string PlayInChild(const SoakOptions& options, std::uint64_t seed) {
  SoakMatchOptions matchOptions = options.match;
  matchOptions.seed = seed;
  const levelgen::GeneratedLevel level = levelgen::GenerateLevel(seed, matchOptions.level);
  const SoakResult result = PlaySoakMatch(level, matchOptions);
  // Only a failed match leaves files. They are written before the report is sent, named by seed,
  // and PrintFailures later looks for them under the same path.
  if (result.outcome != SoakOutcome::kAtRest) {
    std::filesystem::create_directories(options.outDir);
    const std::string base = options.outDir + "/" + std::to_string(seed);
    std::ofstream(base + ".level.json") << level.boardData.dump(1) << '\n';
    std::ofstream(base + ".host.jsonl") << result.hostScript;
  }
  nlohmann::ordered_json report{{"seed", seed},
                                {"outcome", SoakOutcomeName(result.outcome)},
                                {"detail", result.detail},
                                {"cause", result.cause},
                                {"cols", level.cols},
                                {"rows", level.rows},
                                {"features", level.features},
                                {"turns", result.turnsPlayed},
                                {"drags", result.dragsWithoutReport}};
  // An indent of -1 keeps the report on one line. The replace handler matters because logged text
  // may hold invalid UTF-8, on which dump would otherwise throw and lose the real outcome.
  return report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
}

// A child not yet reaped. The parent owns fd, the read end of the child's pipe, until Report
// closes it; output collects what Drain has read so far.
struct Running {
  pid_t pid = 0;
  int fd = -1;
  std::uint64_t seed = 0;
  Clock::time_point start;
  std::string output;
};

std::optional<Running> Spawn(const SoakOptions& options, std::uint64_t seed) {
  int fds[2];
  if (pipe(fds) != 0)
    return std::nullopt;
  // Text still buffered at the fork would be copied into the child and could be printed twice if
  // the child flushed it.
  std::fflush(stdout);
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string line;
    // An exception must not leave this branch, or the child would go on in its own copy of RunAll
    // and start matches itself. A std::exception becomes a CRASH report with only seed, outcome
    // and detail, so Report fills in a 0x0 size and no features.
    try {
      line = PlayInChild(options, seed);
    } catch (const std::exception& e) {
      line =
          nlohmann::json{{"seed", seed}, {"outcome", "CRASH"}, {"detail", e.what()}}.dump() + '\n';
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where the last call stopped.
    while (done < line.size()) {
      const ssize_t n = write(fds[1], line.data() + done, line.size() - done);
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    close(fds[1]);
    // _exit skips the exit handlers and static destructors inherited from the parent. The status
    // is 0 even for a failed match, since the outcome travels in the JSON line.
    _exit(0);
  }
  // With the parent's copy of the write end left open, read would not reach end of file after the
  // child is gone.
  close(fds[1]);
  return Running{pid, fds[0], seed, Clock::now(), {}};
}

// Reads what the child has written so far, without blocking.
void Drain(Running& child) {
  pollfd p{child.fd, POLLIN, 0};
  // A timeout of 0 makes poll return at once. After the child ends, POLLHUP keeps the loop going
  // until the remaining bytes are read and read returns 0. Without regular draining, a long report
  // could fill the pipe and block the child in write.
  while (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0) {
    char buffer[4096];
    const ssize_t n = read(child.fd, buffer, sizeof buffer);
    if (n <= 0)
      return;
    child.output.append(buffer, static_cast<std::size_t>(n));
  }
}

MatchReport Report(const SoakOptions& options, Running& child, int status, bool stopped) {
  // Picks up bytes written between the last Drain in RunAll and the child's end. It has to come
  // before the close and the parse.
  Drain(child);
  close(child.fd);
  MatchReport report;
  report.seed = child.seed;
  // With exceptions turned off, cut or empty output gives a discarded value, which is not an
  // object and so falls through to the branch for dead children.
  const nlohmann::json parsed = nlohmann::json::parse(child.output, nullptr, false);
  // A stopped child counts as frozen even if its whole report had arrived.
  if (!stopped && WIFEXITED(status) && parsed.is_object()) {
    report.outcome = parsed.value("outcome", "CRASH");
    report.detail = parsed.value("detail", "");
    report.cause = parsed.value("cause", "");
    report.cols = parsed.value("cols", 0);
    report.rows = parsed.value("rows", 0);
    report.features = parsed.value("features", std::vector<std::string>{});
    report.turns = parsed.value("turns", 0);
    report.dragsWithoutReport = parsed.value("drags", std::vector<std::string>{});
    return report;
  }
  // The child died or hung: describe the level from its seed.
  const levelgen::GeneratedLevel level = levelgen::GenerateLevel(child.seed, options.match.level);
  report.cols = level.cols;
  report.rows = level.rows;
  report.features = level.features;
  if (stopped) {
    report.outcome = "FREEZE";
    report.cause = "a frame never returns";
    report.detail = "the match took more than " + std::to_string(options.maxWallSeconds) +
                    " s of wall time (a frame that never returns)";
  } else {
    report.outcome = "CRASH";
    // A child that exits normally without a readable report also ends here, for example as "exit
    // 0".
    report.detail = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                        : "exit " + std::to_string(WEXITSTATUS(status));
  }
  return report;
}

// Plays the seeds from options.seed upward: seed 5 with 3 matches plays 5, 6 and 7. Each pass
// fills the free slots, then polls each running child once.
std::vector<MatchReport> RunAll(const SoakOptions& options) {
  std::vector<MatchReport> reports;
  std::vector<Running> running;
  int next = 0;
  while (next < options.matches || !running.empty()) {
    while (static_cast<int>(running.size()) < options.jobs && next < options.matches) {
      std::optional<Running> child =
          Spawn(options, options.seed + static_cast<std::uint64_t>(next));
      if (!child)
        throw std::runtime_error("cannot start a match process");
      running.push_back(std::move(*child));
      ++next;
    }
    bool reaped = false;
    // The index moves on only past a child that is still running. Erasing a finished one shifts
    // the next child into the same place.
    for (std::size_t i = 0; i < running.size();) {
      Running& child = running[i];
      Drain(child);
      int status = 0;
      const pid_t done = waitpid(child.pid, &status, WNOHANG);
      const double age = std::chrono::duration<double>(Clock::now() - child.start).count();
      bool stopped = false;
      if (done == 0 && age > options.maxWallSeconds) {
        // The blocking waitpid after SIGKILL reaps the child, so no zombie stays behind, and fills
        // in the status before Report is called.
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        stopped = true;
      } else if (done == 0) {
        ++i;
        continue;
      }
      // Report must run before the erase, because `child` refers to the element that is about to
      // be removed.
      reports.push_back(Report(options, child, status, stopped));
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      reaped = true;
      if (reports.size() % 100 == 0)
        std::cerr << "soak: " << reports.size() << " of " << options.matches << " matches done\n";
    }
    // Sleeps only when no child ended, so that a freed slot is filled without delay and an idle
    // pass doesn't spin.
    if (!reaped)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Children finish in an order that varies with the load; sorting by seed makes the listing the
  // same from run to run.
  std::sort(reports.begin(), reports.end(),
            [](const MatchReport& a, const MatchReport& b) { return a.seed < b.seed; });
  return reports;
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items)
    text += (text.empty() ? "" : ",") + item;
  return text;
}

// A detail without its numbers, so that failures of one kind group together.
std::string Shape(const std::string& detail) {
  // The optional minus sign takes in the dash of a swap: "own move 12-13" becomes "own move NN",
  // since "12" and "-13" are two matches.
  static const std::regex kNumber("-?[0-9]+(\\.[0-9]+)?");
  return std::regex_replace(detail, kNumber, "N");
}

// The options that decide a match's level and moves, as given on the command line.
std::string LevelOptions(const SoakOptions& options) {
  std::string text;
  const SoakMatchOptions defaults;
  // Options equal to their defaults are left out to keep the printed command short. --max-side is
  // printed only when no --size was given.
  if (options.match.level.size) {
    text += " --size " + std::to_string(options.match.level.size->cols) + "x" +
            std::to_string(options.match.level.size->rows);
  } else if (options.match.level.maxSide != defaults.level.maxSide) {
    text += " --max-side " + std::to_string(options.match.level.maxSide);
  }
  if (options.match.movesPerSeat != defaults.movesPerSeat)
    text += " --turns " + std::to_string(options.match.movesPerSeat);
  // The cast loses nothing for a value from the command line, as ParseOptions stores whole
  // seconds.
  if (options.match.maxRestSeconds != defaults.maxRestSeconds)
    text += " --max-s " + std::to_string(static_cast<int>(options.match.maxRestSeconds));
  return text;
}

void PrintFailures(const SoakOptions& options, const std::vector<MatchReport>& reports) {
  for (const MatchReport& r : reports) {
    if (r.outcome == "AT_REST")
      continue;
    // The temporary string behind the cause lives until the printf call ends, so its c_str() stays
    // valid there.
    std::printf("%s seed %llu %dx%d [%s]: %s%s\n", r.outcome.c_str(),
                static_cast<unsigned long long>(r.seed), r.cols, r.rows, Join(r.features).c_str(),
                r.cause.empty() ? "" : (r.cause + ": ").c_str(), r.detail.c_str());
    std::printf("  again: duomatch soak --matches 1 --seed %llu%s\n",
                static_cast<unsigned long long>(r.seed), LevelOptions(options).c_str());
    const std::string base = options.outDir + "/" + std::to_string(r.seed);
    // A child that was killed or died before saving has no script to replay, so the line depends
    // on the file being there.
    if (std::filesystem::exists(base + ".host.jsonl"))
      std::printf("  replay: duomatch host --seed %llu < %s.host.jsonl  (level %s.level.json)\n",
                  static_cast<unsigned long long>(r.seed), base.c_str(), base.c_str());
  }
}

// Drags that got no move report are not failures (the turn times out as it would for a
// player), but a few of them are shown: a piece that should have moved did not.
void PrintDragsWithoutReport(const std::vector<MatchReport>& reports) {
  constexpr int kShown = 10;
  int shown = 0;
  for (const MatchReport& r : reports) {
    for (const std::string& drag : r.dragsWithoutReport) {
      // The counter runs on past kShown: with 12 drags the title and 10 lines are printed, and
      // RunSoakCommand's summary still gives all 12.
      if (shown++ == 0)
        std::printf("drags without a move report (the turn timed out):\n");
      if (shown <= kShown)
        std::printf("  seed %llu: drag %s\n", static_cast<unsigned long long>(r.seed),
                    drag.c_str());
    }
  }
}

// Counts failures by kind, then sets each feature's failures against all levels that had it. A
// feature seen in 40 levels, 3 of which froze for one cause, shows as 3/40 on that cause's line. A
// high share hints at the feature behind a failure.
void PrintGroups(const std::vector<MatchReport>& reports) {
  std::map<std::string, int> shapes;
  std::map<std::string, int> all;
  std::map<std::string, std::map<std::string, int>> byOutcome;
  for (const MatchReport& r : reports) {
    for (const std::string& f : r.features) {
      // Counted for matches at rest too, because this is the number after the slash.
      ++all[f];
      if (r.outcome != "AT_REST")
        ++byOutcome[r.cause.empty() ? r.outcome : r.outcome + " " + r.cause][f];
    }
    // The cause is preferred as the key, so freezes with one cause group together although their
    // details name different squares. Without a cause, Shape evens out the numbers.
    if (r.outcome != "AT_REST")
      ++shapes[r.outcome + " " + (r.cause.empty() ? Shape(r.detail) : r.cause)];
  }
  if (shapes.empty())
    return;
  std::printf("failures by kind:\n");
  for (const auto& [shape, count] : shapes)
    std::printf("  %5d  %s\n", count, shape.c_str());
  std::printf("level features of failed matches (failed / all levels with it):\n");
  for (const auto& [outcome, features] : byOutcome) {
    std::printf("  %s:", outcome.c_str());
    for (const auto& [f, count] : features)
      std::printf(" %s %d/%d", f.c_str(), count, all[f]);
    std::printf("\n");
  }
}

}  // namespace

int RunSoakCommand(std::span<const std::string> args) {
  SoakOptions options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    std::cerr << "duomatch soak: " << e.what() << '\n';
    return 2;
  }
  const auto start = Clock::now();
  std::vector<MatchReport> reports;
  try {
    reports = RunAll(options);
  } catch (const std::exception& e) {
    // A run that can't start its processes prints no partial results and returns 2, like wrong
    // arguments.
    std::cerr << "duomatch soak: " << e.what() << '\n';
    return 2;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::map<std::string, int> counts;
  int turns = 0;
  int drags = 0;
  for (const MatchReport& r : reports) {
    // Keyed by the strings that SoakOutcomeName and Report produce; a renamed outcome has to be
    // changed here and in the printing functions as well.
    ++counts[r.outcome];
    turns += r.turns;
    drags += static_cast<int>(r.dragsWithoutReport.size());
  }
  PrintFailures(options, reports);
  PrintGroups(reports);
  PrintDragsWithoutReport(reports);
  std::printf("turns played %d, drags without a move report %d\n", turns, drags);
  std::printf("soak: matches %zu at rest %d freezes %d refusals %d crashes %d wall %.1f s\n",
              reports.size(), counts["AT_REST"], counts["FREEZE"], counts["REFUSED"],
              counts["CRASH"], wall);
  // Compares against all reports, so an outcome with a name the summary doesn't list still makes
  // the run fail.
  return counts["AT_REST"] == static_cast<int>(reports.size()) ? 0 : 1;
}

}  // namespace duomatch::tools
