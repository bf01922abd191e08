// Falls on headless square boards of 9 x 9, 20 x 20 and 32 x 32: a full refill of every
// square (all emptied at once, new pieces falling in from the entry row) run in frames of
// 1/60 s until the board is at rest. Reports wall time per frame ("us/frame"), frames per
// second of wall time ("frames/s") and heap allocations per frame ("allocs/frame"); beside
// it, the same refill on a plain array as the floor.
//
// Allocations are counted below operator new: another benchmark of this program already
// replaces operator new (there can be only one), and it takes its memory from malloc, so
// counting malloc here sees every allocation of the program. Sanitizer builds bring their
// own malloc and do not count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DUOMATCH_COUNT_MALLOC 0
#else
#define DUOMATCH_COUNT_MALLOC 1
#endif

namespace {
std::atomic<std::uint64_t> gMallocs{0};
}  // namespace

#if DUOMATCH_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

// The C library allows the program to replace these four together.
void* malloc(std::size_t size) noexcept {
  gMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  gMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  gMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void free(void* p) noexcept {
  __libc_free(p);
}
}
#endif

namespace duomatch {
namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string RefillLevel(int side) {
  nlohmann::json squares = nlohmann::json::array();
  for (int row = 0; row < side; ++row) {
    for (int col = 0; col < side; ++col) {
      nlohmann::json square = {{"item", {{"Color", (col + 2 * row) % 4}}}};
      if (row == 0)
        square["enterSquare"] = true;
      squares.push_back(std::move(square));
    }
  }
  return nlohmann::json{
      {"levelData",
       {{"fields", {{{"maxRows", side}, {"maxCols", side}, {"levelSquares", squares}}}}}}}
      .dump();
}

// The match as pieces see it: the shipped fall curve and rest, this board.
struct BenchMatch : ItemMatchView {
  const FieldBoard* board = nullptr;
  SceneSettings settings;
  GameState gameStatus() const override { return GameState::Playing; }
  const FieldBoard* field() const override { return board; }
  const engine::AnimationCurve& fallingCurve() const override { return settings.fallingCurve; }
  float waitAfterFall() const override { return settings.waitAfterFall; }
};

// Discards the module's log lines.
struct NullSink : engine::LogSink {
  void Write(engine::LogLevel, std::string_view) override {}
};

class RefillBoard {
 public:
  explicit RefillBoard(int side) : side_(side) {
    engine::SetLogSink(&sink_);
    BuildPool(scene_, SceneSettings{});
    board_ = BuildBoardTemplate(scene_, SceneSettings{}).GetComponent<FieldBoard>();
    const engine::Result<BoardData> data = ReadBoardData(RefillLevel(side_));
    board_->fieldData = std::make_shared<FieldData>(data->levelData.GetField());
    board_->CreateField();
    match_.board = board_;
    Item::SetMatchView(&match_);
  }
  ~RefillBoard() {
    Item::SetMatchView(nullptr);
    engine::SetLogSink(nullptr);
  }
  RefillBoard(const RefillBoard&) = delete;
  RefillBoard& operator=(const RefillBoard&) = delete;

  // Empties every square (bottom row first) as a destruction would.
  void EmptyAll() {
    for (int row = side_ - 1; row >= 0; --row) {
      for (int col = 0; col < side_; ++col) {
        Square* s = board_->GetSquare(col, row);
        BoardPiece* piece = s->item();
        if (piece == nullptr)
          continue;
        s->SetItem(nullptr);
        ObjectPooler::Instance()->PutBack(piece->gameObject());
      }
    }
  }
  bool AtRest() const {
    if (!board_->fallingCandies.empty())
      return false;
    for (const Square* s : board_->squaresArray) {
      const Item* piece = AsItem(s->item());
      if (piece == nullptr || piece->falling || piece->needFall || piece->fallingID != 0)
        return false;
    }
    return true;
  }
  // Frames until the board is at rest, plus the landing rest of the last pieces.
  int Settle() {
    int frames = 0;
    while (!AtRest() && frames < 10000) {
      scene_.Tick(kFrame);
      ++frames;
    }
    for (int i = 0; i < 4; ++i, ++frames)
      scene_.Tick(kFrame);
    return frames;
  }

