/*
 * Plays one match against the real module on a virtual clock, acting as both the host app and the
 * table server. PlaySoakMatch builds a SoakMatch, whose Play sends the parameters, the boot value,
 * the table info and the first turn start, then alternates drags by seat 0 with replayed swaps by
 * seat 1. After an event the match runs frames until the board is idle; a board that doesn't
 * settle, a logged error or a missing board ends it through Fail. Events, drags and frames are
 * also recorded as a script that replays the match.
 */
#include "soak_match.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/game_state.h"
#include "board/square.h"
#include "duomatch/duomatch.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "host/game_event_handler.h"
#include "host/vexel_thread.h"
#include "host_thread.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "module/module_impl.h"
#include "scoring/score_manager.h"
#include "scripted_host.h"
#include "state_report.h"

namespace duomatch::tools {

namespace {

using nlohmann::ordered_json;

constexpr double kFrameSeconds = 1.0 / 60;
// The scriptable host's default wall clock, so that a saved script replays the same times.
constexpr std::int64_t kStartUtcMs = 1767225600000;
constexpr int kSeats = 2;
const char* const kUids[kSeats] = {"player-1", "player-2"};
const char* const kNames[kSeats] = {"Asha", "Ravi"};
// Refill steps of a move result: more than most cascades need; a step that finds no
// placeholder paints nothing and its resolution pass ends at once.
constexpr int kRefillSteps = 6;
constexpr std::size_t kMaxDetail = 600;

// Keeps a detail on one printed line. The cut counts bytes and may split a UTF-8 character, which
// the replacing dump in PlayInChild tolerates.
std::string Clip(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  if (text.size() > kMaxDetail)
    text = text.substr(0, kMaxDetail) + "...";
  return text;
}

// Keeps the module's error lines; the rest is not the soak's business.
class ErrorLog final : public engine::LogSink {
 public:
  void Write(engine::LogLevel level, std::string_view line) override {
    if (level != engine::LogLevel::Error)
      return;
    std::lock_guard lock(mutex_);
    // The first error is kept because later ones may only follow from it. The mutex allows lines
    // to be written from another thread than the one that reads them.
    if (first_.empty())
      first_ = Clip(std::string(line));
    ++count_;
  }
  int count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  std::string first() const {
    std::lock_guard lock(mutex_);
    return first_;
  }

 private:
  mutable std::mutex mutex_;
  int count_ = 0;
  std::string first_;
};

// Two neighbouring squares, each numbered col + cols * row. The piece at a is dragged onto b,
// which MoveResult sends as dragSq and swappedSq.
struct Swap {
  int a = -1;
  int b = -1;
};

// The seat-0 host: the listener, the move reports and the non-fatal error reports.
class SoakHost final : public HostActivity {
 public:
  void Call(std::string_view method, std::span<const HostArg> args) override {
    // SeatReports sees each call first and keeps what it recognises. Of the rest only a non-fatal
    // report with arguments matters, and the first text is kept, as the reason Play gives for a
    // refused level.
    if (reports_.Note(method, args) || method != "logNonFatalToFirebase" || args.empty())
      return;
    std::lock_guard lock(mutex_);
    if (const auto* text = std::get_if<std::string>(&args[0]); text != nullptr && nonFatal_.empty())
      nonFatal_ = Clip(*text);
  }
  GameplayVexelListener* listener() const { return reports_.listener(); }
  std::optional<Swap> TakeMove() {
    const std::optional<SeatReports::Move> move = reports_.TakeMove();
    if (!move)
      return std::nullopt;
    return Swap{move->drag, move->swapped};
  }
  std::string nonFatal() const {
    std::lock_guard lock(mutex_);
    return nonFatal_;
  }

