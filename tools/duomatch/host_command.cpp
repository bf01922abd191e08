#include "host_command.h"

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "display.h"
#include "duomatch/duomatch.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/sound.h"
#include "engine/vibration.h"
#include "host_thread.h"
#include "module/module_impl.h"
#include "replay_file.h"
#include "scripted_host.h"
#include "state_report.h"

namespace duomatch::tools {

namespace {

using nlohmann::json;

struct HostOptions {
  bool noBridge = false;
  std::string prefsPath;
  std::uint64_t seed = 1;
  std::int64_t utcMs = 1767225600000;
  int fps = 60;
  int screenWidth = 1080;
  int screenHeight = 1920;
  // A window shows the match and takes the mouse and Escape; frames run in real time.
  bool window = false;
  // Host calls do not wait: frames go on while the host thread is inside the module.
  bool async = false;
};

// A script line that cannot be run: the message names what is wrong.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string NextValue(std::span<const std::string> args, std::size_t& i) {
  if (i + 1 >= args.size())
    throw ScriptError("option " + args[i] + " needs a value");
  return args[++i];
}

void ParseScreen(const std::string& text, HostOptions& options) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos)
    throw ScriptError("--screen wants WxH");
  options.screenWidth = std::stoi(text.substr(0, x));
  options.screenHeight = std::stoi(text.substr(x + 1));
  if (options.screenWidth < 1 || options.screenHeight < 1 || options.screenWidth > 10000 ||
      options.screenHeight > 10000) {
    throw ScriptError("--screen sizes must be 1 to 10000");
  }
}

HostOptions ParseOptions(std::span<const std::string> args) {
  HostOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    try {
      if (arg == "--no-bridge") {
        options.noBridge = true;
      } else if (arg == "--window") {
        options.window = true;
      } else if (arg == "--async") {
        options.async = true;
      } else if (arg == "--prefs") {
        options.prefsPath = NextValue(args, i);
      } else if (arg == "--seed") {
        options.seed = std::stoull(NextValue(args, i));
      } else if (arg == "--utc-ms") {
        options.utcMs = std::stoll(NextValue(args, i));
      } else if (arg == "--screen") {
        ParseScreen(NextValue(args, i), options);
      } else if (arg == "--fps") {
        options.fps = std::stoi(NextValue(args, i));
        if (options.fps < 1 || options.fps > 1000)
          throw ScriptError("--fps must be 1 to 1000");
      } else {
        throw ScriptError("unknown option " + arg);
      }
    } catch (const std::logic_error&) {
      throw ScriptError("bad value for " + arg);
    }
  }
  return options;
}

// A fresh preference file in a new temporary folder, removed when the host ends.
class TemporaryPrefs {
 public:
  TemporaryPrefs() {
    std::string pattern = (TemporaryRoot() / "duomatch-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw ScriptError("cannot create a temporary folder");
    folder_ = pattern;
  }
  ~TemporaryPrefs() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path() const { return (folder_ / "prefs.json").string(); }

 private:
  // The folder lives only for the run: unless TMPDIR names a place, a memory-backed one
  // where there is one, since making and removing it on a disk's journal costs more than
  // the rest of the host's start.
  static std::filesystem::path TemporaryRoot() {
    const char* chosen = std::getenv("TMPDIR");
    if ((chosen == nullptr || *chosen == '\0') && access("/dev/shm", W_OK | X_OK) == 0)
      return "/dev/shm";
    return std::filesystem::temp_directory_path();
  }

  std::filesystem::path folder_;
};

const json& Field(const json& line, const char* key) {
  auto it = line.find(key);
  if (it == line.end())
    throw ScriptError(std::string("missing field \"") + key + "\"");
  return *it;
}

template <typename T>
T Typed(const json& line, const char* key) {
  const json& value = Field(line, key);
  try {
    if constexpr (std::is_same_v<T, bool>) {
      if (!value.is_boolean())
        throw ScriptError("");
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!value.is_string())
        throw ScriptError("");
    } else if constexpr (std::is_integral_v<T>) {
      if (!value.is_number_integer())
        throw ScriptError("");
    } else {
      if (!value.is_number())
        throw ScriptError("");
    }
    return value.get<T>();
  } catch (const std::exception&) {
    throw ScriptError(std::string("field \"") + key + "\" has the wrong type");
  }
}