 private:
  int side_;
  NullSink sink_;
  engine::Scene scene_;
  FieldBoard* board_ = nullptr;
  BenchMatch match_;
};

using WallClock = std::chrono::steady_clock;

double Micros(WallClock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void BM_RefillAllSquares(benchmark::State& state) {
  RefillBoard board(static_cast<int>(state.range(0)));
  // One refill first, so that the pool, the tasks and the lists have grown to size.
  board.EmptyAll();
  board.Settle();
  std::int64_t frames = 0;
  std::uint64_t allocations = 0;
  WallClock::duration settling{};
  for (auto _ : state) {
    const std::uint64_t before = gMallocs.load(std::memory_order_relaxed);
    board.EmptyAll();
    const auto start = WallClock::now();
    frames += board.Settle();
    settling += WallClock::now() - start;
    allocations += gMallocs.load(std::memory_order_relaxed) - before;
  }
  state.counters["us/frame"] = Micros(settling) / static_cast<double>(frames);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/refill"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
  if (DUOMATCH_COUNT_MALLOC)
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_RefillAllSquares)
    ->Arg(9)
    ->Arg(20)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: the same refill on plain arrays. Each column fills from its entry square;
// a piece accelerates down its column until it reaches its resting row or the piece
// ahead of it, and the next piece enters once the entry square is clear.
class PlainRefill {
 public:
  static constexpr int kMax = 32;
  explicit PlainRefill(int side) : side_(side) {}

  int Run() {
    for (int col = 0; col < side_; ++col)
      count_[col] = 0;
    int frames = 0;
    while (Step() && frames < 10000)
      ++frames;
    return frames;
  }
  int colourSum() const {
    int sum = 0;
    for (int i = 0; i < side_ * side_; ++i)
      sum += colour_[i];
    return sum;
  }

 private:
  struct Piece {
    float y;  // squares below the entry square
    float speed;
  };
  // One frame; false when every column is full and at rest.
  bool Step() {
    constexpr float kGravity = 40, kMaxSpeed = 20, dt = static_cast<float>(kFrame);
    bool moving = false;
    for (int col = 0; col < side_; ++col) {
      Piece* pieces = pieces_[col].data();
      int& count = count_[col];
      for (int i = 0; i < count; ++i) {
        Piece& p = pieces[i];
        const float rest = static_cast<float>(side_ - 1 - i);
        const float limit = i == 0 ? rest : std::min(rest, pieces[i - 1].y - 1);
        if (p.y >= rest)
          continue;
        moving = true;
        p.speed = std::min(p.speed + kGravity * dt, kMaxSpeed);
        p.y = std::min(p.y + p.speed * dt, limit);
        if (p.y >= rest) {
          p.y = rest;
          colour_[col + side_ * (side_ - 1 - i)] = NextColour();
        }
      }
      if (count < side_ && (count == 0 || pieces[count - 1].y >= 1)) {
        pieces[count++] = {0, 0};
        moving = true;
      }
    }
    return moving;
  }
  char NextColour() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<char>('0' + (seed_ >> 16) % 4);
  }

  int side_;
  std::uint32_t seed_ = 1;
  std::array<int, kMax> count_{};
  std::array<std::array<Piece, kMax>, kMax> pieces_{};
  std::array<char, kMax * kMax> colour_{};
};

void BM_PlainArrayRefill(benchmark::State& state) {
  PlainRefill refill(static_cast<int>(state.range(0)));
  std::int64_t frames = 0;
  WallClock::duration settling{};
  for (auto _ : state) {
    const auto start = WallClock::now();
    frames += refill.Run();
    settling += WallClock::now() - start;
    benchmark::DoNotOptimize(refill.colourSum());
  }
  state.counters["us/frame"] = Micros(settling) / static_cast<double>(frames);
  state.counters["frames/refill"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainArrayRefill)
    ->Arg(9)
    ->Arg(20)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace duomatch