 private:
  SeatReports reports_;
  mutable std::mutex mutex_;
  std::string nonFatal_;
};

// A piece that a swap may move: on a square it may leave and enter, at rest.
bool Movable(const Square* square, bool needCombinable) {
  if (square == nullptr || square->IsNone() || !square->CanGoOut() || !square->CanGoInto())
    return false;
  const BoardPiece* piece = square->item();
  return piece != nullptr && !piece->falling && !piece->destroying &&
         (!needCombinable || piece->Combinable);
}

// Owns the module together with the clock, log sink and host it runs on. The sink and the clock
// are set for the whole engine, so a process can hold one SoakMatch at a time. Each draw from
// random_ shifts the later ones: an added or removed draw changes the match that a seed gives.
class SoakMatch {
 public:
  SoakMatch(const levelgen::GeneratedLevel& level, const SoakMatchOptions& options)
      : level_(level), options_(options), clock_(kStartUtcMs), random_(options.seed ^ 0x5eedULL) {
    // Set before the module is built, so that errors logged during its construction are counted
    // and its first clock reading is already virtual.
    engine::SetLogSink(&errors_);
    engine::SetClockSource(&clock_);
    ModuleOptions moduleOptions;
    moduleOptions.host = &host_;
    moduleOptions.seed = options.seed;
    module_.emplace(moduleOptions);
  }
  ~SoakMatch() {
    // The module goes first, while the clock and the sink it may still use are in place.
    module_.reset();
    engine::SetClockSource(nullptr);
    engine::SetLogSink(nullptr);
  }

  SoakResult Run() {
    Play();
    // Catches errors logged after the last check in UntilIdle, or in a match that otherwise came
    // to rest.
    if (result_.outcome == SoakOutcome::kAtRest && errors_.count() > 0)
      Fail(SoakOutcome::kCrash, "error logged: " + errors_.first());
    // Taken last, because Script adds its closing steps only when the match has failed.
    result_.hostScript = Script();
    return result_;
  }

 private:
  Module::Impl& impl() { return module_->impl(); }
  CandyBoard* board() { return impl().objects.candyBoard; }
  FieldBoard* field() { return board() != nullptr ? board()->field : nullptr; }
  std::int64_t NowMs() const { return clock_.UtcNanos() / 1000000; }
  double Seconds() const { return clock_.RealSeconds(); }
  int Squares() const { return level_.cols * level_.rows; }

  void Fail(SoakOutcome outcome, std::string detail, std::string cause = {}) {
    // The first failure stays. kAtRest doubles as "nothing failed yet", so later calls change
    // neither the outcome nor its detail.
    if (result_.outcome != SoakOutcome::kAtRest)
      return;
    result_.outcome = outcome;
    result_.detail = Clip(std::move(detail));
    result_.cause = std::move(cause);
  }
  bool failed() const { return result_.outcome != SoakOutcome::kAtRest; }

  // --- what the soak does, kept as the host script that replays it -----------------

  void Record(ordered_json op) {
    // Frames run so far must stand in the script before the new step, or the replay would send it
    // too early. Counting them first joins neighbours: Frames(1) and then Frames(30) become one
    // step with n 31.
    FlushFrames();
    script_.push_back(op.dump());
  }
  void FlushFrames() {
    if (pendingFrames_ > 0)
      script_.push_back(ordered_json{{"op", "frames"}, {"n", pendingFrames_}}.dump());
    pendingFrames_ = 0;
  }
  std::string Script() {
    FlushFrames();
    std::string text;
    for (const std::string& line : script_)
      text += line + '\n';
    // For a failed match the replay also waits for rest with the same limit and then prints the
    // state, which shows the board as it got stuck.
    if (failed()) {
      text +=
          ordered_json{{"op", "until"}, {"idle", true}, {"max_s", options_.maxRestSeconds}}.dump() +
          '\n' + ordered_json{{"op", "state"}}.dump() + '\n';
    }
    return text;
  }

