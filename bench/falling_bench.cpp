// Falls on a headless 9 x 9 board: a full refill of all 81 squares (every square emptied
// at once, new pieces falling in from the entry row) run in frames of 1/60 s until the
// board is at rest. Reports frames per second of wall time ("frames/s") and heap
// allocations per frame of the cascade ("allocs/frame").
//
// Allocations are counted below operator new: another benchmark of this program already
// replaces operator new (there can be only one), and it takes its memory from malloc, so
// counting malloc here sees every allocation of the program. Sanitizer builds bring their
// own malloc and do not count.

#include <benchmark/benchmark.h>

#include <atomic>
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

constexpr int kSide = 9;
constexpr double kFrame = 1.0 / 60.0;

std::string RefillLevel() {
  nlohmann::json squares = nlohmann::json::array();
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col) {
      nlohmann::json square = {{"item", {{"Color", (col + 2 * row) % 4}}}};
      if (row == 0)
        square["enterSquare"] = true;
      squares.push_back(std::move(square));
    }
  }
  return nlohmann::json{
      {"levelData",
       {{"fields", {{{"maxRows", kSide}, {"maxCols", kSide}, {"levelSquares", squares}}}}}}}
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
  RefillBoard() {
    engine::SetLogSink(&sink_);
    BuildPool(scene_, SceneSettings{});
    board_ = BuildBoardTemplate(scene_, SceneSettings{}).GetComponent<FieldBoard>();
    const std::optional<BoardData> data = ReadBoardData(RefillLevel());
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
    for (int row = kSide - 1; row >= 0; --row) {
      for (int col = 0; col < kSide; ++col) {
        Square* s = board_->GetSquare(col, row);
        Item* piece = s->item();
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
      const Item* piece = s->item();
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
  NullSink sink_;
  engine::Scene scene_;
  FieldBoard* board_ = nullptr;
  BenchMatch match_;
};

void BM_RefillAll81Squares(benchmark::State& state) {
  RefillBoard board;
  // One refill first, so that the pool, the tasks and the lists have grown to size.
  board.EmptyAll();
  board.Settle();
  std::int64_t frames = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = gMallocs.load(std::memory_order_relaxed);
    board.EmptyAll();
    frames += board.Settle();
    allocations += gMallocs.load(std::memory_order_relaxed) - before;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["frames/refill"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
  if (DUOMATCH_COUNT_MALLOC)
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_RefillAll81Squares)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace duomatch