std::int32_t Int32(const json& line, const char* key) {
  const auto value = Typed<std::int64_t>(line, key);
  if (value < INT32_MIN || value > INT32_MAX) {
    throw ScriptError(std::string("field \"") + key + "\" is out of range");
  }
  return static_cast<std::int32_t>(value);
}

class Host {
 public:
  Host(const HostOptions& options, const std::string& prefsPath)
      : options_(options), clock_(options.utcMs), out_(options.window), scripted_(out_) {
    if (options.async)
      hostThread_.emplace();
    engine::SetClockSource(&clock_);
    ModuleOptions moduleOptions;
    moduleOptions.host = options.noBridge ? nullptr : &scripted_;
    moduleOptions.prefsPath = prefsPath;
    moduleOptions.seed = options.seed;
    moduleOptions.screenWidth = options.screenWidth;
    moduleOptions.screenHeight = options.screenHeight;
    engine::SetSoundPlayer(&sounds_);
    engine::SetVibrator(&vibrations_);
    module_.emplace(moduleOptions);
    if (options.window)
      window_ = OpenWindow();
  }

  // After the script: the window stays until the person closes it.
  void RunWindowUntilClosed() {
    if (!window_)
      return;
    while (WindowFrame()) {
    }
  }
  bool windowClosed() const { return window_ && window_->closeRequested(); }
  // Sends on the lines written so far: called before the host waits for its next line.
  void FlushOutput() { out_.Flush(); }

  // One real-time frame in the window: its events, the frame, the picture; false once
  // the window was closed.
  bool WindowFrame() {
    const double dt = 1.0 / options_.fps;
    const auto start = std::chrono::steady_clock::now();
    if (!window_->PumpEvents(module_->impl().scene->input()))
      return false;
    clock_.Advance(dt);
    module_->Frame(dt);
    window_->Present(*module_->impl().scene);
    std::this_thread::sleep_until(start + std::chrono::duration<double>(dt));
    return true;
  }
  ~Host() {
    // Calls still on their way reach the module before it goes.
    DrainHostThread();
    window_.reset();
    module_.reset();
    engine::SetVibrator(nullptr);
    engine::SetSoundPlayer(nullptr);
    engine::SetClockSource(nullptr);
  }

  void Run(const json& line) {
    if (!line.is_object())
      throw ScriptError("a line must be a JSON object");
    const std::string op = Typed<std::string>(line, "op");
    if (op == "params") {
      Params(line);
    } else if (op == "skew") {
      auto uid = Typed<std::string>(line, "uid");
      auto skew = Int32(line, "skew");
      CallListener([=](GameplayVexelListener& l) { l.UpdateSkew(uid, skew); });
    } else if (op == "retry") {
      bool connecting = Typed<bool>(line, "connecting");
      CallListener([=](GameplayVexelListener& l) { l.ConnectionRetry(connecting); });
    } else if (op == "event") {
      Event(line);
    } else if (op == "frames") {
      RunFrames(Typed<std::int64_t>(line, "n"));
    } else if (op == "seconds") {
      RunFrames(static_cast<std::int64_t>(std::llround(Typed<double>(line, "s") * options_.fps)));
    } else if (op == "time") {
      clock_.SetUtcMillis(Typed<std::int64_t>(line, "utc_ms"));
    } else if (op == "pause") {
      const bool paused = Typed<bool>(line, "paused");
      // The script's order of events and pauses holds.
      DrainHostThread();
      module_->SetPaused(paused);
    } else if (op == "state") {
      Reply(nlohmann::ordered_json{
          {"state", StateReport(module_->impl(), Observations{&sounds_, &vibrations_})}});
    } else if (op == "touch") {
      Touch(line);
    } else if (op == "drag") {
      Drag(line);
    } else if (op == "key") {
      Key(line);
    } else if (op == "until") {
      Until(line);
    } else if (op == "screenshot") {
      Screenshot(line);
    } else {
      throw ScriptError("unknown op \"" + op + "\"");
    }
  }

 private:
  void Params(const json& line) {
    auto uid = Typed<std::string>(line, "uid");
    auto skew = Int32(line, "skew");
    auto turnTime = Int32(line, "turnTime");
    auto lang = Typed<std::string>(line, "lang");
    bool music = Typed<bool>(line, "music");
    bool sound = Typed<bool>(line, "sound");
    bool debug = Typed<bool>(line, "debug");
    auto stuck = Int32(line, "stuck");
    CallListener([=](GameplayVexelListener& l) {
      l.setGamePlayParams(uid, skew, turnTime, lang, music, sound, debug, stuck);
    });
  }

