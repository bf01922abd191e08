// The level reader and board creation: a level text is read, a board built from it, its
// queries asked, and the start-up clean-up settled once. A level that cannot be built is
// refused with an exception; a board that does not come to rest is a hang and aborts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string_view>

#include "board/square.h"
#include "engine/log.h"
#include "items/item.h"
#include "standalone_board.h"

namespace {

class NullSink final : public duomatch::engine::LogSink {
 public:
  void Write(duomatch::engine::LogLevel, std::string_view) override {}
};

// Every query of a built board; the answers only need to exist.
void AskQueries(duomatch::FieldBoard& board) {
  board.GetBoardString();
  board.getCurrentBoardState();
  board.GetFieldRect();
  board.GetEmptySquares();
  board.GetItems();
  board.GetItemsFromBottomOrder();
  board.GetBottomRow();
  board.GetTopRow();
  for (std::int32_t color = 0; color <= 4; ++color)
    board.GetItemsByColor(color);
  for (std::int32_t col = 0; col < board.maxCols(); ++col)
    board.GetTopSquareInCol(col);
  for (duomatch::Square* square : board.GetSquares(true)) {
    board.GetSquaresAroundSquare(*square);
    board.GetItemsAround8(*square);
    board.GetItemsAround9(*square);
    board.GetCurrentSequence(square);
    board.GetEnterPoint(square);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static NullSink sink;
  duomatch::engine::SetLogSink(&sink);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const duomatch::engine::Result<duomatch::BoardData> level = duomatch::ReadBoardData(text);
  if (!level) {
    // A refused level must say why: the table info report carries it.
    if (level.error().reason.empty())
      std::abort();
    return 0;
  }
  std::optional<duomatch::fuzz::StandaloneBoard> built;
  try {
    built.emplace(level->levelData);
  } catch (const std::exception&) {
    return 0;  // refused
  }
  AskQueries(built->board());
  std::ostringstream out;
  try {
    duomatch::tools::PrintLevelSettle(built->scene(), built->board(), out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "level_fuzz: %s\n", e.what());
    std::abort();
  }
  AskQueries(built->board());
  return 0;
}