  // Steps clock and module together without counting the frame for the script. Drag uses it
  // directly, since the recorded drag step brings its own frames; other callers go through Frames.
  void Frame() {
    clock_.Advance(kFrameSeconds);
    module_->Frame(kFrameSeconds);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i)
      Frame();
    pendingFrames_ += count;
  }

  void Event(int code, const ordered_json& data) {
    const std::string text = data.dump();
    // Recorded as the very text that is sent, so the replay gets the same times and boards.
    Record({{"op", "event"}, {"code", code}, {"json", text}});
    GameplayVexelListener* listener = host_.listener();
    // The listener is called on the host thread and the values are captured by copy. Play makes
    // sure that a listener exists before the first event.
    hostThread_.Run([=] { listener->javaToVexelGamePlaySocketEvent(code, text); });
  }

  // The scriptable host's drag: press, four moves of 0.6 of a square, release, a frame each.
  bool Drag(int square, int toward) {
    // The direction follows from the difference of the square numbers. With 9 columns, 20 to 29 is
    // one row down, and y grows upward, so the step is (0, -1). The last branch takes what is left
    // as up, so `toward` has to be a direct neighbour, as the pairs from ValidSwaps are.
    const int cols = level_.cols;
    engine::Vec2 step{0, 0};
    std::string dir;
    if (toward == square + 1) {
      step = {1, 0};
      dir = "right";
    } else if (toward == square - 1) {
      step = {-1, 0};
      dir = "left";
    } else if (toward == square + cols) {
      step = {0, -1};
      dir = "down";
    } else {
      step = {0, 1};
      dir = "up";
    }
    // Without a path nothing is recorded and no frame runs, so the script doesn't hold a drag that
    // never happened.
    const std::optional<DragPath> path = PieceDragPath(impl(), square, step);
    if (!path)
      return false;
    Record({{"op", "drag"}, {"sq", square}, {"dir", dir}});
    engine::InputState& input = impl().scene->input();
    input.PressPointer(path->from);
    Frame();
    constexpr int kMoves = 4;
    for (int i = 1; i <= kMoves; ++i) {
      // The pointer goes 1/4, 2/4, 3/4 and then all of the way. With the press and the release, a
      // drag takes 6 frames, or 0.1 s of virtual time.
      input.MovePointer(engine::Lerp(path->from, path->to, static_cast<float>(i) / kMoves));
      Frame();
    }
    input.ReleasePointer(path->to);
    Frame();
    return true;
  }

  // --- the board as the stand-in server reads it ---------------------------------

  // What holds a board that is not at rest.
  std::string Held() {
    // Each finding ends in "; ", and the last separator is cut off at the end. Nothing found gives
    // an empty text.
    std::ostringstream out;
    const GameEventHandler* handler = impl().objects.gameEventHandler;
    if (handler != nullptr) {
      if (auto code = handler->RunningEventCode())
        out << "event " << *code << " running; ";
      if (handler->GetFrameTaskCount() > 0)
        out << handler->GetFrameTaskCount() << " event tasks; ";
    }
    if (VexelThread::PendingCount() > 0)
      out << VexelThread::PendingCount() << " actions queued; ";
    if (CandyBoard* candy = board()) {
      if (candy->FindMatchesStarted)
        out << "FindMatchesStarted; ";
      if (candy->dragBlocked)
        out << "dragBlocked; ";
      out << "status " << GameStateName(candy->gameStatus()) << "; ";
    }
    if (const ScoreManager* score = impl().objects.scoreManager) {
      if (score->destroyCount != 0)
        out << "destroyCount " << score->destroyCount << "; ";
      if (score->areCandiesFalling)
        out << "falling flag; ";
    }
    if (FieldBoard* f = field()) {
      int falling = 0;
      int destroying = 0;
      for (const BoardPiece* item : f->GetItems()) {
        falling += item->falling ? 1 : 0;
        destroying += item->destroying ? 1 : 0;
      }
      if (falling > 0)
        out << falling << " falling; ";
      if (destroying > 0)
        out << destroying << " destroying; ";
      if (!f->fallingCandies.empty())
        out << f->fallingCandies.size() << " counted falling; ";
      const std::vector<Square*> empty = f->GetEmptySquares();
      if (!empty.empty()) {
        out << "empty squares";
        for (const Square* square : empty) {
          // Prints the same square number as the scripts and drags use, with the square type added
          // when it isn't a plain empty square.
          out << ' ' << square->col + level_.cols * square->row;
          if (square->type != SquareTypes::EmptySquare)
            out << '(' << SquareTypeName(square->type) << ')';
        }
        out << "; ";
      }
    }
    std::string text = out.str();
    if (text.size() >= 2)
      text.resize(text.size() - 2);
    return text;
  }

