#include "sim_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "match_options.h"
#include "table_server/bots.h"
#include "table_server/level_generator.h"
#include "table_server/table_server.h"

namespace duomatch::tools {

namespace {

// One `duomatch host` child process spoken to over pipes with its JSON-lines protocol.
// Every wait for a line is bounded, so a hung child is found, not waited for.

// The child crashed, hung or broke the protocol.
struct HostProcessError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HostProcess {
 public:
  HostProcess(const std::string& executable, const std::vector<std::string>& args, int timeoutMs);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  void Send(const nlohmann::json& line);
  // Sends `line` and reads until a line with `key` arrives; the host's calls read on
  // the way are kept in calls().
  nlohmann::json Request(const nlohmann::json& line, const std::string& key);
  std::vector<nlohmann::json>& calls() { return calls_; }

 private:
  std::string ReadLine();
  std::string ExitText();

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  int timeoutMs_;
  std::string buffer_;
  std::vector<nlohmann::json> calls_;
};
HostProcess::HostProcess(const std::string& executable, const std::vector<std::string>& args,
                         int timeoutMs)
    : timeoutMs_(timeoutMs) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
    throw HostProcessError("cannot create pipes");
  std::vector<std::string> argv{executable, "host"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv)
    raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0)
    throw HostProcessError("cannot fork");
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0)
      dup2(devNull, STDERR_FILENO);
    execv(executable.c_str(), raw.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  // A child that died must not kill the relay with SIGPIPE; writes then fail instead.
  signal(SIGPIPE, SIG_IGN);
}

HostProcess::~HostProcess() {
  if (toChild_ >= 0)
    close(toChild_);
  if (fromChild_ >= 0)
    close(fromChild_);
  if (pid_ <= 0)
    return;
  // End of input ends the host; give it a moment, then stop it.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void HostProcess::Send(const nlohmann::json& line) {
  std::string text = line.dump() + "\n";
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(toChild_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw HostProcessError("host closed its input (" + ExitText() + ")");
    written += static_cast<std::size_t>(n);
  }
}

std::string HostProcess::ExitText() {
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (WIFSIGNALED(status))
        return "crashed with signal " + std::to_string(WTERMSIG(status));
      return "exited with " + std::to_string(WEXITSTATUS(status));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "still running";
}

