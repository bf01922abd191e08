// The board's hot paths on a 9 x 9 board: building it from its level text, the board
// strings, the sync check, painting refills and the selections of a cascade step.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "items/color_component.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch {
namespace {

// A 9 x 9 level: the top row feeds every column; colours without a starting match.
std::string NineByNineLevel() {
  nlohmann::json squares = nlohmann::json::array();
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      squares.push_back({{"enterSquare", row == 0}, {"item", {{"Color", (col + 2 * row) % 4}}}});
    }
  }
  const nlohmann::json level = {
      {"levelData", {{"fields", {{{"maxRows", 9}, {"maxCols", 9}, {"levelSquares", squares}}}}}}};
  return level.dump();
}

class BoardWorld {
 public:
  BoardWorld() {
    engine::SetLogSink(&logs_);
    engine::Rng().Seed(1);
    pool_ = &BuildPool(scene_, settings_);
  }
  ~BoardWorld() {
    scene_.Tick(0);
    engine::SetLogSink(nullptr);
  }

  FieldBoard& Build(const std::string& levelText) {
    const engine::Result<BoardData> data = ReadBoardData(levelText);
    engine::GameObject& object = BuildBoardTemplate(scene_, settings_);
    FieldBoard& board = *object.GetComponent<FieldBoard>();
    board.fieldData = std::make_shared<FieldData>(data->levelData.GetField());
    board.CreateField();
    return board;
  }
  // Gives the board's pieces back to the pool and frees the board.
  void Discard(FieldBoard& board) {
    for (Square* square : board.squaresArray) {
      if (BoardPiece* piece = square->item()) {
        piece->square = nullptr;
        pool_->PutBack(piece->gameObject());
      }
    }
    scene_.Destroy(board.gameObject());
    scene_.Tick(0);
  }

 private:
  engine::RecordingLogSink logs_;
  SceneSettings settings_;
  engine::Scene scene_;
  ObjectPooler* pool_ = nullptr;
};

void BM_BuildBoard9x9FromLevelText(benchmark::State& state) {
  BoardWorld world;
  const std::string level = NineByNineLevel();
  for (auto _ : state) {
    FieldBoard& board = world.Build(level);
    benchmark::DoNotOptimize(board.squaresArray.data());
    state.PauseTiming();
    world.Discard(board);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildBoard9x9FromLevelText)->Unit(benchmark::kMicrosecond);

// A built 9 x 9 board for the per-call benchmarks.
class Board9x9 {
 public:
  Board9x9() : board(world.Build(NineByNineLevel())) {}
  BoardWorld world;
  FieldBoard& board;
};

void BM_GetBoardString(benchmark::State& state) {
  Board9x9 b;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.board.GetBoardString().data());
  }
}
BENCHMARK(BM_GetBoardString);

void BM_getCurrentBoardState(benchmark::State& state) {
  Board9x9 b;
  for (auto _ : state) {
    std::string text = b.board.getCurrentBoardState();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_getCurrentBoardState);

// The sync check with the board's own colours: the pre-sync string is built, every
// square compared, nothing repainted.
void BM_CheckIfBoardIsInSync(benchmark::State& state) {
  Board9x9 b;
  std::string server;
  for (const Square* square : b.board.squaresArray) {
    server += static_cast<char>('0' + square->item()->color());
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.board.CheckIfBoardIsInSync(std::span(server)));
  }
  state.counters["pre-sync chars"] = static_cast<double>(b.board.oldBoardState().size());
}
BENCHMARK(BM_CheckIfBoardIsInSync);

// The sync check that repaints one square per call (alternating colours).
void BM_CheckIfBoardIsInSyncRepainting(benchmark::State& state) {
  Board9x9 b;
  std::string server;
  for (const Square* square : b.board.squaresArray) {
    server += static_cast<char>('0' + square->item()->color());
  }
  std::size_t at = 40;
  for (auto _ : state) {
    server[at] = server[at] == '0' ? '1' : '0';
    benchmark::DoNotOptimize(b.board.CheckIfBoardIsInSync(std::span(server)));
  }
}
BENCHMARK(BM_CheckIfBoardIsInSyncRepainting);

// Nine placeholder pieces (the top row) painted each call; the server's 4 keeps them
// placeholders, so every call paints the same nine.
void BM_ReplenishItems(benchmark::State& state) {
  Board9x9 b;
  std::string server(81, '0');
  for (int col = 0; col < 9; ++col) {
    b.board.GetSquare(col, 0)->item()->SetColor(kPlaceholderColor);
    server[static_cast<std::size_t>(col)] = '4';
  }
  for (auto _ : state) {
    b.board.ReplenishItems(std::span(server));
  }
}
BENCHMARK(BM_ReplenishItems);

// Nine squares waiting for a refill (the bottom row).
void BM_GetEmptySquares(benchmark::State& state) {
  Board9x9 b;
  for (int col = 0; col < 9; ++col) {
    b.board.GetSquare(col, 8)->SetItem(nullptr);
  }
  for (auto _ : state) {
    std::vector<Square*> empty = b.board.GetEmptySquares();
    benchmark::DoNotOptimize(empty.data());
  }
}
BENCHMARK(BM_GetEmptySquares);

void BM_GetItems(benchmark::State& state) {
  Board9x9 b;
  for (auto _ : state) {
    std::vector<BoardPiece*> items = b.board.GetItems(true, nullptr, true);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_GetItems);

}  // namespace
}  // namespace duomatch
