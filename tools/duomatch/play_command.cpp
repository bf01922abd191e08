#include "play_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "display.h"
#include "duomatch/duomatch.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/math.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "match_options.h"
#include "module/module_impl.h"
#include "scripted_host.h"
#include "state_report.h"
#include "table_server/bots.h"
#include "table_server/table_server.h"

namespace duomatch::tools {

namespace {

using server::Outgoing;

constexpr double kFrameSeconds = 1.0 / 60;
// Longest a cascade or a replay may take before the board counts as stuck.
constexpr double kRestLimitSeconds = 60;
// Time the server's bot takes before it moves, and the server's grace after a turn's end.
constexpr double kBotThinkSeconds = 1;
constexpr double kTimeoutGraceSeconds = 1;
// Long enough for the game-over banner to grow in after the last move result.
constexpr double kEndDisplaySeconds = 2;

struct PlayOptions : MatchOptions {
  std::string lang = "en";
  // A window where a person plays seat 0 with the mouse, in real time.
  bool window = false;
  // Where to write a picture of the last frame, when given.
  std::string screenshot;
  // Where to write every event given to the module and every call it makes, when given.
  std::string transcript;
};

PlayOptions ParseOptions(std::span<const std::string> args) {
  PlayOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (ParseMatchOption(args, i, options))
      continue;
    if (arg == "--lang") {
      options.lang = OptionValue(args, i);
      if (options.lang != "en" && options.lang != "hi")
        throw UsageError("--lang must be en or hi");
    } else if (arg == "--window") {
      options.window = true;
    } else if (arg == "--screenshot") {
      options.screenshot = OptionValue(args, i);
    } else if (arg == "--transcript") {
      options.transcript = OptionValue(args, i);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  return options;
}

// One JSON line per event handed to the module and per call the module makes, each with
// the frame it happened in, so that a change of order or timing shows.
class Transcript {
 public:
  bool Open(const std::string& path) {
    file_.open(path, std::ios::out | std::ios::trunc);
    return file_.is_open();
  }
  void NextFrame() { ++frame_; }
  bool open() const { return file_.is_open(); }
  void Write(const nlohmann::ordered_json& entry) {
    if (!file_.is_open())
      return;
    nlohmann::ordered_json line{{"frame", frame_}};
    line.update(entry);
    std::lock_guard lock(mutex_);
    file_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }

 private:
  std::mutex mutex_;
  std::ofstream file_;
  long frame_ = 0;
};

// The host activity of the module's seat: keeps what the module tells the server.
class PlayHost final : public HostActivity {
 public:
  explicit PlayHost(Transcript& transcript) : transcript_(transcript) {}
  void Call(std::string_view method, std::span<const HostArg> args) override {
    if (transcript_.open())
      transcript_.Write({{"call", std::string(method)}, {"args", HostArgsToJson(args)}});
    if (reports_.Note(method, args)) {
      return;
    }
    if (method == "logAnalyticsEventToClevertap" && !args.empty()) {
      const auto* name = std::get_if<std::string>(&args[0]);
      if (name != nullptr && *name == "BOARD_MISMATCH")
        ++boardMismatches;
      if (name != nullptr && *name == "SCORE_MISMATCH")
        ++scoreMismatches;
      const auto* payload = args.size() > 1 ? std::get_if<std::string>(&args[1]) : nullptr;
      if (name != nullptr && payload != nullptr && name->ends_with("_MISMATCH"))
        std::cerr << *name << ' ' << *payload << '\n';
    } else if (method == "sendLeaveTableEventToServer") {
      // The table server has no leaving; the person chose the exit dialog's Exit.
      leftTable_ = true;
    }
  }
  GameplayVexelListener* listener() const { return reports_.listener(); }
  bool leftTable() const { return leftTable_; }
  // The oldest move report not yet taken.
  std::optional<server::Swap> TakeMove() {
    const std::optional<SeatReports::Move> move = reports_.TakeMove();
    if (!move)
      return std::nullopt;
    return server::Swap{move->drag, move->swapped};
  }

  int boardMismatches = 0;
  int scoreMismatches = 0;

 private:
  Transcript& transcript_;
  SeatReports reports_;
  bool leftTable_ = false;
};

class PlayMatch {
 public:
  explicit PlayMatch(const PlayOptions& options)
      : options_(options),
        server_(Config(options)),
        seatBot_(options.seed * 2 + 1),
        serverBot_(options.seed * 2 + 2) {
    if (!options.transcript.empty() && !transcript_.Open(options.transcript))
      throw std::runtime_error("cannot write the transcript to " + options.transcript);
    engine::SetClockSource(&clock_);
    ModuleOptions moduleOptions;
    moduleOptions.host = &host_;
    moduleOptions.seed = options.seed;
    module_.emplace(moduleOptions);
    if (options.window)
      window_ = OpenWindow();
  }
  ~PlayMatch() {
    window_.reset();
    module_.reset();
    engine::SetClockSource(nullptr);
  }

  int Run() {
    const auto wallStart = std::chrono::steady_clock::now();
    bool normal = Setup() && PlayTurns();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    PrintSummary(wall);
    if (normal && server_.over())
      ShowTheEnd();
    if (!options_.screenshot.empty()) {
      std::string error;
      if (!CaptureFrame(*module_->impl().scene, options_.screenshot, &error))
        std::cerr << "duomatch play: screenshot not written: " << error << '\n';
    }
    // A person who closes the window or leaves the table ends the match on purpose.
    return (normal && server_.over()) || closed_ ? 0 : 1;
  }

 private:
  static server::TableConfig Config(const PlayOptions& options) {
    server::TableConfig config;
    config.seed = options.seed;
    config.movesPerSeat = options.moves;
    config.turnSeconds = options.turnTime;
    return config;
  }

  std::int64_t NowMs() const { return clock_.UtcNanos() / 1000000; }
  double Seconds() const { return clock_.RealSeconds(); }

  void Frames(int count) {
    for (int i = 0; i < count && !closed_; ++i) {
      // Only the window's frames keep to real time.
      const auto start =
          window_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
      if (window_ && !window_->PumpEvents(module_->impl().scene->input())) {
        closed_ = true;
        return;
      }
      clock_.Advance(kFrameSeconds);
      transcript_.NextFrame();
      module_->Frame(kFrameSeconds);
      if (host_.leftTable()) {
        closed_ = true;
        return;
      }
      if (window_) {
        // The person plays in real time.
        window_->Present(*module_->impl().scene);
        std::this_thread::sleep_until(start + std::chrono::duration<double>(kFrameSeconds));
      }
    }
  }

  // The match's end display (the game-over banner) plays out for the last picture; in
  // the window the final board stays until the person closes it.
  void ShowTheEnd() {
    if (window_) {
      while (!closed_)
        Frames(1);
    } else if (!options_.screenshot.empty()) {
      Frames(static_cast<int>(kEndDisplaySeconds / kFrameSeconds));
    }
  }

  bool UntilIdle() {
    const double limit = Seconds() + kRestLimitSeconds;
    while (!IsIdle(module_->impl())) {
      if (Seconds() > limit || closed_)
        return false;
      Frames(1);
    }
    return true;
  }

  bool Setup() {
    for (int i = 0; i < 10 && host_.listener() == nullptr; ++i)
      Frames(1);
    if (host_.listener() == nullptr) {
      std::cerr << "duomatch play: the module registered no listener\n";
      return false;
    }
    GameplayVexelListener* listener = host_.listener();
    const std::string uid = server_.config().uids[0];
    const std::int32_t turnTime = options_.turnTime;
    const std::string lang = options_.lang;
    transcript_.Write({{"params", uid}, {"turnTime", turnTime}, {"lang", lang}});
    listener->setGamePlayParams(uid, 0, turnTime, lang, false, false,
                                std::getenv("DUOMATCH_PLAY_DEBUG") != nullptr, 30);
    return Deliver(server_.Start(NowMs()));
  }

  // Sends the seat-0 events to the module one at a time and lets each come to rest; the
  // board is compared before every turn start. The listener is called on this thread
  // between frames: the driver would only wait for a host thread, and each hand-over
  // costs two thread wake-ups, slow on a busy machine.
  bool Deliver(const std::vector<Outgoing>& events) {
    for (const Outgoing& event : events) {
      if (event.seat == 1)
        continue;
      if (event.code == 1012)
        CompareBoard();
      GameplayVexelListener* listener = host_.listener();
      const std::int32_t code = event.code;
      const std::string text = event.payload.dump();
      if (transcript_.open())
        transcript_.Write({{"event", code}, {"json", text}});
      listener->javaToVexelGamePlaySocketEvent(code, text);
      Frames(1);
      if (!UntilIdle()) {
        if (closed_)
          return false;
        std::cerr << "duomatch play: seed " << options_.seed << " turn " << server_.turnNumber()
                  << ": the board did not come to rest after event " << code << '\n'
                  << StateReport(module_->impl()).dump() << '\n';
        DescribeFalls();
        return false;
      }
    }
    return true;
  }

  // What holds a board that does not come to rest: pieces the board still counts as
  // falling, and pieces that wait to fall.
  void DescribeFalls() {
    const CandyBoard* board = module_->impl().objects.candyBoard;
    if (board == nullptr || board->field == nullptr)
      return;
    std::cerr << "counted as falling:";
    for (const Item* item : AsItems(board->field->fallingCandies)) {
      std::cerr << ' '
                << (item->square != nullptr
                        ? item->square->col + server_.board().cols() * item->square->row
                        : -1)
                << (item->falling ? "f" : "") << (item->needFall ? "n" : "") << "#"
                << item->fallingID << " at y " << item->transform().position().y;
      if (item->square != nullptr)
        std::cerr << " (square y " << item->square->transform().position().y << ")";
    }
    std::cerr << "\nwaiting to fall:";
    for (const Item* item : AsItems(board->field->GetItems())) {
      if (item->falling || item->needFall || item->fallingID != 0)
        std::cerr << ' '
                  << (item->square != nullptr
                          ? item->square->col + server_.board().cols() * item->square->row
                          : -1)
                  << (item->falling ? "f" : "") << (item->needFall ? "n" : "") << "#"
                  << item->fallingID;
    }
    std::cerr << '\n';
  }

  void CompareBoard() {
    const CandyBoard* board = module_->impl().objects.candyBoard;
    if (board == nullptr || board->field == nullptr || server_.turnNumber() <= 1)
      return;
    if (board->field->getCurrentBoardState() != server_.board().StateString()) {
      ++boardsDiffering_;
      std::cerr << "turn " << server_.turnNumber() << ": client board "
                << board->field->getCurrentBoardState() << " server board "
                << server_.board().StateString() << '\n';
    }
  }

  // The module's own board as the seat's bot sees it.
  server::ColourGrid ClientGrid() {
    const CandyBoard* board = module_->impl().objects.candyBoard;
    const server::ColourGrid& truth = server_.board();
    if (board == nullptr || board->field == nullptr)
      return truth;
    const std::string state = board->field->getCurrentBoardState();
    if (static_cast<int>(state.size()) != truth.size())
      return truth;
    server::ColourGrid grid(truth.rows(), truth.cols());
    for (int s = 0; s < grid.size(); ++s)
      grid.set(s, state[static_cast<std::size_t>(s)] - '0');
    return grid;
  }

  engine::Vec2 Direction(const server::Swap& swap) const {
    const int cols = server_.board().cols();
    if (swap.b == swap.a + 1)
      return {1, 0};
    if (swap.b == swap.a - 1)
      return {-1, 0};
    return swap.b == swap.a + cols ? engine::Vec2{0, -1} : engine::Vec2{0, 1};
  }

  // Presses the piece on `swap.a`, drags it towards `swap.b` and releases it.
  void DragPiece(const server::Swap& swap) {
    const std::optional<DragPath> path = PieceDragPath(module_->impl(), swap.a, Direction(swap));
    if (!path) {
      std::cerr << "duomatch play: no piece in view on square " << swap.a << '\n';
      return;
    }
    engine::InputState& input = module_->impl().scene->input();
    input.PressPointer(path->from);
    Frames(1);
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
      input.MovePointer(engine::Lerp(path->from, path->to, static_cast<float>(i) / kSteps));
      Frames(1);
    }
    input.ReleasePointer(path->to);
    Frames(1);
  }

  bool ModulePlaying() {
    const CandyBoard* board = module_->impl().objects.candyBoard;
    return board != nullptr && board->gameStatus() == GameState::Playing;
  }

  // Seat 0: the bot drags; the server waits for the module's report until the turn ends.
  server::Answer<std::vector<Outgoing>> ModuleTurn() {
    const double deadline = Seconds() +
                            static_cast<double>(server_.turnDeadlineMs() - NowMs()) / 1000 +
                            kTimeoutGraceSeconds;
    bool dragged = false;
    while (Seconds() < deadline && !closed_) {
      if (auto move = host_.TakeMove()) {
        lastMove_ = *move;
        return server_.OnMove(0, move->a, move->b, NowMs());
      }
      // In a window the person drags; headless, the seat's bot does.
      if (!window_ && !dragged && ModulePlaying() && IsIdle(module_->impl())) {
        DragPiece(server::ChooseSwap(options_.bot, ClientGrid(), server_.config().rules, seatBot_));
        dragged = true;
        continue;
      }
      Frames(1);
    }
    lastMove_.reset();
    return server_.OnTimeout(NowMs());
  }

  server::Answer<std::vector<Outgoing>> ServerTurn() {
    Frames(static_cast<int>(kBotThinkSeconds / kFrameSeconds));
    if (closed_)
      return std::vector<Outgoing>{};
    const server::Swap swap =
        server::ChooseSwap(options_.bot, server_.board(), server_.config().rules, serverBot_);
    lastMove_ = swap;
    return server_.OnMove(1, swap.a, swap.b, NowMs());
  }

  bool PlayTurns() {
    while (!server_.over() && !closed_) {
      const int turn = server_.turnNumber();
      const int seat = server_.turnSeat();
      const int scoreBefore = server_.seat(seat).score;
      server::Answer<std::vector<Outgoing>> events = seat == 0 ? ModuleTurn() : ServerTurn();
      // The turn the person walked away from is not played out.
      if (closed_)
        return false;
      if (!events) {
        std::cerr << "duomatch play: seed " << options_.seed << " turn " << turn
                  << ": the table server refused the " << events.refusal().reason << '\n';
        return false;
      }
      PrintTurn(turn, seat, server_.seat(seat).score - scoreBefore);
      if (!Deliver(events.value()))
        return false;
    }
    return true;
  }

  void PrintTurn(int turn, int seat, int points) const {
    std::string move = lastMove_ ? std::to_string(lastMove_->a) + "-" + std::to_string(lastMove_->b)
                                 : std::string("timeout");
    std::printf("turn %d seat %d move %s points %d scores %d:%d missed %d:%d\n", turn, seat,
                move.c_str(), points, server_.seat(0).score, server_.seat(1).score,
                server_.seat(0).missed, server_.seat(1).missed);
    std::fflush(stdout);
  }

  void PrintSummary(double wall) const {
    const std::optional<int> winner = server_.winner();
    if (host_.leftTable())
      std::printf("seat 0 left the table\n");
    if (!server_.over()) {
      std::printf("match did not end: scores %d:%d after turn %d\n", server_.seat(0).score,
                  server_.seat(1).score, server_.turnNumber());
    } else {
      std::printf("final scores %d:%d winner %s\n", server_.seat(0).score, server_.seat(1).score,
                  winner ? ("seat " + std::to_string(*winner)).c_str() : "none (draw)");
    }
    std::printf("BOARD_MISMATCH %d SCORE_MISMATCH %d boards differing %d\n", host_.boardMismatches,
                host_.scoreMismatches, boardsDiffering_);
    std::printf("wall %.3f s simulated %.1f s\n", wall, Seconds());
  }

  PlayOptions options_;
  std::unique_ptr<render::DisplayWindow> window_;
  // The person closed the window or left the table.
  bool closed_ = false;
  engine::VirtualClock clock_;
  Transcript transcript_;
  PlayHost host_{transcript_};
  server::TableServer server_;
  server::ColourSource seatBot_;
  server::ColourSource serverBot_;
  std::optional<Module> module_;
  std::optional<server::Swap> lastMove_;
  int boardsDiffering_ = 0;
};

}  // namespace

int RunPlayCommand(std::span<const std::string> args) {
  PlayOptions options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    std::cerr << "duomatch play: " << e.what() << '\n';
    return 2;
  }
  try {
    PlayMatch match(options);
    return match.Run();
  } catch (const std::runtime_error& e) {
    // No display for the window, for one.
    std::cerr << "duomatch play: " << e.what() << '\n';
    return 2;
  }
}

}  // namespace duomatch::tools