std::string HostProcess::ReadLine() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0)
      throw HostProcessError("host did not answer within " + std::to_string(timeoutMs_) + " ms");
    pollfd fd{fromChild_, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      continue;
    char chunk[65536];
    const ssize_t n = read(fromChild_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw HostProcessError("host ended its output (" + ExitText() + ")");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

nlohmann::json HostProcess::Request(const nlohmann::json& line, const std::string& key) {
  Send(line);
  for (;;) {
    const std::string text = ReadLine();
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
      throw HostProcessError("host wrote a line that is not a JSON object: " + text);
    if (reply.contains(key))
      return reply;
    if (reply.contains("call"))
      calls_.push_back(std::move(reply));
    else
      throw HostProcessError("unexpected host line: " + text);
  }
}

// The relay: one match between two host processes through the table server.

struct SimOptions : MatchOptions {
  int matches = 10;
  int jobs = 1;
  // Progress on standard error: by default only when it is a terminal.
  std::optional<bool> progress;
  // plain, mixed, or level files dealt in turn.
  std::string levels = "plain";
  std::vector<server::ColourGrid> levelFiles;
};

void ReadLevelFiles(std::span<const std::string> args, std::size_t& i, SimOptions& options) {
  for (; i + 1 < args.size() && !args[i + 1].starts_with("--"); ++i) {
    const std::string& path = args[i + 1];
    std::ifstream file(path);
    if (!file)
      throw UsageError("cannot read " + path);
    std::stringstream text;
    text << file.rdbuf();
    try {
      options.levelFiles.push_back(server::ReadLevel(text.str()));
    } catch (const server::UnsupportedLevel& e) {
      throw UsageError(path + ": the table server cannot play " + e.what());
    } catch (const std::exception& e) {
      throw UsageError(path + ": not a level: " + e.what());
    }
  }
}

SimOptions ParseOptions(std::span<const std::string> args) {
  SimOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (ParseMatchOption(args, i, options))
      continue;
    try {
      if (arg == "--matches") {
        options.matches = std::stoi(OptionValue(args, i));
        if (options.matches < 1)
          throw UsageError("--matches must be at least 1");
      } else if (arg == "--levels") {
        options.levels = OptionValue(args, i);
        if (options.levels != "plain" && options.levels != "mixed") {
          options.levels = "files";
          --i;
          ReadLevelFiles(args, i, options);
        }
      } else if (arg == "--progress") {
        options.progress = true;
      } else if (arg == "--no-progress") {
        options.progress = false;
      } else if (arg == "--jobs") {
        options.jobs = std::stoi(OptionValue(args, i));
        if (options.jobs < 1 || options.jobs > 256)
          throw UsageError("--jobs must be 1 to 256");
      } else {
        throw UsageError("unknown option " + arg);
      }
    } catch (const std::logic_error&) {
      throw UsageError("bad value for " + arg);
    }
  }
  return options;
}

struct MatchTotals {
  int matches = 0;
  int failed = 0;
  int turns = 0;
  int moves = 0;
  int cascadeSteps = 0;
  int boardMismatches = 0;
  int scoreMismatches = 0;
  int boardsDiffering = 0;
  double simulatedSeconds = 0;

  void Add(const MatchTotals& other) {
    matches += other.matches;
    failed += other.failed;
    turns += other.turns;
    moves += other.moves;
    cascadeSteps += other.cascadeSteps;
    boardMismatches += other.boardMismatches;
    scoreMismatches += other.scoreMismatches;
    boardsDiffering += other.boardsDiffering;
    simulatedSeconds += other.simulatedSeconds;
  }
};

constexpr std::int64_t kStartUtcMs = 1767225600000;
constexpr int kReplyTimeoutMs = 30000;
constexpr double kRestLimitSeconds = 60;
constexpr double kBotThinkSeconds = 1;

class SimMatch {
 public:
  SimMatch(const SimOptions& options, std::uint64_t seed, std::string executable)
      : options_(options),
        seed_(seed),
        server_(Config(options, seed)),
        bot_{server::ColourSource(seed * 2 + 1), server::ColourSource(seed * 2 + 2)} {
    for (int si = 0; si < server::kSeatCount; ++si) {
      hosts_[si] = std::make_unique<HostProcess>(
          executable,
          std::vector<std::string>{"--seed", std::to_string(seed * 2 + si), "--utc-ms",
                                   std::to_string(kStartUtcMs)},
          kReplyTimeoutMs);
    }
  }

  // Plays the match; a failure of a process or of the protocol ends it with `error` set.
  MatchTotals Run(std::string& error) {
    totals_.matches = 1;
    try {
      Setup();
      while (!server_.over())
        PlayTurn();
    } catch (const std::exception& e) {
      error = "seed " + std::to_string(seed_) + " turn " + std::to_string(server_.turnNumber()) +
              ": " + e.what();
      totals_.failed = 1;
    }
    totals_.turns = server_.turnNumber();
    totals_.moves = server_.seat(0).moves + server_.seat(1).moves;
    totals_.simulatedSeconds = simulated_;
    return totals_;
  }

  const server::TableServer& server() const { return server_; }

 private:
  static server::TableConfig Config(const SimOptions& options, std::uint64_t seed) {
    server::TableConfig config;
    config.seed = seed;
    if (options.levels == "mixed")
      config.level = server::GenerateMixedLevel(seed);
    if (!options.levelFiles.empty())
      config.level = options.levelFiles[(seed - options.seed) % options.levelFiles.size()];
    config.movesPerSeat = options.moves;
    config.turnSeconds = options.turnTime;
    return config;
  }

  std::int64_t NowMs() const {
    return kStartUtcMs + static_cast<std::int64_t>(std::llround(simulated_ * 1000));
  }

  void Setup() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      hosts_[si]->Send({{"op", "frames"}, {"n", 2}});
      hosts_[si]->Send({{"op", "params"},
                        {"uid", server_.config().uids[si]},
                        {"skew", 0},
                        {"turnTime", options_.turnTime},
                        {"lang", "en"},
                        {"music", false},
                        {"sound", false},
                        {"debug", false},
                        {"stuck", 30}});
    }
    Deliver(server_.Start(NowMs()));
  }

  // Both hosts run until idle; simulated time moves by the longer of the two runs.
  void UntilIdle() {
    double longest = 0;
    for (int si = 0; si < server::kSeatCount; ++si) {
      const nlohmann::json reply = hosts_[si]->Request(
          {{"op", "until"}, {"idle", true}, {"max_s", kRestLimitSeconds}}, "idle");
      TakeReports(si);
      if (!reply.at("idle").get<bool>())
        throw HostProcessError("seat " + std::to_string(si) + "'s board did not come to rest");
      longest = std::max(longest, reply.at("s").get<double>());
    }
    simulated_ += longest;
  }

  void Deliver(const std::vector<server::Outgoing>& events) {
    for (const server::Outgoing& event : events) {
      if (event.code == 1012 && server_.turnNumber() > 1)
        CompareBoards();
      for (int si = 0; si < server::kSeatCount; ++si) {
        if (event.seat != server::Outgoing::kEverySeat && event.seat != si)
          continue;
        // Both clocks read the server's time, so a turn start is as old on each seat.
        hosts_[si]->Send({{"op", "time"}, {"utc_ms", NowMs()}});
        hosts_[si]->Send({{"op", "event"}, {"code", event.code}, {"json", event.payload.dump()}});
      }
      UntilIdle();
    }
  }

  std::string ClientBoard(int si) {
    const nlohmann::json reply = hosts_[si]->Request({{"op", "state"}}, "state");
    TakeReports(si);
    const nlohmann::json& state = reply.at("state");
    const auto it = state.find("currentState");
    return it != state.end() && it->is_string() ? it->get<std::string>() : std::string();
  }

  void CompareBoards() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      const std::string board = ClientBoard(si);
      if (board != server_.board().CurrentState()) {
        ++totals_.boardsDiffering;
        std::lock_guard lock(OutputMutex());
        std::cerr << "seed " << seed_ << " turn " << server_.turnNumber() << " seat " << si
                  << ": client board " << board << " server board "
                  << server_.board().CurrentState() << '\n';
      }
    }
  }

  // Counts the mismatch reports among the calls a host made and keeps its move reports.
  void TakeReports(int si) {
    for (const nlohmann::json& call : hosts_[si]->calls()) {
      const std::string name = call.value("call", "");
      const nlohmann::json& args = call.contains("args") ? call["args"] : nlohmann::json();
      if (name == "sendUserMovedEventToServer" && args.size() == 2 && args[0].is_number_integer() &&
          args[1].is_number_integer()) {
        moves_[si].push_back({args[0].get<int>(), args[1].get<int>()});
      } else if (name == "logAnalyticsEventToClevertap" && !args.empty() && args[0].is_string()) {
        const std::string report = args[0].get<std::string>();
        if (report == "BOARD_MISMATCH")
          ++totals_.boardMismatches;
        if (report == "SCORE_MISMATCH")
          ++totals_.scoreMismatches;
        if (report.ends_with("_MISMATCH")) {
          std::lock_guard lock(OutputMutex());
          std::cerr << "seed " << seed_ << " turn " << server_.turnNumber() << " seat " << si
                    << ": " << report << ' ' << (args.size() > 1 ? args[1].dump() : "") << '\n';
        }
      }
    }
    hosts_[si]->calls().clear();
  }

  static std::string DirectionName(const server::Swap& swap, int cols) {
    if (swap.b == swap.a + 1)
      return "right";
    if (swap.b == swap.a - 1)
      return "left";
    return swap.b == swap.a + cols ? "down" : "up";
  }

  server::ColourGrid GridOf(const std::string& board) const {
    // The client prints the squares that hold a piece; holes and empty squares are the
    // server's, which the client agrees with whenever the boards compare equal.
    const server::ColourGrid& truth = server_.board();
    if (board.size() != truth.CurrentState().size())
      return truth;
    server::ColourGrid grid = truth;
    std::size_t next = 0;
    for (int s = 0; s < grid.size(); ++s) {
      if (grid.at(s) >= 0)
        grid.set(s, board[next++] - '0');
    }
    return grid;
  }

  void PlayTurn() {
    const int seat = server_.turnSeat();
    moves_[seat].clear();
    const server::Swap swap = server::ChooseSwap(options_.bot, GridOf(ClientBoard(seat)),
                                                 server_.config().rules, bot_[seat]);
    simulated_ += kBotThinkSeconds;
    hosts_[seat]->Send({{"op", "seconds"}, {"s", kBotThinkSeconds}});
    hosts_[seat]->Send(
        {{"op", "drag"}, {"sq", swap.a}, {"dir", DirectionName(swap, server_.board().cols())}});
    UntilIdle();
    std::vector<server::Outgoing> events;
    if (moves_[seat].empty()) {
      events = server_.OnTimeout(NowMs());
    } else {
      const server::Swap reported = moves_[seat].front();
      std::optional<server::MoveRefused> refused;
      events = server_.OnMove(seat, reported.a, reported.b, NowMs(), refused);
      if (refused)
        throw HostProcessError("move refused: " + refused->reason);
      totals_.cascadeSteps += server_.lastOutcome().cascadeSteps;
      if (moves_[seat].size() > 1)
        throw HostProcessError("seat reported more than one move in its turn");
    }
    Deliver(events);
  }

  static std::mutex& OutputMutex() {
    static std::mutex mutex;
    return mutex;
  }

  const SimOptions& options_;
  std::uint64_t seed_;
  server::TableServer server_;
  server::ColourSource bot_[server::kSeatCount];
  std::unique_ptr<HostProcess> hosts_[server::kSeatCount];
  std::vector<server::Swap> moves_[server::kSeatCount];
  MatchTotals totals_;
  double simulated_ = 0;

 public:
  static std::mutex& Output() { return OutputMutex(); }
};