  // The apparent cause of a freeze, by what holds the board.
  std::string FreezeCause() {
    const CandyBoard* candy = board();
    const ScoreManager* score = impl().objects.scoreManager;
    // The order decides when several signs hold: a board with a running resolution loop and a
    // blocked drag is put down to the loop. The last text is the fallback when no flag explains
    // the freeze.
    if (candy != nullptr && candy->FindMatchesStarted)
      return "the resolution loop never ends";
    if (score != nullptr && score->destroyCount > 0)
      return "the destruction count never returns to 0";
    if (candy != nullptr && candy->dragBlocked)
      return "no match search after a destruction (drag stays blocked)";
    return "the event queue is held";
  }

  // Runs frames until the module is idle, and returns false once a failure is recorded. The limit
  // is virtual time: with --max-s 30 it is reached after about 1800 frames, however long they
  // really take. A frame that never returns isn't noticed here; the parent's wall limit stops that
  // match.
  bool UntilIdle(const std::string& after) {
    const double limit = Seconds() + options_.maxRestSeconds;
    while (!IsIdle(impl())) {
      if (Seconds() > limit) {
        Fail(SoakOutcome::kFreeze,
             "not at rest " + std::to_string(static_cast<int>(options_.maxRestSeconds)) +
                 " s after " + after + ": " + Held(),
             FreezeCause());
        return false;
      }
      Frames(1);
    }
    // A board at rest isn't enough: one error logged since the start fails the match, and the
    // detail names the step after which it was noticed.
    if (errors_.count() > 0) {
      Fail(SoakOutcome::kCrash, "error logged after " + after + ": " + errors_.first());
      return false;
    }
    return true;
  }

  bool Deliver(int code, const ordered_json& data, const std::string& what) {
    Event(code, data);
    // The frame lets the module take up the event. Checked straight after sending, the board could
    // still look idle from before.
    Frames(1);
    return UntilIdle(what);
  }

  // The real colours are 0 to 3; ServerBoard and HasPlaceholders treat 4 as a piece still to be
  // painted.
  int RandomColour() { return static_cast<int>(random_() % 4); }

  // The module's own board, one digit per square, its placeholders painted at random:
  // the server's board as far as the soak can know it.
  std::string ServerBoard() {
    std::string text(static_cast<std::size_t>(Squares()), '0');
    FieldBoard* f = field();
    // Before the table info has built a board, the level's own colours are sent, with negative
    // ones written as 0.
    if (f == nullptr) {
      for (int s = 0; s < Squares(); ++s)
        text[static_cast<std::size_t>(s)] =
            static_cast<char>('0' + std::max(0, level_.colours[static_cast<std::size_t>(s)]));
      return text;
    }
    for (std::size_t s = 0; s < f->squaresArray.size() && s < text.size(); ++s) {
      const BoardPiece* piece = f->squaresArray[s]->item();
      int colour = piece != nullptr ? piece->color() : 0;
      // A placeholder, colour 4, gets a random real colour here, while a square without a piece
      // stays 0. Calling this twice on the same board can therefore give two different texts.
      if (colour < 0 || colour > 3)
        colour = RandomColour();
      text[s] = static_cast<char>('0' + colour);
    }
    return text;
  }

