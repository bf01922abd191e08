// Board state strings into the sync check and ReplenishItems. The first byte picks an
// example level, the next few turn pieces into placeholders (as a cascade leaves them),
// the rest is the board string; a few frames run what the painting started.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "board/square.h"
#include "byte_reader.h"
#include "engine/log.h"
#include "items/item.h"
#include "standalone_board.h"

namespace {

class NullSink final : public duomatch::engine::LogSink {
 public:
  void Write(duomatch::engine::LogLevel, std::string_view) override {}
};

const std::vector<duomatch::levelData>& Levels() {
  static const std::vector<duomatch::levelData> levels = [] {
    std::vector<duomatch::levelData> read;
    for (const char* name : {"plain_9x9", "holes_9x9", "layers_9x9", "opposite_flow_9x9",
                             "teleports_9x9", "scan_l_shape"}) {
      std::ifstream file(std::string(DUOMATCH_EXAMPLES_DIR "/levels/") + name + ".json");
      const std::string text(std::istreambuf_iterator<char>(file), {});
      duomatch::engine::Result<duomatch::BoardData> level = duomatch::ReadBoardData(text);
      if (!level) {
        std::fprintf(stderr, "board_string_fuzz: cannot read level %s: %s\n", name,
                     level.error().reason.c_str());
        std::abort();
      }
      read.push_back(level->levelData);
    }
    return read;
  }();
  return levels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static NullSink sink;
  duomatch::engine::SetLogSink(&sink);
  Levels();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duomatch::fuzz::ByteReader bytes(data, size);
  const auto& levels = Levels();
  duomatch::fuzz::StandaloneBoard built(levels[bytes.Below(levels.size())]);
  duomatch::FieldBoard& board = built.board();
  duomatch::tools::settle_detail::StartUpMatch match(board);
  const duomatch::tools::settle_detail::Installed installed(board, match);
  std::vector<duomatch::Item*> items = duomatch::AsItems(board.GetItems());
  for (int i = bytes.Below(8); i > 0 && !items.empty(); --i)
    items[bytes.Below(items.size())]->MakePlaceholder();
  const std::string_view rest = bytes.Rest();
  const std::span<const char> colors(rest.data(), rest.size());
  // A string the board cannot take (a digit without a colour) fails the call, which
  // ends the event task that made it; the board must stay usable.
  auto refused = [](auto&& call) {
    try {
      call();
    } catch (const std::exception&) {
    }
  };
  refused([&] { board.CheckIfBoardIsInSync(colors); });
  refused([&] { board.ReplenishItems(colors); });
  refused([&] { board.CheckIfBoardIsInSync(colors); });
  board.GetBoardString();
  board.getCurrentBoardState();
  // A few frames of whatever the painting started.
  for (int frame = 0; frame < 30; ++frame)
    built.scene().Tick(1.0 / 60.0);
  return 0;
}
