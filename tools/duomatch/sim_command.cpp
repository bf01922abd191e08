#include "sim_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "match_options.h"
#include "replay_file.h"
#include "sim_faults.h"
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

// What every host process of a match was given and wrote, for its replay file.
struct Recording {
  std::vector<std::vector<std::string>> hostArgs;
  std::vector<nlohmann::json> entries;
};

class HostProcess {
 public:
  HostProcess(const std::string& executable, const std::vector<std::string>& args, int timeoutMs,
              Recording& recording);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Queues a line; it reaches the host with the next Flush or Await, so the lines of one
  // exchange travel together and wake the host once.
  void Send(const nlohmann::json& line);
  void Flush();
  // Reads until a line with `key` arrives; the host's calls read on the way are kept in
  // calls().
  nlohmann::json Await(const std::string& key);
  // Reads until the state report arrives and returns its board ("currentState"), empty
  // when it has none.
  std::string AwaitBoard();
  // Ends the host's input: it finishes its script and exits.
  void CloseInput();
  std::vector<nlohmann::json>& calls() { return calls_; }
  // Stops the process at once, as a phone ends an app.
  void Kill();
  // The host came to rest at its last "until" and has been sent nothing since that could
  // change it, so another "until" would run no frame.
  bool knownIdle() const { return idle_ && untils_.empty(); }

 private:
  // The next line the host wrote, valid until the next read.
  std::string_view ReadLine();
  // Reads up to the line with `key`, keeping the calls the relay reads on the way.
  std::string_view AwaitLine(std::string_view key);
  // Counts the frames an "until" ran, also for the lines sent after it.
  void SettleUntil(const nlohmann::json& reply);
  std::string ExitText();
  // Waits up to `timeoutMs` for the process to end; false if it still runs.
  bool WaitForExit(int timeoutMs, int* status);

  pid_t pid_ = -1;
  // The folder the child makes its throw-away preferences in. A killed child cannot remove
  // its own, so the relay removes this one once the child has ended.
  std::filesystem::path tempFolder_;
  int toChild_ = -1;
  int fromChild_ = -1;
  int timeoutMs_;
  Recording& recording_;
  int index_ = 0;           // in the recording
  std::int64_t frame_ = 0;  // frames the host has run, as its lines ask (60 a second)
  std::string pendingInput_;
  std::string buffer_;
  std::size_t bufferStart_ = 0;  // of the first line not yet read in buffer_
  std::vector<nlohmann::json> calls_;
  // Per "until" not yet answered: the lines that may change the host sent up to it.
  std::deque<std::int64_t> untils_;
  std::int64_t changes_ = 0;  // lines sent that may change the host
  bool idle_ = false;
  // Recorded lines sent while an "until" was unanswered: their frame is known only once
  // the replies come, so each waits for that many more replies.
  struct Unsettled {
    std::size_t entry;
    std::size_t untilsAhead;
  };
  std::deque<Unsettled> unsettled_;
};
// Where the host would make its own temporary folder: TMPDIR when set, else memory-backed
// /dev/shm when writable (as the host chooses), else the system's temporary folder.
std::filesystem::path TemporaryRoot() {
  const char* chosen = std::getenv("TMPDIR");
  if (chosen != nullptr && *chosen != '\0')
    return chosen;
  if (access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

std::filesystem::path MakeChildTempFolder() {
  std::string pattern = (TemporaryRoot() / "duomatch-sim-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw HostProcessError("cannot create a temporary folder");
  return pattern;
}

// This process's environment with TMPDIR naming `folder`.
std::vector<std::string> ChildEnvironment(const std::filesystem::path& folder) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).substr(0, 7) != "TMPDIR=")
      environment.emplace_back(*e);
  }
  environment.push_back("TMPDIR=" + folder.string());
  return environment;
}