std::string OwnExecutable() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("duomatch") : path.string();
}

void PrintMatch(std::uint64_t seed, const MatchTotals& t, const SimMatch& match,
                const std::string& error) {
  std::lock_guard lock(SimMatch::Output());
  std::printf(
      "match seed %llu: %s turns %d moves %d cascade steps %d scores %d:%d BOARD_MISMATCH %d "
      "SCORE_MISMATCH %d boards differing %d\n",
      static_cast<unsigned long long>(seed), error.empty() ? "ended" : "FAILED", t.turns, t.moves,
      t.cascadeSteps, match.server().seat(0).score, match.server().seat(1).score, t.boardMismatches,
      t.scoreMismatches, t.boardsDiffering);
  if (!error.empty())
    std::printf("  %s\n", error.c_str());
  std::fflush(stdout);
}

// One line on standard error, redrawn after every match; standard output stays as it is,
// so the same seed still prints the same lines.
class Progress {
 public:
  Progress(bool shown, int matches)
      : shown_(shown), matches_(matches), start_(std::chrono::steady_clock::now()) {}

  void MatchDone(bool failed) {
    if (!shown_)
      return;
    std::lock_guard lock(SimMatch::Output());
    ++done_;
    failed_ += failed ? 1 : 0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = wall > 0 ? done_ / wall : 0;
    const double left = rate > 0 ? (matches_ - done_) / rate : 0;
    std::fprintf(stderr, "\rsim: %d/%d matches, %d failed, %.1f matches/s, %.0f s left\033[K",
                 done_, matches_, failed_, rate, left);
    if (done_ == matches_)
      std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  bool shown_;
  int matches_;
  int done_ = 0;
  int failed_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

int RunSimCommand(std::span<const std::string> args) {
  SimOptions options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    std::cerr << "duomatch sim: " << e.what() << '\n';
    return 2;
  }
  const std::string executable = OwnExecutable();
  const auto wallStart = std::chrono::steady_clock::now();
  MatchTotals totals;
  std::mutex totalsMutex;
  Progress progress(options.progress.value_or(isatty(STDERR_FILENO) != 0), options.matches);
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int index = next++; index < options.matches; index = next++) {
      const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(index);
      std::string error;
      MatchTotals result;
      try {
        SimMatch match(options, seed, executable);
        result = match.Run(error);
        PrintMatch(seed, result, match, error);
      } catch (const std::exception& e) {
        result.matches = 1;
        result.failed = 1;
        std::lock_guard lock(SimMatch::Output());
        std::printf("match seed %llu: FAILED to start: %s\n", static_cast<unsigned long long>(seed),
                    e.what());
      }
      {
        std::lock_guard lock(totalsMutex);
        totals.Add(result);
      }
      progress.MatchDone(result.failed != 0 || result.boardMismatches != 0 ||
                         result.scoreMismatches != 0 || result.boardsDiffering != 0);
    }
  };
  std::vector<std::thread> workers;
  for (int j = 0; j < std::min(options.jobs, options.matches); ++j)
    workers.emplace_back(worker);
  for (std::thread& t : workers)
    t.join();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf(
      "total: matches %d failed %d turns %d moves %d cascade steps %d BOARD_MISMATCH %d "
      "SCORE_MISMATCH %d boards differing %d simulated %.1f s wall %.2f s ratio %.1f\n",
      totals.matches, totals.failed, totals.turns, totals.moves, totals.cascadeSteps,
      totals.boardMismatches, totals.scoreMismatches, totals.boardsDiffering,
      totals.simulatedSeconds, wall, wall > 0 ? totals.simulatedSeconds / wall : 0.0);
  const bool clean = totals.failed == 0 && totals.boardMismatches == 0 &&
                     totals.scoreMismatches == 0 && totals.boardsDiffering == 0;
  return clean ? 0 : 1;
}

}  // namespace duomatch::tools