  std::vector<std::string> RefillSteps() {
    std::vector<std::string> steps;
    for (int i = 0; i < kRefillSteps; ++i) {
      std::string step(static_cast<std::size_t>(Squares()), '0');
      for (char& c : step)
        c = static_cast<char>('0' + RandomColour());
      steps.push_back(std::move(step));
    }
    return steps;
  }

  // Tells whether the board still waits for colours. LocalTurn uses it to decide if a move result
  // needs refill steps.
  bool HasPlaceholders() {
    FieldBoard* f = field();
    if (f == nullptr)
      return false;
    for (const Square* s : f->squaresArray) {
      if (s->item() != nullptr && s->item()->color() == 4)
        return true;
    }
    return false;
  }

  // Lists swaps of two movable neighbours, whether or not they make a match. Looking only right
  // and down gives each pair once: a 3x3 board with all pieces movable has 6 + 6 = 12.
  std::vector<Swap> ValidSwaps(bool needCombinable) {
    std::vector<Swap> swaps;
    FieldBoard* f = field();
    if (f == nullptr)
      return swaps;
    const int cols = level_.cols;
    for (const Square* s : f->squaresArray) {
      if (!Movable(s, needCombinable))
        continue;
      const int a = s->col + cols * s->row;
      for (const Square* n :
           {s->GetNeighborRight(true, false), s->GetNeighborBottom(true, false)}) {
        // A neighbour past the edge may come as null, which Movable turns down.
        if (Movable(n, needCombinable))
          swaps.push_back({a, n->col + cols * n->row});
      }
    }
    return swaps;
  }

  std::optional<Swap> RandomSwap(bool needCombinable) {
    const std::vector<Swap> swaps = ValidSwaps(needCombinable);
    if (swaps.empty())
      return std::nullopt;
    Swap swap = swaps[random_() % swaps.size()];
    // ValidSwaps holds each pair in one direction only, so half of the picks are turned round to
    // get drags to the left and upward too.
    if (random_() % 2 == 0)
      std::swap(swap.a, swap.b);
    return swap;
  }

  // --- the stand-in server's events -------------------------------------------------

  int LocalScore(int seat) {
    CandyBoard* candy = board();
    if (candy == nullptr)
      return 0;
    auto it = candy->players.find(seat);
    return it != candy->players.end() ? it->second.localScore : 0;
  }

  // TCount carries the missed turns and tc the moves made. Both are read when the event is built,
  // so a turn has to raise its counter before it calls MoveResult.
  ordered_json PlayerData() {
    ordered_json list = ordered_json::array();
    for (int si = 0; si < kSeats; ++si) {
      list.push_back({{"id", kUids[si]},
                      {"si", si},
                      {"TCount", missed_[si]},
                      {"score", LocalScore(si)},
                      {"tc", moves_[si]}});
    }
    return list;
  }

  ordered_json TableInfo() {
    ordered_json players = ordered_json::array();
    for (int si = 0; si < kSeats; ++si) {
      players.push_back({{"si", si},
                         {"ui", {{"_id", kUids[si]}, {"un", kNames[si]}, {"si", si}}},
                         {"TCount", 0},
                         {"tc", 0},
                         {"score", 0}});
    }
    return {{"data",
             {{"_id", "soak-" + std::to_string(options_.seed)},
              {"ms", kSeats},
              {"pi", players},
              {"tos", 0},
              {"tst", ""},
              {"stt", options_.turnSeconds},
              {"bv", 100},
              {"pv", 180},
              {"tmvc", options_.movesPerSeat},
              {"boardInfo", level_.Json()},
              {"bfs", ServerBoard()},
              {"gtiSentTime", NowMs()},
              {"payoutDistribution", {{"1", 150}, {"2", 30}}}}}};
  }