  void Event(const json& line) {
    auto code = Int32(line, "code");
    const json& payload = Field(line, "json");
    std::string text = payload.is_string()
                           ? payload.get<std::string>()
                           : payload.dump(-1, ' ', false, json::error_handler_t::replace);
    CallListener([code, text = std::move(text)](GameplayVexelListener& l) {
      l.javaToVexelGamePlaySocketEvent(code, text);
    });
  }

  // Host calls reach the module only through the listener it handed over; without a
  // bridge there is none and the call cannot arrive.
  template <typename Call>
  void CallListener(Call call) {
    GameplayVexelListener* listener = scripted_.listener();
    if (listener == nullptr) {
      std::cerr << "[warning] no listener registered: host call skipped\n";
      return;
    }
    if (hostThread_) {
      hostThread_->Post([listener, call] { call(*listener); });
    } else {
      // The script waits for the call, and no frame runs meanwhile, so it is made here:
      // handing it to a thread and waiting for it costs two thread wake-ups, which on a
      // busy machine take far longer than the call itself.
      call(*listener);
    }
  }

  void DrainHostThread() {
    if (hostThread_)
      hostThread_->Drain();
  }

  // An answer to the script goes out at once, with the calls before it: its reader is
  // likely waiting for it.
  void Reply(const nlohmann::ordered_json& line) {
    out_.Write(line);
    out_.Flush();
  }

  // Script pixels have y down from the top-left corner; the engine's y goes up.
  engine::Vec2 EnginePoint(double x, double y) const {
    return {static_cast<float>(x), static_cast<float>(options_.screenHeight - y)};
  }

  void Touch(const json& line) {
    const auto phase = Typed<std::string>(line, "phase");
    const engine::Vec2 point = EnginePoint(Typed<double>(line, "x"), Typed<double>(line, "y"));
    engine::InputState& input = module_->impl().scene->input();
    if (phase == "down") {
      input.PressPointer(point);
    } else if (phase == "move") {
      input.MovePointer(point);
    } else if (phase == "up") {
      input.ReleasePointer(point);
    } else {
      throw ScriptError("phase must be down, move or up");
    }
    RunFrames(1);
  }

  void Drag(const json& line) {
    const auto square = Typed<std::int64_t>(line, "sq");
    const auto dir = Typed<std::string>(line, "dir");
    engine::Vec2 step;
    if (dir == "left") {
      step = {-1, 0};
    } else if (dir == "right") {
      step = {1, 0};
    } else if (dir == "up") {
      step = {0, 1};
    } else if (dir == "down") {
      step = {0, -1};
    } else {
      throw ScriptError("dir must be left, right, up or down");
    }
    const std::optional<DragPath> path = PieceDragPath(module_->impl(), square, step);
    if (!path) {
      std::cerr << "[warning] drag: no piece on square " << square << " in view\n";
      return;
    }
    engine::InputState& input = module_->impl().scene->input();
    input.PressPointer(path->from);
    RunFrames(1);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
      input.MovePointer(engine::Lerp(path->from, path->to, static_cast<float>(i) / kSteps));
      RunFrames(1);
    }
    input.ReleasePointer(path->to);
    RunFrames(1);
  }

  void Key(const json& line) {
    const auto key = Typed<std::string>(line, "key");
    if (key != "back")
      throw ScriptError("the only key is \"back\"");
    engine::InputState& input = module_->impl().scene->input();
    input.PressKey(engine::InputState::kEscape);
    RunFrames(1);
    input.ReleaseKey(engine::InputState::kEscape);
    RunFrames(1);
  }

  void Until(const json& line) {
    if (!Typed<bool>(line, "idle"))
      throw ScriptError("until supports only \"idle\":true");
    const double maxSeconds = Typed<double>(line, "max_s");
    // Rest is judged once the calls handed over have arrived.
    DrainHostThread();
    const double dt = 1.0 / options_.fps;
    double elapsed = 0;
    bool idle = IsIdle(module_->impl());
    while (!idle && elapsed < maxSeconds) {
      RunFrames(1);
      elapsed += dt;
      idle = IsIdle(module_->impl());
    }
    Reply(nlohmann::ordered_json{{"idle", idle}, {"s", elapsed}});
  }

  // Draws the current frame offscreen and writes it as a PNG of the virtual screen size.
  void Screenshot(const json& line) {
    const auto path = Typed<std::string>(line, "path");
    std::string error;
    const bool ok = CaptureFrame(*module_->impl().scene, path, &error);
    nlohmann::ordered_json report{{"screenshot", path}, {"ok", ok}};
    if (!ok)
      report["error"] = error;
    Reply(report);
  }

  void RunFrames(std::int64_t frames) {
    if (frames < 0)
      throw ScriptError("a frame count cannot be negative");
    const double dt = 1.0 / options_.fps;
    for (std::int64_t i = 0; i < frames; ++i) {
      if (window_) {
        if (!WindowFrame())
          return;
        continue;
      }
      clock_.Advance(dt);
      module_->Frame(dt);
    }
  }

  HostOptions options_;
  engine::VirtualClock clock_;
  engine::RecordingSoundPlayer sounds_;
  engine::CountingVibrator vibrations_;
  LineWriter out_;
  ScriptedHost scripted_;
  std::optional<Module> module_;
  std::unique_ptr<render::DisplayWindow> window_;
  // Only with --async: the host's own thread, on which calls overlap the frames.
  std::optional<HostThread> hostThread_;
};