HostProcess::HostProcess(const std::string& executable, const std::vector<std::string>& args,
                         int timeoutMs, Recording& recording)
    : timeoutMs_(timeoutMs), recording_(recording) {
  index_ = static_cast<int>(recording_.hostArgs.size());
  recording_.hostArgs.push_back(args);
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
  tempFolder_ = MakeChildTempFolder();
  std::vector<std::string> environment = ChildEnvironment(tempFolder_);
  std::vector<char*> envp;
  for (std::string& e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  // Spawned, not forked: a fork of this threaded relay makes its heap copy-on-write
  // until the child execs, and every write then stalls all its threads on a TLB flush.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int failed =
      posix_spawn(&pid_, executable.c_str(), &actions, nullptr, raw.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    pid_ = -1;
    for (int fd : {in[0], in[1], out[0], out[1]})
      close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(tempFolder_, ignored);
    throw HostProcessError("cannot start a host: " + std::string(std::strerror(failed)));
  }
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  // A child that died must not kill the relay with SIGPIPE; writes then fail instead.
  signal(SIGPIPE, SIG_IGN);
}

HostProcess::~HostProcess() {
  CloseInput();
  if (fromChild_ >= 0)
    close(fromChild_);
  // End of input ends the host; give it a moment, then stop it.
  if (pid_ > 0 && !WaitForExit(2000, nullptr))
    Kill();
  std::error_code ignored;
  std::filesystem::remove_all(tempFolder_, ignored);
}

void HostProcess::CloseInput() {
  if (toChild_ < 0)
    return;
  // The lines still queued are the script's last; a host that is gone cannot take them.
  try {
    Flush();
  } catch (const HostProcessError&) {
  }
  close(toChild_);
  toChild_ = -1;
}

bool HostProcess::WaitForExit(int timeoutMs, int* status) {
  // A pid descriptor turns readable when the process ends, so the wait is not a poll
  // loop of sleeps; without one (an old kernel) short sleeps stand in.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (fd >= 0) {
    pollfd ended{fd, POLLIN, 0};
    while (poll(&ended, 1, timeoutMs) < 0 && errno == EINTR) {
    }
    close(fd);
  }
  for (;;) {
    if (waitpid(pid_, status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void HostProcess::Kill() {
  pendingInput_.clear();
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

void HostProcess::Send(const nlohmann::json& line) {
  std::string text = line.dump();
  if (!untils_.empty())
    unsettled_.push_back({recording_.entries.size(), untils_.size()});
  recording_.entries.push_back({{"host", index_}, {"frame", frame_}, {"in", text}});
  pendingInput_ += text;
  pendingInput_ += '\n';
  const std::string op = line.value("op", "");
  if (op == "frames")
    frame_ += line.value("n", 0);
  if (op == "seconds")
    frame_ += std::llround(line.value("s", 0.0) * 60);
  // A state report changes nothing; every other line may.
  if (op != "state") {
    ++changes_;
    idle_ = false;
  }
  if (op == "until")
    untils_.push_back(changes_);
}

void HostProcess::Flush() {
  std::size_t written = 0;
  while (written < pendingInput_.size()) {
    const ssize_t n =
        write(toChild_, pendingInput_.data() + written, pendingInput_.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      pendingInput_.clear();
      throw HostProcessError("host closed its input (" + ExitText() + ")");
    }
    written += static_cast<std::size_t>(n);
  }
  pendingInput_.clear();
}

std::string HostProcess::ExitText() {
  int status = 0;
  if (pid_ > 0 && WaitForExit(500, &status)) {
    if (WIFSIGNALED(status))
      return "crashed with signal " + std::to_string(WTERMSIG(status));
    return "exited with " + std::to_string(WEXITSTATUS(status));
  }
  return "still running";
}

std::string_view HostProcess::ReadLine() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
  for (;;) {
    const std::size_t end = buffer_.find('\n', bufferStart_);
    if (end != std::string::npos) {
      const std::string_view line(buffer_.data() + bufferStart_, end - bufferStart_);
      bufferStart_ = end + 1;
      recording_.entries.push_back({{"host", index_}, {"out", std::string(line)}});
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
    // Lines already read go before more are appended, so the buffer stays small.
    buffer_.erase(0, bufferStart_);
    bufferStart_ = 0;
    char chunk[65536];
    const ssize_t n = read(fromChild_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw HostProcessError("host ended its output (" + ExitText() + ")");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

namespace {

// The calls whose arguments the relay reads (see SimMatch::TakeReports); the others are
// only recorded, not parsed.
bool RelayReadsCall(std::string_view line) {
  constexpr std::string_view kCall = R"({"call":")";
  if (!line.starts_with(kCall))
    return true;
  const std::string_view rest = line.substr(kCall.size());
  const std::string_view name = rest.substr(0, rest.find('"'));
  return name == "sendUserMovedEventToServer" || name == "logAnalyticsEventToClevertap";
}

bool StartsWithKey(std::string_view line, std::string_view key) {
  return line.size() > key.size() + 3 && line[0] == '{' && line[1] == '"' &&
         line.substr(2, key.size()) == key && line[2 + key.size()] == '"';
}

nlohmann::json ParseObject(std::string_view text) {
  nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
  if (reply.is_discarded() || !reply.is_object())
    throw HostProcessError("host wrote a line that is not a JSON object: " + std::string(text));
  return reply;
}

// Picks the board out of a state report without building the whole report: the string
// at "state" > "currentState". The rest is only checked to be well-formed JSON.
class BoardOfState final : public nlohmann::json::json_sax_t {
 public:
  std::string board;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t& value) override {
    if (depth_ == 2 && inState_ && key_ == "currentState")
      board = value;
    return Value();
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool key(string_t& value) override {
    if (depth_ <= 2)
      key_ = value;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Value() { return true; }
  bool Open() {
    ++depth_;
    if (depth_ == 2)
      inState_ = key_ == "state";
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool inState_ = false;
  std::string key_;
};

}  // namespace

std::string_view HostProcess::AwaitLine(std::string_view key) {
  Flush();
  for (;;) {
    const std::string_view text = ReadLine();
    if (StartsWithKey(text, key))
      return text;
    if (StartsWithKey(text, "call")) {
      if (RelayReadsCall(text))
        calls_.push_back(ParseObject(text));
      continue;
    }
    // Any other line is read in full.
    nlohmann::json reply = ParseObject(text);
    if (reply.contains(key))
      return text;
    if (!reply.contains("call"))
      throw HostProcessError("unexpected host line: " + std::string(text));
    calls_.push_back(std::move(reply));
  }
}

void HostProcess::SettleUntil(const nlohmann::json& reply) {
  if (untils_.empty())
    throw HostProcessError("host answered an \"until\" it was not sent: " + reply.dump());
  const std::int64_t frames = std::llround(reply.value("s", 0.0) * 60);
  frame_ += frames;
  for (Unsettled& line : unsettled_) {
    recording_.entries[line.entry]["frame"] =
        recording_.entries[line.entry]["frame"].get<std::int64_t>() + frames;
    --line.untilsAhead;
  }
  while (!unsettled_.empty() && unsettled_.front().untilsAhead == 0)
    unsettled_.pop_front();
  idle_ = reply.value("idle", false) && untils_.front() == changes_;
  untils_.pop_front();
}

nlohmann::json HostProcess::Await(const std::string& key) {
  const std::string text(AwaitLine(key));
  nlohmann::json reply = ParseObject(text);
  if (!reply.contains(key))
    throw HostProcessError("unexpected host line: " + text);
  if (reply.contains("idle"))
    SettleUntil(reply);
  return reply;
}

std::string HostProcess::AwaitBoard() {
  const std::string_view text = AwaitLine("state");
  BoardOfState board;
  if (!nlohmann::json::sax_parse(text, &board))
    throw HostProcessError("host wrote a line that is not a JSON object: " + std::string(text));
  return std::move(board.board);
}

// The relay: one match between two host processes through the table server.

struct SimOptions : MatchOptions {
  int matches = 10;
  int jobs = 1;
  // The host processes run with --async: their host calls overlap their frames.
  bool asyncHosts = false;
  // Progress on standard error: by default only when it is a terminal.
  std::optional<bool> progress;
  // plain, mixed, or level files dealt in turn.
  std::string levels = "plain";
  std::vector<server::ColourGrid> levelFiles;
  // The fault classes to inject; each match gets one, in turn.
  std::vector<FaultClass> faults;
  // Where failing matches write their replay files; with recordAll every match does.
  std::string replayDir = "sim-failures";
  bool recordAll = false;
  std::string replay;  // a replay file to play instead of matches
};

void ReadLevelFiles(std::span<const std::string> args, std::size_t& i, SimOptions& options) {
  for (; i + 1 < args.size() && !args[i + 1].starts_with("--"); ++i) {
    const std::string& path = args[i + 1];
    std::ifstream file(path);
    if (!file)
      throw UsageError("cannot read " + path);
    std::stringstream text;
    text << file.rdbuf();
    server::Answer<server::ColourGrid> level = server::ReadLevel(text.str());
    if (!level)
      throw UsageError(path + ": the table server cannot play it: " + level.refusal().reason);
    options.levelFiles.push_back(std::move(level).value());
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
      } else if (arg == "--async-hosts") {
        options.asyncHosts = true;
      } else if (arg == "--levels") {
        options.levels = OptionValue(args, i);
        if (options.levels != "plain" && options.levels != "mixed") {
          options.levels = "files";
          --i;
          ReadLevelFiles(args, i, options);
        }
      } else if (arg == "--faults") {
        const auto faults = ParseFaultList(OptionValue(args, i));
        if (!faults)
          throw UsageError(
              "--faults wants all or a list of pause,reconnect,restart,late,clock,leave");
        options.faults = *faults;
      } else if (arg == "--replay-dir") {
        options.replayDir = OptionValue(args, i);
      } else if (arg == "--record-all") {
        options.recordAll = true;
      } else if (arg == "--replay") {
        options.replay = OptionValue(args, i);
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
  int faults = 0;       // faults injected
  int unexplained = 0;  // differences and reports no injected fault explains
  // BOARD_MISMATCH reports of the first turn start on a level with random colours, which
  // the client drew itself and the server's board repaints.
  int randomRepaints = 0;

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
    faults += other.faults;
    unexplained += other.unexplained;
    randomRepaints += other.randomRepaints;
  }
};

constexpr std::int64_t kStartUtcMs = 1767225600000;
constexpr int kReplyTimeoutMs = 30000;
constexpr double kRestLimitSeconds = 60;
constexpr double kBotThinkSeconds = 1;
// Faults are drawn from their own stream of the match seed; one turn in three gets one.
constexpr std::uint64_t kFaultStream = 0xbb67ae8584caa73bULL;
constexpr int kFaultPercent = 35;

std::unique_ptr<HostProcess> StartHost(const std::string& executable, bool async,
                                       std::uint64_t seed, std::int64_t utcMs,
                                       Recording& recording) {
  std::vector<std::string> args{"--seed", std::to_string(seed), "--utc-ms", std::to_string(utcMs)};
  if (async)
    args.push_back("--async");
  return std::make_unique<HostProcess>(executable, args, kReplyTimeoutMs, recording);
}

// The host processes a match starts with, and the record of what they are given and
// write. Started ahead of the match, they get through their start-up meanwhile.
struct MatchHosts {
  std::uint64_t seed = 0;
  std::unique_ptr<Recording> recording = std::make_unique<Recording>();
  std::unique_ptr<HostProcess> hosts[server::kSeatCount];
  std::string error;  // why they could not be started
};

MatchHosts StartMatchHosts(const SimOptions& options, std::uint64_t seed,
                           const std::string& executable) {
  MatchHosts started;
  started.seed = seed;
  try {
    for (int si = 0; si < server::kSeatCount; ++si) {
      started.hosts[si] =
          StartHost(executable, options.asyncHosts, seed * 2 + si, kStartUtcMs, *started.recording);
    }
  } catch (const std::exception& e) {
    started.error = e.what();
  }
  return started;
}

class SimMatch {
 public:
  SimMatch(const SimOptions& options, MatchHosts started, std::string executable)
      : options_(options),
        seed_(started.seed),
        server_(Config(options, seed_)),
        bot_{server::ColourSource(seed_ * 2 + 1), server::ColourSource(seed_ * 2 + 2)},
        executable_(std::move(executable)),
        recording_(std::move(started.recording)),
        faultRandom_(seed_ ^ kFaultStream) {
    if (!started.error.empty())
      throw HostProcessError(started.error);
    if (!options.faults.empty())
      fault_ = options.faults[(seed_ - options.seed) % options.faults.size()];
    for (int si = 0; si < server::kSeatCount; ++si)
      hosts_[si] = std::move(started.hosts[si]);
  }

  ~SimMatch() { CloseInputs(); }
  // Both hosts end together rather than one after the other.
  void CloseInputs() {
    for (std::unique_ptr<HostProcess>& host : hosts_) {
      if (host)
        host->CloseInput();
    }
  }
  SimMatch(const SimMatch&) = delete;
  SimMatch& operator=(const SimMatch&) = delete;

  std::optional<FaultClass> fault() const { return fault_; }

  void WriteReplayFile(const std::string& path) const {
    Replay replay;
    replay.seed = seed_;
    replay.level = server_.levelJson();
    for (const std::vector<std::string>& args : recording_->hostArgs)
      replay.hosts.push_back(ReplayHost{args, {}, {}});
    WriteReplay(path, replay, recording_->entries);
  }
  // The failure was a host that did not come to rest or did not answer.
  bool froze() const { return freeze_; }

  // Plays the match; a failure of a process or of the protocol ends it with `error` set.
  MatchTotals Run(std::string& error) {
    totals_.matches = 1;
    freeze_ = false;
    try {
      Setup();
      while (!server_.over())
        PlayTurn();
      // Reads what the hosts wrote last, so that the recording holds all of it.
      for (int si = 0; si < server::kSeatCount; ++si) {
        if (hosts_[si])
          ClientBoard(si);
      }
    } catch (const std::exception& e) {
      error = "seed " + std::to_string(seed_) + " turn " + std::to_string(server_.turnNumber()) +
              ": " + e.what();
      totals_.failed = 1;
      freeze_ = std::string(e.what()).find("did not") != std::string::npos;
    }
    totals_.turns = server_.turnNumber();
    totals_.moves = server_.seat(0).moves + server_.seat(1).moves;
    totals_.simulatedSeconds = simulated_;
    return totals_;
  }

  const server::TableServer& server() const { return server_; }

 private:
  void SendParams(int si) {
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

  bool Draw(int percent) { return static_cast<int>(faultRandom_.Below(100)) < percent; }
  int Between(int low, int high) {
    return low + static_cast<int>(faultRandom_.Below(static_cast<std::uint64_t>(high - low + 1)));
  }

  void MarkFault(int si) {
    ++totals_.faults;
    faulted_[si] = true;
  }

  // Background, some seconds of frames while paused, foreground.
  void PauseAfter(int si, int frames) {
    hosts_[si]->Send({{"op", "frames"}, {"n", frames}});
    hosts_[si]->Send({{"op", "pause"}, {"paused", true}});
    const int seconds = Between(1, 8);
    hosts_[si]->Send({{"op", "seconds"}, {"s", seconds}});
    hosts_[si]->Send({{"op", "pause"}, {"paused", false}});
    simulated_ += seconds;
    MarkFault(si);
  }

  // The app is ended and started again; the new one gets its parameters and rejoins.
  void Restart(int si) {
    hosts_[si]->Kill();
    hosts_[si] =
        StartHost(executable_, options_.asyncHosts, seed_ * 2 + si + 1000003, NowMs(), *recording_);
    SendParams(si);
    hosts_[si]->Send(
        {{"op", "event"}, {"code", 1006}, {"json", server_.Rejoin(si, NowMs()).payload.dump()}});
    MarkFault(si);
  }
  static server::TableConfig Config(const SimOptions& options, std::uint64_t seed) {
    server::TableConfig config;
    config.seed = seed;
    // A restarted app rebuilds a full board, so its matches are dealt levels whose every
    // chain is refilled (see StrikeDuringMove).
    const bool restarts =
        !options.faults.empty() &&
        options.faults[(seed - options.seed) % options.faults.size()] == FaultClass::kRestart;
    if (options.levels == "mixed")
      config.level = server::GenerateMixedLevel(seed, restarts);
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
    for (int si = 0; si < server::kSeatCount; ++si)
      SendParams(si);
    Deliver(server_.Start(NowMs()));
  }

  // Both hosts run until idle, side by side; simulated time moves by the longer of the
  // two runs.
  void UntilIdle() {
    AskForRest();
    AwaitRest();
  }

  // A host known to be at rest is not asked: its "until" would run no frame.
  void AskForRest() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      restAsked_[si] = hosts_[si] && !hosts_[si]->knownIdle();
      if (restAsked_[si])
        hosts_[si]->Send({{"op", "until"}, {"idle", true}, {"max_s", kRestLimitSeconds}});
    }
  }

  void FlushAll() {
    for (std::unique_ptr<HostProcess>& host : hosts_) {
      if (host)
        host->Flush();
    }
  }

  void AwaitRest() {
    FlushAll();
    double longest = 0;
    for (int si = 0; si < server::kSeatCount; ++si) {
      if (!hosts_[si] || !restAsked_[si])
        continue;
      const nlohmann::json reply = hosts_[si]->Await("idle");
      TakeReports(si);
      if (!reply.at("idle").get<bool>())
        throw HostProcessError("seat " + std::to_string(si) + "'s board did not come to rest");
      longest = std::max(longest, reply.at("s").get<double>());
    }
    simulated_ += longest;
  }

  void Deliver(const std::vector<server::Outgoing>& events) {
    for (const server::Outgoing& event : events) {
      const bool turnStart = event.code == 1012 && server_.turnNumber() > 1;
      firstTurnStart_ = event.code == 1012 && server_.turnNumber() == 1;
      if (turnStart) {
        BeforeTurnStart();
        AskForBoards();
      }
      for (int si = 0; si < server::kSeatCount; ++si) {
        if (!hosts_[si] || (event.seat != server::Outgoing::kEverySeat && event.seat != si))
          continue;
        // Both clocks read the server's time, so a turn start is as old on each seat,
        // unless the event is to arrive late.
        const bool late = turnStart && lateMs_[si] > 0;
        hosts_[si]->Send({{"op", "time"}, {"utc_ms", NowMs() + (late ? lateMs_[si] : 0)}});
        hosts_[si]->Send({{"op", "event"}, {"code", event.code}, {"json", event.payload.dump()}});
        if (event.code == 5024 && pauseOnReplay_[si]) {
          pauseOnReplay_[si] = false;
          PauseAfter(si, Between(1, 40));
        }
      }
      AskForRest();
      // The next turn's seat shows its board to its bot once at rest, then spends the
      // bot's thinking time; asked now, the report comes with this exchange and the host
      // thinks while the bot chooses. Faults may still strike before the move.
      const bool last = &event == &events.back();
      if (event.code == 1012 && last && !fault_ && !server_.over()) {
        AskForBoard(server_.turnSeat());
        SendThinkingTime(server_.turnSeat());
      }
      if (turnStart)
        CompareBoards();
      AwaitRest();
      firstTurnStart_ = false;
      if (turnStart)
        AfterTurnStart();
    }
  }

  // Faults that strike between a move result and the next turn start.
  void BeforeTurnStart() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      if (!hosts_[si])
        continue;
      if (rejoin_[si]) {
        rejoin_[si] = false;
        hosts_[si]->Send({{"op", "event"},
                          {"code", 1006},
                          {"json", server_.Rejoin(si, NowMs() - staleInfoMs_[si]).payload.dump()}});
        staleInfoMs_[si] = 0;
      }
      if (restart_[si]) {
        restart_[si] = false;
        Restart(si);
      }
    }
    UntilIdle();
  }

  // A faulted seat must agree with the server once the turn start has repainted its board.
  void AfterTurnStart() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      lateMs_[si] = 0;
      if (!hosts_[si] || !faulted_[si])
        continue;
      faulted_[si] = false;
      const std::string board = ClientBoard(si);
      if (board != server_.board().CurrentState()) {
        ++totals_.unexplained;
        std::lock_guard lock(OutputMutex());
        std::cerr << "seed " << seed_ << " turn " << server_.turnNumber() << " seat " << si
                  << ": after the turn start, client board " << board << " server board "
                  << server_.board().CurrentState() << '\n';
      }
    }
  }

  // The board of host `si` now, or as asked for beforehand with AskForBoard (nothing
  // was sent to it since that could change it).
  std::string ClientBoard(int si) {
    if (!boardAsked_[si])
      AskForBoard(si);
    boardAsked_[si] = false;
    return AwaitClientBoard(si);
  }

  void SendThinkingTime(int si) {
    hosts_[si]->Send({{"op", "seconds"}, {"s", kBotThinkSeconds}});
    thinkingSent_[si] = true;
  }

  void AskForBoard(int si) {
    hosts_[si]->Send({{"op", "state"}});
    boardAsked_[si] = true;
  }

  // The board of the state report asked of host `si`.
  std::string AwaitClientBoard(int si) {
    FlushAll();
    std::string board = hosts_[si]->AwaitBoard();
    TakeReports(si);
    return board;
  }

  // Both hosts report side by side, before they are sent the turn start.
  void AskForBoards() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      if (hosts_[si])
        hosts_[si]->Send({{"op", "state"}});
    }
  }

  // Compares the boards asked for with AskForBoards.
  void CompareBoards() {
    for (int si = 0; si < server::kSeatCount; ++si) {
      if (!hosts_[si])
        continue;
      const std::string board = AwaitClientBoard(si);
      if (board != server_.board().CurrentState()) {
        ++totals_.boardsDiffering;
        // A faulted seat is compared again after the turn start has repainted it.
        if (!faulted_[si])
          ++totals_.unexplained;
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
        if (report == "BOARD_MISMATCH" && firstTurnStart_ && server_.board().HasRandom()) {
          ++totals_.randomRepaints;
          continue;
        }
        if (report == "BOARD_MISMATCH")
          ++totals_.boardMismatches;
        if (report == "SCORE_MISMATCH")
          ++totals_.scoreMismatches;
        if (report.ends_with("_MISMATCH") && !(faulted_[si] && fault_ && ExplainsReports(*fault_)))
          ++totals_.unexplained;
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
    // Squares under a solid are left out of the client's board; they keep the server's.
    const std::vector<char> underSolid = truth.UnderSolid();
    std::size_t next = 0;
    for (int s = 0; s < grid.size(); ++s) {
      if (grid.at(s) >= 0 && underSolid[static_cast<std::size_t>(s)] == 0)
        grid.set(s, board[next++] - '0');
    }
    return grid;
  }

  // The server's events for a report of a seat; a refusal fails the match with its reason.
  static std::vector<server::Outgoing> Accepted(
      server::Answer<std::vector<server::Outgoing>> answer) {
    if (!answer)
      throw HostProcessError("the table server refused the " + answer.refusal().reason);
    return std::move(answer).value();
  }

  void PlayTurn() {
    const int seat = server_.turnSeat();
    moves_[seat].clear();
    const bool strike = fault_ && Draw(kFaultPercent);
    if (strike && *fault_ == FaultClass::kLeave) {
      // The opponent leaves before this move: its app is gone, the match ends.
      const int leaver = 1 - seat;
      hosts_[leaver]->Kill();
      hosts_[leaver].reset();
      ++totals_.faults;
      Deliver(Accepted(server_.OnLeave(leaver)));
      return;
    }
    const server::ColourGrid grid = GridOf(ClientBoard(seat));
    if (!thinkingSent_[seat])
      SendThinkingTime(seat);
    thinkingSent_[seat] = false;
    simulated_ += kBotThinkSeconds;
    // The host runs the thinking time while the bot chooses.
    hosts_[seat]->Flush();
    const server::Swap swap =
        server::ChooseSwap(options_.bot, grid, server_.config().rules, bot_[seat]);
    hosts_[seat]->Send(
        {{"op", "drag"}, {"sq", swap.a}, {"dir", DirectionName(swap, server_.board().cols())}});
    if (strike)
      StrikeDuringMove(seat);
    UntilIdle();
    std::vector<server::Outgoing> events;
    if (moves_[seat].empty()) {
      events = Accepted(server_.OnTimeout(NowMs()));
    } else {
      const server::Swap reported = moves_[seat].front();
      events = Accepted(server_.OnMove(seat, reported.a, reported.b, NowMs()));
      totals_.cascadeSteps += server_.lastOutcome().cascadeSteps;
      if (moves_[seat].size() > 1)
        throw HostProcessError("seat reported more than one move in its turn");
    }
    Deliver(events);
  }

  bool EveryChainFed() const {
    const server::ColourGrid& board = server_.board();
    for (const std::vector<int>& chain : board.Chains()) {
      if (!board.IsEntry(chain.front()))
        return false;
    }
    return true;
  }

  // Injects this match's fault class into the turn of `seat`, just after its drag.
  void StrikeDuringMove(int seat) {
    const int si = Between(0, 1);
    switch (*fault_) {
      case FaultClass::kPause:
        if (si == seat)
          PauseAfter(si, Between(1, 40));  // mid-cascade
        else
          pauseOnReplay_[si] = true;  // mid-replay of the move result
        break;
      case FaultClass::kReconnect:
        hosts_[si]->Send({{"op", "frames"}, {"n", Between(0, 60)}});
        hosts_[si]->Send({{"op", "retry"}, {"connecting", true}});
        rejoin_[si] = true;
        MarkFault(si);
        break;
      case FaultClass::kRestart:
        // A restarted app builds its board from the level, full; where no entry square
        // feeds a chain the server's board has empty squares that no later repaint can
        // empty on the client, so such levels are not restarted.
        restart_[si] = EveryChainFed();
        break;
      case FaultClass::kLate:
        // A turn start that spent seconds on the way, or a table info sent seconds ago.
        if (Draw(50)) {
          lateMs_[si] = Between(1000, (options_.turnTime - 1) * 1000);
        } else {
          rejoin_[si] = true;
          staleInfoMs_[si] = Between(1000, 10000);
        }
        MarkFault(si);
        break;
      case FaultClass::kClock:
        // The turn's clock runs out while the swap is under way.
        hosts_[seat]->Send({{"op", "frames"}, {"n", Between(1, 20)}});
        hosts_[seat]->Send({{"op", "seconds"}, {"s", options_.turnTime + 1}});
        simulated_ += options_.turnTime + 1;
        MarkFault(seat);
        break;
      case FaultClass::kLeave:
        break;
    }
  }

  static std::mutex& OutputMutex() {
    static std::mutex mutex;
    return mutex;
  }

  const SimOptions& options_;
  std::uint64_t seed_;
  server::TableServer server_;
  server::ColourSource bot_[server::kSeatCount];
  std::string executable_;
  // Held by pointer, since the hosts keep a reference to it from before the match.
  std::unique_ptr<Recording> recording_;
  std::unique_ptr<HostProcess> hosts_[server::kSeatCount];
  std::vector<server::Swap> moves_[server::kSeatCount];
  bool freeze_ = false;
  // The first turn start is on its way: it repaints the level's random colours.
  bool firstTurnStart_ = false;
  std::optional<FaultClass> fault_;
  server::ColourSource faultRandom_;
  // Per seat: a fault struck since the last turn start, and what is still to come.
  bool faulted_[server::kSeatCount] = {false, false};
  // Per seat: an "until" of the exchange under way, a state report asked and not read.
  bool restAsked_[server::kSeatCount] = {false, false};
  bool boardAsked_[server::kSeatCount] = {false, false};
  bool thinkingSent_[server::kSeatCount] = {false, false};
  bool pauseOnReplay_[server::kSeatCount] = {false, false};
  bool rejoin_[server::kSeatCount] = {false, false};
  bool restart_[server::kSeatCount] = {false, false};
  std::int64_t lateMs_[server::kSeatCount] = {0, 0};
  std::int64_t staleInfoMs_[server::kSeatCount] = {0, 0};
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
  if (t.randomRepaints != 0)
    std::printf("  random colours repainted at the first turn start: BOARD_MISMATCH %d\n",
                t.randomRepaints);
  if (match.fault())
    std::printf("  fault %s injected %d unexplained %d\n", FaultName(*match.fault()), t.faults,
                t.unexplained);
  std::fflush(stdout);
}

struct FaultTotals {
  int matches = 0;
  int injected = 0;
  int freezes = 0;
  int failures = 0;
  int unexplained = 0;
};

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

// Hands out the matches in order of their seeds, each with its host processes already
// started: taking one starts the next one's, which get through their start-up while
// the match just taken plays.
class MatchQueue {
 public:
  MatchQueue(const SimOptions& options, const std::string& executable)
      : options_(options), executable_(executable) {}

  std::optional<MatchHosts> Take() {
    const std::lock_guard lock(mutex_);
    if (!ready_)
      ready_ = Start();
    std::optional<MatchHosts> taken = std::move(ready_);
    ready_ = Start();
    return taken;
  }

 private:
  std::optional<MatchHosts> Start() {
    if (next_ >= options_.matches)
      return std::nullopt;
    return StartMatchHosts(options_, options_.seed + static_cast<std::uint64_t>(next_++),
                           executable_);
  }

  const SimOptions& options_;
  const std::string& executable_;
  std::mutex mutex_;
  int next_ = 0;
  std::optional<MatchHosts> ready_;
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
  if (!options.replay.empty())
    return RunSimReplay(options.replay, executable);
  const auto wallStart = std::chrono::steady_clock::now();
  MatchTotals totals;
  std::mutex totalsMutex;
  FaultTotals perFault[std::size(kAllFaults)];
  Progress progress(options.progress.value_or(isatty(STDERR_FILENO) != 0), options.matches);
  MatchQueue queue(options, executable);
  auto worker = [&] {
    // The last match played: its hosts exit while the next one plays.
    std::unique_ptr<SimMatch> ended;
    while (std::optional<MatchHosts> started = queue.Take()) {
      const std::uint64_t seed = started->seed;
      std::string error;
      MatchTotals result;
      std::optional<FaultClass> fault;
      bool froze = false;
      std::unique_ptr<SimMatch> current;
      try {
        current = std::make_unique<SimMatch>(options, std::move(*started), executable);
        SimMatch& match = *current;
        result = match.Run(error);
        fault = match.fault();
        froze = match.froze();
        const bool failing = result.failed != 0 || result.unexplained != 0 ||
                             (options.faults.empty() &&
                              (result.boardMismatches != 0 || result.scoreMismatches != 0 ||
                               result.boardsDiffering != 0));
        std::string replayPath;
        if (failing || options.recordAll) {
          std::filesystem::create_directories(options.replayDir);
          replayPath = options.replayDir + "/seed-" + std::to_string(seed) + ".replay.jsonl";
          match.WriteReplayFile(replayPath);
        }
        PrintMatch(seed, result, match, error);
        if (failing) {
          std::lock_guard lock(SimMatch::Output());
          std::printf("  replay: %s (duomatch sim --replay %s)\n", replayPath.c_str(),
                      replayPath.c_str());
        }
        match.CloseInputs();
      } catch (const std::exception& e) {
        result.matches = 1;
        result.failed = 1;
        std::lock_guard lock(SimMatch::Output());
        std::printf("match seed %llu: FAILED to start: %s\n", static_cast<unsigned long long>(seed),
                    e.what());
      }
      // The match before goes now: its hosts had this whole match to exit.
      ended = std::move(current);
      {
        std::lock_guard lock(totalsMutex);
        totals.Add(result);
        if (fault) {
          FaultTotals& f = perFault[static_cast<std::size_t>(*fault)];
          ++f.matches;
          f.injected += result.faults;
          f.freezes += froze ? 1 : 0;
          f.failures += result.failed != 0 && !froze ? 1 : 0;
          f.unexplained += result.unexplained;
        }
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
  if (totals.randomRepaints != 0)
    std::printf("random colours repainted at the first turn start: BOARD_MISMATCH %d\n",
                totals.randomRepaints);
  if (!options.faults.empty()) {
    for (FaultClass fault : options.faults) {
      const FaultTotals& f = perFault[static_cast<std::size_t>(fault)];
      std::printf("faults %s: matches %d injected %d freezes %d other failures %d unexplained %d\n",
                  FaultName(fault), f.matches, f.injected, f.freezes, f.failures, f.unexplained);
    }
    // Under faults the flags hold reports back and boards are compared after the repaint,
    // so only what no fault explains counts.
    return totals.failed == 0 && totals.unexplained == 0 ? 0 : 1;
  }
  const bool clean = totals.failed == 0 && totals.boardMismatches == 0 &&
                     totals.scoreMismatches == 0 && totals.boardsDiffering == 0;
  return clean ? 0 : 1;
}

}  // namespace duomatch::tools