  // An endedSeat of -1 marks the first turn: pt is sent as -1, while si falls back to 0.
  ordered_json TurnStart(int endedSeat, int nextSeat) {
    return {{"data",
             {{"pt", endedSeat},
              {"nt", nextSeat},
              {"tbid", "soak-" + std::to_string(options_.seed)},
              {"uid", kUids[nextSeat]},
              {"si", endedSeat < 0 ? 0 : endedSeat},
              {"ngt", 5},
              {"tbdata", PlayerData()},
              {"turnStartTime", NowMs()},
              {"bfs", ServerBoard()}}}};
  }

  ordered_json MoveResult(int seat, Swap swap, bool refills) {
    // With refills, bsArray holds the random boards and bfs repeats the last one. Without them
    // bsArray is empty and bfs is the board as it stands.
    const std::vector<std::string> steps = refills ? RefillSteps() : std::vector<std::string>{};
    return {{"data",
             {{"si", seat},
              {"dragSq", swap.a},
              {"swappedSq", swap.b},
              {"tbdata", PlayerData()},
              {"bfs", steps.empty() ? ServerBoard() : steps.back()},
              {"bsArray", steps}}}};
  }

  static std::string MoveText(const char* who, Swap swap) {
    return std::string(who) + " move " + std::to_string(swap.a) + "-" + std::to_string(swap.b);
  }

  // Seat 0: a random drag through the touch input, then the move result for it.
  bool LocalTurn() {
    // Virtual seconds, one more than the turn lasts, so that a move reported right at the end of
    // the turn is still taken.
    const double deadline = Seconds() + options_.turnSeconds + 1;
    bool dragged = false;
    dragged_.reset();
    std::optional<Swap> move;
    while (Seconds() < deadline) {
      if ((move = host_.TakeMove()))
        break;
      if (!dragged && board()->gameStatus() == GameState::Playing && IsIdle(impl())) {
        // Set before the attempt, so a turn gets one try. If no swap or no drag path is found, the
        // turn runs to its time-out.
        dragged = true;
        if (std::optional<Swap> swap = RandomSwap(true); swap && Drag(swap->a, swap->b)) {
          dragged_ = *swap;
          // Drag has run its own frames and the report may already be there, so it is looked for
          // before another frame runs.
          continue;
        }
      }
      Frames(1);
    }
    if (!move) {
      if (dragged_) {
        // turnsPlayed rises only after the turn is over, hence the + 1 for the running one.
        result_.dragsWithoutReport.push_back(std::to_string(dragged_->a) + "-" +
                                             std::to_string(dragged_->b) + " on turn " +
                                             std::to_string(result_.turnsPlayed + 1));
      }
      ++missed_[0];
      return Deliver(1014, {{"data", {{"si", 0}, {"TCount", missed_[0]}}}}, "own time-out");
    }
    ++moves_[0];
    const std::string what = MoveText("own", *move);
    // The board must have settled first: HasPlaceholders and ServerBoard read it to build the
    // result.
    if (!UntilIdle(what + " (its own cascade)"))
      return false;
    // A swap that matched left placeholders to paint; one that swapped back did not.
    return Deliver(5024, MoveResult(0, *move, HasPlaceholders()), what + " result");
  }

  // Seat 1: a random swap the module replays from the move result.
  bool OpponentTurn() {
    // Lets half a second of virtual time pass before the opponent's move.
    Frames(30);
    // Pieces that don't combine are allowed here, unlike in the local drag.
    const std::optional<Swap> swap = RandomSwap(false);
    if (!swap) {
      ++missed_[1];
      return Deliver(1014, {{"data", {{"si", 1}, {"TCount", missed_[1]}}}}, "opponent time-out");
    }
    ++moves_[1];
    // Refill steps are sent in any case, because the module hasn't played this swap yet and the
    // board can't show whether it will leave placeholders.
    return Deliver(5024, MoveResult(1, *swap, true), MoveText("opponent", *swap) + " result");
  }