// Reads lines on a thread of its own, so that a window keeps running, and can be closed,
// while the next line is awaited. The thread is not joined: when the window closes first
// it stays blocked on the input until the process ends.
class LineReader {
 public:
  explicit LineReader(std::istream& in) {
    std::thread([state = state_, &in] {
      std::string text;
      while (std::getline(in, text)) {
        const std::lock_guard lock(state->mutex);
        state->lines.push_back(std::move(text));
      }
      const std::lock_guard lock(state->mutex);
      state->ended = true;
    }).detach();
  }

  // The next line if one has come; `ended` says whether more can come.
  std::optional<std::string> TryNext(bool& ended) {
    const std::lock_guard lock(state_->mutex);
    ended = false;
    if (!state_->lines.empty()) {
      std::string line = std::move(state_->lines.front());
      state_->lines.pop_front();
      return line;
    }
    ended = state_->ended;
    return std::nullopt;
  }

 private:
  // Shared with the thread, which may outlive the reader.
  struct State {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

int RunHostCommand(std::span<const std::string> args, std::istream& in) {
  if (!args.empty() && args[0] == "--replay")
    return RunHostReplay(args);
  std::optional<TemporaryPrefs> temporaryPrefs;
  // Held by pointer: an optional here trips GCC 12's maybe-uninitialized check at -O3.
  std::unique_ptr<LineReader> reader;
  std::optional<Host> host;
  try {
    HostOptions options = ParseOptions(args);
    // Started before the window opens, so that a script file is read ahead of its first
    // line and runs without idle frames in between.
    if (options.window)
      reader = std::make_unique<LineReader>(in);
    std::string prefsPath = options.prefsPath;
    if (prefsPath.empty())
      prefsPath = temporaryPrefs.emplace().Path();
    host.emplace(options, prefsPath);
  } catch (const ScriptError& e) {
    std::cerr << "duomatch host: " << e.what() << '\n';
    return 2;
  } catch (const std::runtime_error& e) {
    std::cerr << "duomatch host: cannot open a window: " << e.what() << '\n';
    return 2;
  }
  // False at the end of the input, or once the window was closed.
  auto nextLine = [&](std::string& text) {
    if (!reader) {
      if (in.rdbuf()->in_avail() <= 0)
        host->FlushOutput();
      return static_cast<bool>(std::getline(in, text));
    }
    for (;;) {
      bool ended = false;
      if (std::optional<std::string> line = reader->TryNext(ended)) {
        text = std::move(*line);
        return true;
      }
      if (ended || !host->WindowFrame())
        return false;
    }
  };
  std::string text;
  for (long lineNumber = 1; !host->windowClosed() && nextLine(text); ++lineNumber) {
    if (text.find_first_not_of(" \t\r") == std::string::npos)
      continue;
    try {
      json line = json::parse(text);
      host->Run(line);
    } catch (const json::exception& e) {
      std::cerr << "duomatch host: line " << lineNumber << ": bad JSON: " << e.what() << '\n';
      return 2;
    } catch (const ScriptError& e) {
      std::cerr << "duomatch host: line " << lineNumber << ": " << e.what() << '\n';
      return 2;
    }
  }
  host->RunWindowUntilClosed();
  return 0;
}

}  // namespace duomatch::tools
