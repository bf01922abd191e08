// The board scan of the turn loop (GetCombines, announcing) on 9 x 9 boards, beside a
// plain-array run scan of the same colours as the floor. Each scan also reports how many
// heap allocations it made once warmed up ("allocs/scan"), counted by the replacement
// operator new of this program (alloc_counter.h).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "items/combine_manager.h"
#include "items/item.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch {
namespace {

constexpr int kSide = 9;
using Colours = std::array<int, kSide * kSide>;

// A board without a run of three, as a refill leaves it: colours from a fixed sequence,
// each redrawn while it would complete a run with the two before it.
Colours QuietBoard() {
  Colours c{};
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % 4);
  };
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col) {
      const auto at = [&](int x, int y) { return c[static_cast<std::size_t>(x + kSide * y)]; };
      int colour = next();
      while ((col >= 2 && at(col - 1, row) == colour && at(col - 2, row) == colour) ||
             (row >= 2 && at(col, row - 1) == colour && at(col, row - 2) == colour)) {
        colour = next();
      }
      c[static_cast<std::size_t>(col + kSide * row)] = colour;
    }
  }
  return c;
}

// The full-board cascade start: every piece of one colour, so every row and column is a
// run and they all join into one record.
Colours CascadeStart() {
  Colours c{};
  c.fill(0);
  return c;
}

// The floor: maximal runs of three or more in rows, then columns, of a plain array.
struct Run {
  std::int16_t start;
  std::int16_t length;
  bool vertical;
};

int PlainRunScan(const Colours& c, std::array<Run, 2 * kSide * kSide / 3>& runs) {
  int found = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const bool vertical = pass == 1;
    for (int line = 0; line < kSide; ++line) {
      int start = 0;
      for (int i = 1; i <= kSide; ++i) {
        const auto at = [&](int k) {
          return vertical ? c[static_cast<std::size_t>(line + kSide * k)]
                          : c[static_cast<std::size_t>(k + kSide * line)];
        };
        if (i == kSide || at(i) != at(start)) {
          if (i - start >= 3) {
            runs[static_cast<std::size_t>(found++)] = {
                static_cast<std::int16_t>(vertical ? line + kSide * start : start + kSide * line),
                static_cast<std::int16_t>(i - start), vertical};
          }
          start = i;
        }
      }
    }
  }
  return found;
}

// The quiet board with three separate runs of three painted on, each in the first
// colour that makes it one more run of exactly three.
Colours ThreeMatches() {
  struct Spot {
    int col;
    int row;
    int dc;
    int dr;
  };
  Colours board = QuietBoard();
  int painted = 0;
  for (const Spot spot : {Spot{0, 1, 1, 0}, Spot{6, 3, 0, 1}, Spot{3, 7, 1, 0}}) {
    for (int colour = 0; colour < 4; ++colour) {
      Colours trial = board;
      for (int i = 0; i < 3; ++i) {
        trial[static_cast<std::size_t>(spot.col + spot.dc * i + kSide * (spot.row + spot.dr * i))] =
            colour;
      }
      std::array<Run, 2 * kSide * kSide / 3> runs{};
      const int found = PlainRunScan(trial, runs);
      bool allThree = true;
      for (int r = 0; r < found; ++r) {
        allThree = allThree && runs[static_cast<std::size_t>(r)].length == 3;
      }
      if (found == painted + 1 && allThree) {
        board = trial;
        ++painted;
        break;
      }
    }
  }
  return board;
}

// A level's colours as placed, before the start-up clean-up (the sample level
// scan_level_start_9x9.json): a few runs, two of them crossing.
Colours LevelStart() {
  const char* rows[kSide] = {"213000201", "003301030", "010301012", "310210120", "001332332",
                             "211102323", "200312133", "002223300", "230023232"};
  Colours c{};
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col) {
      c[static_cast<std::size_t>(col + kSide * row)] = rows[row][col] - '0';
    }
  }
  return c;
}

Colours BoardOf(int which) {
  switch (which) {
    case 0:
      return QuietBoard();
    case 1:
      return ThreeMatches();
    case 2:
      return LevelStart();
    default:
      return CascadeStart();
  }
}

const char* NameOf(int which) {
  switch (which) {
    case 0:
      return "no match";
    case 1:
      return "three matches";
    case 2:
      return "level start";
    default:
      return "full board";
  }
}

// The real board of `colours`, built through board creation in a headless scene.
struct MatchBoard {
  explicit MatchBoard(const Colours& colours) {
    nlohmann::json squares = nlohmann::json::array();
    for (int colour : colours) {
      squares.push_back({{"item", {{"Color", colour}}}});
    }
    const nlohmann::json level = {
        {"levelData",
         {{"fields", {{{"maxRows", kSide}, {"maxCols", kSide}, {"levelSquares", squares}}}}}}};
    engine::Result<BoardData> data = ReadBoardData(level.dump());
    BuildPool(scene, SceneSettings{});
    board = &scene.CreateObject("FieldBoard").AddComponent<FieldBoard>();
    board->fieldData = std::make_shared<FieldData>(data->levelData.GetField());
    board->CreateField();
  }
  engine::Scene scene;
  FieldBoard* board = nullptr;
};

// Debug lines are off in play (the host's debug flag), and formatting them is not the
// scan's cost.
struct QuietModuleLog {
  QuietModuleLog() : was(CustomLog::isLogginEnabled.exchange(false)) {}
  ~QuietModuleLog() { CustomLog::isLogginEnabled = was; }
  bool was;
};

void BM_GetCombines(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  QuietModuleLog quiet;
  MatchBoard match(BoardOf(which));
  CombineManager manager;
  std::size_t records = 0;
  for (int warm = 0; warm < 3; ++warm) {
    records = manager.GetCombines(*match.board, true, ItemsTypes::NONE).size();
  }
  const bench::AllocationMeter allocations;
  for (auto _ : state) {
    const std::vector<CombinePtr>& found =
        manager.GetCombines(*match.board, true, ItemsTypes::NONE);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["allocs/scan"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
  state.counters["records"] = static_cast<double>(records);
  state.SetLabel(NameOf(which));
}
BENCHMARK(BM_GetCombines)->DenseRange(0, 3);

void BM_PlainArrayRunScan(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const Colours colours = BoardOf(which);
  std::array<Run, 2 * kSide * kSide / 3> runs{};
  int found = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(colours.data());
    found = PlainRunScan(colours, runs);
    benchmark::DoNotOptimize(runs.data());
  }
  state.counters["runs"] = found;
  state.SetLabel(NameOf(which));
}
BENCHMARK(BM_PlainArrayRunScan)->DenseRange(0, 3);

// What reading the board costs before any matching: each square's piece, its colour and
// the flags a scan needs, through the scene's objects.
void BM_ReadBoardPieces(benchmark::State& state) {
  MatchBoard match(QuietBoard());
  for (auto _ : state) {
    int sum = 0;
    for (int row = 0; row < kSide; ++row) {
      for (int col = 0; col < kSide; ++col) {
        const Square* square = match.board->GetSquare(col, row, false);
        const BoardPiece* piece = square->item();
        sum += piece->color() + (piece->Combinable ? 1 : 0) + (piece->falling ? 2 : 0) +
               (piece->square == square ? 4 : 0);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadBoardPieces);

}  // namespace
}  // namespace duomatch