  void Play() {
    // Gives the module up to 10 frames to register its listener, which the later steps call
    // without checking again.
    for (int i = 0; i < 10 && host_.listener() == nullptr; ++i)
      Frames(1);
    if (host_.listener() == nullptr) {
      Fail(SoakOutcome::kCrash, "the module registered no listener");
      return;
    }
    GameplayVexelListener* listener = host_.listener();
    const std::int32_t turnTime = options_.turnSeconds;
    // Has to list the same values as the setGamePlayParams call below, or the replay would start
    // from other settings.
    Record({{"op", "params"},
            {"uid", kUids[0]},
            {"skew", 0},
            {"turnTime", turnTime},
            {"lang", "en"},
            {"music", false},
            {"sound", false},
            {"debug", true},
            {"stuck", 30}});
    hostThread_.Run(
        [=] { listener->setGamePlayParams(kUids[0], 0, turnTime, "en", false, false, true, 30); });
    if (!Deliver(1015, ordered_json::object(), "boot value"))
      return;
    Event(1006, TableInfo());
    Frames(1);
    // The result is held back until the board has been looked at. A refused level also fails to
    // come to rest, and since Fail keeps the first failure, the freeze recorded here must be
    // cleared before the refusal can be stored.
    const bool tableInfoAtRest = UntilIdle("table info");
    if (field() == nullptr) {
      // A level that builds no board also holds the queue; the refusal is the finding.
      result_ = SoakResult{};
      const std::string why = !host_.nonFatal().empty() ? host_.nonFatal() : errors_.first();
      Fail(SoakOutcome::kRefused, why.empty() ? "no board was built" : why);
      return;
    }
    if (!tableInfoAtRest)
      return;
    if (!Deliver(1012, TurnStart(-1, 0), "first turn start"))
      return;
    const int turns = kSeats * options_.movesPerSeat;
    for (int turn = 0; turn < turns; ++turn) {
      // Seat 0 plays the even turns and seat 1 the odd ones; 5 moves per seat make 10 turns.
      const int seat = turn % kSeats;
      if (!(seat == 0 ? LocalTurn() : OpponentTurn()))
        return;
      ++result_.turnsPlayed;
      // No turn start follows the last turn. The text counts from 1, so after the first turn,
      // index 0, it reads "turn start 2".
      if (turn + 1 < turns &&
          !Deliver(1012, TurnStart(seat, 1 - seat), "turn start " + std::to_string(turn + 2)))
        return;
    }
  }

  // Only a reference, so the level has to outlive the match.
  const levelgen::GeneratedLevel& level_;
  SoakMatchOptions options_;
  ErrorLog errors_;
  engine::VirtualClock clock_;
  SoakHost host_;
  std::optional<Module> module_;
  HostThread hostThread_;
  std::mt19937_64 random_;
  int moves_[kSeats] = {0, 0};
  int missed_[kSeats] = {0, 0};
  // The swap dragged in the running local turn.
  std::optional<Swap> dragged_;
  std::vector<std::string> script_;
  // Frames already run but not yet in script_; FlushFrames writes them as one step.
  int pendingFrames_ = 0;
  SoakResult result_;
};

}  // namespace

// These names go into the child's report, and the parent compares and counts by them, so both
// sides must change together.
const char* SoakOutcomeName(SoakOutcome outcome) {
  switch (outcome) {
    case SoakOutcome::kAtRest:
      return "AT_REST";
    case SoakOutcome::kFreeze:
      return "FREEZE";
    case SoakOutcome::kRefused:
      return "REFUSED";
    case SoakOutcome::kCrash:
      return "CRASH";
  }
  return "?";
}

SoakResult PlaySoakMatch(const levelgen::GeneratedLevel& level, const SoakMatchOptions& options) {
  SoakMatch match(level, options);
  return match.Run();
}

}  // namespace duomatch::tools
