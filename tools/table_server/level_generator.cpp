#include "table_server/level_generator.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "table_server/move_resolution.h"

namespace duomatch::server {

namespace {

using nlohmann::ordered_json;

// Mixed levels draw from their own stream of the seed, apart from the refill colours.
constexpr std::uint64_t kMixedStream = 0x6a09e667f3bcc909ULL;
// Square layer types as the level text numbers them.
constexpr int kHoleLayer = 0;
constexpr int kPlainLayer = 1;
constexpr int kSugarLayer = 2;
constexpr int kWireLayer = 3;
constexpr int kSolidLayer = 4;
constexpr int kThrivingLayer = 5;
constexpr int kJellyLayer = 6;
constexpr int kSpiralLayer = 7;
constexpr int kUndestroyableLayer = 8;
constexpr int kBigLayer = 9;
// The most layers of one coat a square stacks: the pictures each type has.
constexpr int kSugarLayers = 3;
constexpr int kJellyLayers = 2;
constexpr int kSolidLayers = 3;
constexpr int kWireLayers = 2;

// True when `colour` on (col, row) would close a run of three with the squares already
// filled to its left or above.
bool ClosesRun(const ColourGrid& grid, int col, int row, int colour) {
  const bool left = col >= 2 && grid.at(grid.Square(col - 1, row)) == colour &&
                    grid.at(grid.Square(col - 2, row)) == colour;
  const bool up = row >= 2 && grid.at(grid.Square(col, row - 1)) == colour &&
                  grid.at(grid.Square(col, row - 2)) == colour;
  return left || up;
}

// Paints every square that is not a hole, in square-number order, without a run of three.
void PaintColours(ColourGrid& grid, ColourSource& source) {
  for (int row = 0; row < grid.rows(); ++row) {
    for (int col = 0; col < grid.cols(); ++col) {
      if (!grid.HoldsPieces(grid.Square(col, row)))
        continue;
      std::vector<int> allowed;
      for (int colour = 0; colour < kColourCount; ++colour) {
        if (!ClosesRun(grid, col, row, colour))
          allowed.push_back(colour);
      }
      // At most two colours are closed off, so `allowed` is never empty.
      grid.set(grid.Square(col, row),
               allowed[static_cast<std::size_t>(source.Below(allowed.size()))]);
    }
  }
}

// The square a piece would come from into `square` against its fall direction, when that
// lies on the grid: a chain head with one is below a hole, without one it is at a border.
int SquareBefore(const ColourGrid& grid, int square) {
  static constexpr int kSteps[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
  const auto& step = kSteps[static_cast<int>(grid.Direction(square))];
  const int col = grid.Col(square) + step[0];
  const int row = grid.Row(square) + step[1];
  return grid.Inside(col, row) ? grid.Square(col, row) : -1;
}

bool HasSquareBefore(const ColourGrid& grid, int square) {
  return SquareBefore(grid, square) >= 0;
}

// True when a block or a wired piece lies upstream of the entry square `square` along
// the client's links, which run on through blocks.
bool EntryBelowASolid(const ColourGrid& grid, int square) {
  ColourGrid plain = grid;
  plain.SetEntry(square, false);
  return plain.UnderSolid()[static_cast<std::size_t>(square)] != 0;
}

ordered_json DirectionJson(Fall fall) {
  static constexpr float kXY[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  const auto& xy = kXY[static_cast<int>(fall)];
  return {{"x", xy[0]}, {"y", xy[1]}};
}

// True when the square's direction leads off the grid.
bool AtBorderEnd(const ColourGrid& grid, int square) {
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const auto& step = kSteps[static_cast<int>(grid.Direction(square))];
  return !grid.Inside(grid.Col(square) + step[0], grid.Row(square) + step[1]);
}

// True when walking upstream from `from` reaches `to`. Squares link through holes too
// (a hole keeps its direction), and the client refuses a level whose links form a ring.
bool LeadsUpstreamTo(const ColourGrid& grid, int from, int to) {
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  auto previous = [&](int square) {
    for (int s = 0; s < grid.size(); ++s) {
      if (grid.Teleport(s) == square)
        return s;
    }
    for (int s = 0; s < grid.size(); ++s) {
      const auto& step = kSteps[static_cast<int>(grid.Direction(s))];
      const int col = grid.Col(s) + step[0];
      const int row = grid.Row(s) + step[1];
      if (grid.Teleport(s) < 0 && grid.Inside(col, row) && grid.Square(col, row) == square)
        return s;
    }
    return -1;
  };
  int steps = 0;
  for (int s = from; s >= 0 && steps <= grid.size(); s = previous(s), ++steps) {
    if (s == to)
      return true;
  }
  return false;
}

// One or two teleports, each from the bottom of a chain to the head of another, so that
// chains join end to end: no two links lead into one square and no ring forms. Left out:
// a teleport whose target lies outside the grid, or whose ends are inside the board.
void PlaceTeleports(ColourGrid& grid, ColourSource& source) {
  const int count = 1 + static_cast<int>(source.Below(2));
  for (int placed = 0; placed < count; ++placed) {
    const std::vector<std::vector<int>> chains = grid.Chains();
    if (chains.size() < 2)
      return;
    const std::size_t from = static_cast<std::size_t>(source.Below(chains.size()));
    const std::size_t to = static_cast<std::size_t>(source.Below(chains.size()));
    const int origin = chains[from].back();
    const int target = chains[to].front();
    // The client also walks links through holes; with both ends on the border no hole
    // joins the two chains behind the teleport's back.
    if (from == to || grid.Teleport(origin) >= 0 || SquareBefore(grid, target) >= 0 ||
        !AtBorderEnd(grid, origin))
      continue;
    if (!LeadsUpstreamTo(grid, origin, target))
      grid.SetTeleport(origin, target);
  }
}

// True when some square's teleport leads into `square`.
bool TeleportTarget(const ColourGrid& grid, int square) {
  for (int s = 0; s < grid.size(); ++s) {
    if (grid.Teleport(s) == square)
      return true;
  }
  return false;
}

// Entry squares inside about one chain in five, on any square but its head: the square
// makes a new piece whenever its own leaves, so the pieces above it rest on it. Never on
// a teleport's target, nor below a block (the client would not paint what it feeds).
void PlaceEntriesInsideChains(ColourGrid& grid, ColourSource& source) {
  for (const std::vector<int>& chain : grid.Chains()) {
    const bool drawn = source.Below(100) < 20;
    const std::size_t size = chain.size();
    const std::size_t at = size >= 2 ? 1 + static_cast<std::size_t>(source.Below(size - 1)) : 0;
    if (!drawn || at == 0)
      continue;
    const int square = chain[at];
    if (!TeleportTarget(grid, square) && !EntryBelowASolid(grid, square))
      grid.SetEntry(square, true);
  }
}

// Takes away entry squares that others put under a solid: the client lists chains from
// entry squares in square order, so an entry square can be put there by a later one.
void DropEntriesBelowASolid(ColourGrid& grid) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (int s = 0; s < grid.size(); ++s) {
      if (grid.IsEntry(s) && EntryBelowASolid(grid, s)) {
        grid.SetEntry(s, false);
        dropped = true;
      }
    }
  }
}

// Undestroyable blocks on about one square in five chain ends, each below a square that
// holds pieces. The client's fall chains run on through a block and count every square
// beyond it as under a solid, left empty from the start; a chain it heads overrides the
// chain of an entry square. So a block ends a chain here and heads none.
void PlaceBlocks(ColourGrid& grid, ColourSource& source) {
  for (const std::vector<int>& chain : grid.Chains()) {
    const int end = chain.back();
    const bool drawn = source.Below(100) < 20;
    if (drawn && chain.size() >= 2 && grid.Teleport(end) == -1)
      grid.SetBlock(end);
  }
}

// Blocks inside about one chain in ten of three squares or more, at least one square from
// either end: what falls stops on them, and the client counts the squares beyond them as
// under a solid until the block breaks. Such a block heads no chain of its own.
void PlaceBlocksInsideChains(ColourGrid& grid, ColourSource& source) {
  for (const std::vector<int>& chain : grid.Chains()) {
    const bool drawn = source.Below(100) < 10;
    const std::size_t size = chain.size();
    const std::size_t at = size >= 3 ? 1 + static_cast<std::size_t>(source.Below(size - 2)) : 0;
    if (drawn && at > 0)
      grid.SetBlock(chain[at]);
  }
}

// A teleport whose target lies outside the grid, on any square that links nowhere else.
void PlaceOffGridTeleport(ColourGrid& grid, ColourSource& source) {
  const int square = static_cast<int>(source.Below(static_cast<std::uint64_t>(grid.size())));
  if (!grid.HoldsPieces(square) || grid.Teleport(square) != -1)
    return;
  for (int s = 0; s < grid.size(); ++s) {
    if (grid.Teleport(s) == square)
      return;
  }
  grid.SetTeleport(square, kOffGrid);
}

// True when pieces on `square` fall on into `block`'s squares or nowhere: a big block
// stands at the end of the chains that run into it.
bool EndsInBlock(const ColourGrid& grid, int square, const std::vector<int>& block) {
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const auto& step = kSteps[static_cast<int>(grid.Direction(square))];
  const int col = grid.Col(square) + step[0];
  const int row = grid.Row(square) + step[1];
  const bool intoBlock = grid.Inside(col, row) && std::find(block.begin(), block.end(),
                                                            grid.Square(col, row)) != block.end();
  return intoBlock || grid.Next(square) == -1;
}

// A big block on two levels in ten, where 2 x 2 squares of one flow, without teleports,
// end the chains that run into them (the client leaves squares beyond a block empty).
void DealBigBlock(ColourGrid& grid, ColourSource& source) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int col = static_cast<int>(source.Below(static_cast<std::uint64_t>(grid.cols())));
    const int row = static_cast<int>(source.Below(static_cast<std::uint64_t>(grid.rows())));
    if (!grid.Inside(col + 1, row + 1))
      continue;
    const int anchor = grid.Square(col, row);
    const std::vector<int> block{anchor, anchor + 1, anchor + grid.cols(),
                                 anchor + grid.cols() + 1};
    bool fits = true;
    for (int s : block) {
      fits = fits && grid.HoldsPieces(s) && grid.Teleport(s) == -1 &&
             grid.Direction(s) == grid.Direction(anchor) && EndsInBlock(grid, s, block);
    }
    for (int s = 0; s < grid.size() && fits; ++s)
      fits = std::find(block.begin(), block.end(), grid.Teleport(s)) == block.end();
    if (fits) {
      grid.SetBigBlock(anchor);
      return;
    }
  }
}

// Sugar or jelly under the pieces of about one square in six, one to all of the coat's
// layers; drawn after the colours, so a level's shape and pieces stay as without them.
void PlaceCoats(ColourGrid& grid, ColourSource& source) {
  for (int s = 0; s < grid.size(); ++s) {
    const bool drawn = source.Below(100) < 16;
    const bool sugar = source.Below(2) == 0;
    const int most = sugar ? kSugarLayers : kJellyLayers;
    const int layers = 1 + static_cast<int>(source.Below(static_cast<std::uint64_t>(most)));
    if (drawn && grid.HoldsPieces(s))
      grid.SetCoat(s, sugar ? Coat::kSugar : Coat::kJelly, layers);
  }
}

// True when some colour on `square` would lie in a run with the pieces around it.
bool AnyColourMakesARun(const ColourGrid& grid, int square) {
  ColourGrid tried = grid;
  for (int colour = 0; colour < kColourCount; ++colour) {
    tried.set(square, colour);
    if (FindBoardRuns(tried).count(square) != 0)
      return true;
  }
  return false;
}

// True when a random square lies within two squares of `square` in its row or column.
bool RandomNearby(const ColourGrid& grid, int square) {
  for (int d = -2; d <= 2; ++d) {
    const int col = grid.Col(square) + d;
    const int row = grid.Row(square) + d;
    if (d != 0 && grid.Inside(col, grid.Row(square)) &&
        grid.Random(grid.Square(col, grid.Row(square))))
      return true;
    if (d != 0 && grid.Inside(grid.Col(square), row) &&
        grid.Random(grid.Square(grid.Col(square), row)))
      return true;
  }
  return false;
}

// Random colours on about one square in eight, where whatever colour the client draws
// no run forms at the start: the client would destroy it before the server's first
// turn start repaints the board. Never under a solid, which the turn start leaves alone.
void PlaceRandomColours(ColourGrid& grid, ColourSource& source) {
  const std::vector<char> underSolid = grid.UnderSolid();
  for (int s = 0; s < grid.size(); ++s) {
    const bool drawn = source.Below(100) < 12;
    if (drawn && grid.HoldsPieces(s) && underSolid[static_cast<std::size_t>(s)] == 0 &&
        !RandomNearby(grid, s) && !AnyColourMakesARun(grid, s)) {
      grid.SetRandom(s, true);
      // What the server paints on reading the level again: the first colour in no run.
      grid.set(s, 0);
    }
  }
}

// Half of the undestroyable blocks become solid (one to three layers) or thriving blocks,
// which the pieces destroyed beside them break.
void MakeBlocksBreakable(ColourGrid& grid, ColourSource& source) {
  for (int s = 0; s < grid.size(); ++s) {
    const bool drawn = source.Below(2) == 0;
    const bool solid = source.Below(3) != 0;
    const int layers = 1 + static_cast<int>(source.Below(kSolidLayers));
    if (drawn && grid.IsBlock(s) && grid.blockKind(s) != BlockKind::kBig)
      grid.SetBlock(s, solid ? BlockKind::kSolid : BlockKind::kThriving, solid ? layers : 1);
  }
}

// True when a random colour or an entry square lies downstream of `square` along the
// client's links: a wire there would put it under a solid.
bool WireWouldCover(const ColourGrid& grid, int square) {
  int steps = 0;
  for (int s = grid.LinkThrough(square); s >= 0 && steps < grid.size();
       s = grid.LinkThrough(s), ++steps) {
    if (grid.IsEntry(s) || grid.Random(s))
      return true;
  }
  return false;
}

// Wires of one or two layers over the piece at about one chain end in five, and inside
// about one chain in six (never on an entry square, a teleport's origin or a coat): a
// wired piece never falls, so the part of its chain below it closes up unfed and the
// client counts it as under a solid.
void PlaceWires(ColourGrid& grid, ColourSource& source) {
  for (const std::vector<int>& chain : grid.Chains()) {
    const bool drawn = source.Below(100) < 20;
    const bool inside = source.Below(100) < 16;
    const int wires = 1 + static_cast<int>(source.Below(kWireLayers));
    if (chain.size() < 2 || !(drawn || inside))
      continue;
    const int square =
        drawn ? chain.back() : chain[static_cast<std::size_t>(source.Below(chain.size() - 1))];
    if (grid.Teleport(square) == -1 && grid.coat(square) == Coat::kNone && !grid.IsEntry(square) &&
        !WireWouldCover(grid, square))
      grid.SetWires(square, wires);
  }
}

// Special pieces of every kind on about one square in ten, never on a wire, a coat or a
// random colour; a colour bomb takes colour 0 (its component keeps it), only where no
// run forms with it and no random colour lies in reach.
void PlaceSpecials(ColourGrid& grid, ColourSource& source) {
  for (int s = 0; s < grid.size(); ++s) {
    const bool drawn = source.Below(100) < 10;
    const auto kind = static_cast<Piece>(1 + source.Below(kPieceKinds - 1));
    if (!drawn || !grid.HoldsPieces(s) || grid.wires(s) > 0 || grid.Random(s) ||
        grid.coat(s) != Coat::kNone)
      continue;
    if (kind == Piece::kColourBomb) {
      if (RandomNearby(grid, s))
        continue;
      const int colour = grid.at(s);
      grid.set(s, 0);
      grid.SetPiece(s, kind);
      if (!FindBoardRuns(grid).empty()) {
        grid.set(s, colour);
        grid.SetPiece(s, Piece::kPlain);
      }
      continue;
    }
    grid.SetPiece(s, kind);
  }
}

}  // namespace

ColourGrid GenerateColours(int rows, int cols, std::uint64_t seed) {
  ColourGrid grid(rows, cols);
  ColourSource source(seed);
  PaintColours(grid, source);
  return grid;
}

ColourGrid GenerateMixedLevel(std::uint64_t seed, bool rebuildable) {
  ColourSource source(seed ^ kMixedStream);
  const int cols = 3 + static_cast<int>(source.Below(10));
  const int rows = 3 + static_cast<int>(source.Below(10));
  ColourGrid grid(rows, cols);
  const int mode = static_cast<int>(source.Below(100));
  const Fall base = static_cast<Fall>(source.Below(4));
  std::vector<Fall> lines(static_cast<std::size_t>(std::max(rows, cols)));
  for (Fall& line : lines) {
    // Columns flow down or up, rows left or right: links stay in their line, so no ring.
    const bool second = source.Below(2) == 1;
    line = mode < 80 ? (second ? Fall::kUp : Fall::kDown) : (second ? Fall::kRight : Fall::kLeft);
  }
  for (int s = 0; s < grid.size(); ++s) {
    if (mode < 60)
      grid.SetDirection(s, base);
    else if (mode < 80)
      grid.SetDirection(s, lines[static_cast<std::size_t>(grid.Col(s))]);
    else
      grid.SetDirection(s, lines[static_cast<std::size_t>(grid.Row(s))]);
  }
  for (int s = 0; s < grid.size(); ++s) {
    if (source.Below(100) < 10)
      grid.SetHole(s);
  }
  if (source.Below(100) < 30)
    PlaceBlocks(grid, source);
  if (!rebuildable && source.Below(100) < 30)
    PlaceBlocksInsideChains(grid, source);
  if (source.Below(100) < 40)
    PlaceTeleports(grid, source);
  if (source.Below(100) < 20)
    PlaceOffGridTeleport(grid, source);
  if (!rebuildable && source.Below(100) < 20)
    DealBigBlock(grid, source);
  for (int s = 0; s < grid.size(); ++s)
    grid.SetEntry(s, false);
  for (const std::vector<int>& chain : grid.Chains()) {
    const int head = chain.front();
    const int chance = HasSquareBefore(grid, head) ? 50 : 90;
    const bool drawn = static_cast<int>(source.Below(100)) < chance;
    grid.SetEntry(head, (drawn || rebuildable) && !EntryBelowASolid(grid, head));
  }
  if (!rebuildable && source.Below(100) < 30)
    PlaceEntriesInsideChains(grid, source);
  DropEntriesBelowASolid(grid);
  PaintColours(grid, source);
  if (source.Below(100) < 50)
    PlaceCoats(grid, source);
  if (source.Below(100) < 30)
    PlaceRandomColours(grid, source);
  if (!rebuildable)
    MakeBlocksBreakable(grid, source);
  if (!rebuildable && source.Below(100) < 30)
    PlaceWires(grid, source);
  if (!rebuildable && source.Below(100) < 40)
    PlaceSpecials(grid, source);
  return grid;
}

namespace {

ordered_json BlockJson(const ColourGrid& grid, int s) {
  const BlockKind kind = grid.blockKind(s);
  if (kind == BlockKind::kBig) {
    // Each square names the block's anchor; the anchor's own entry is not another square's.
    const int anchor = grid.BigAnchor(s);
    ordered_json layer{{"squareType", kBigLayer},
                       {"anotherSquare", s != anchor},
                       {"originalPos", {{"x", grid.Col(anchor)}, {"y", grid.Row(anchor)}}},
                       {"size", {{"x", 2}, {"y", 2}}}};
    return {{"blocks", ordered_json::array({layer})}, {"item", {{"Color", 0}}}};
  }
  ordered_json square{{"block", kind == BlockKind::kSolid      ? kSolidLayer
                                : kind == BlockKind::kThriving ? kThrivingLayer
                                                               : kUndestroyableLayer}};
  if (grid.blockLayers(s) > 1)
    square["blockLayer"] = grid.blockLayers(s);
  square["item"] = {{"Color", 0}};
  return square;
}

ordered_json ItemJson(const ColourGrid& grid, int s) {
  ordered_json item;
  if (grid.Special(s))
    item["ItemType"] = static_cast<int>(grid.piece(s));
  item["Color"] = grid.Random(s) ? -1 : grid.at(s);
  return item;
}

}  // namespace

std::string LevelJson(const ColourGrid& colours) {
  ordered_json squares = ordered_json::array();
  for (int s = 0; s < colours.size(); ++s) {
    // A hole keeps its line's direction: the board reads links through it.
    ordered_json square = colours.IsHole(s)
                              ? ordered_json{{"block", kHoleLayer}, {"item", {{"Color", 0}}}}
                          : colours.IsBlock(s) ? BlockJson(colours, s)
                                               : ordered_json{{"item", ItemJson(colours, s)}};
    if (colours.wires(s) > 0) {
      square["block"] = kWireLayer;
      square["blockLayer"] = colours.wires(s);
    }
    if (colours.coat(s) != Coat::kNone) {
      square["block"] = colours.coat(s) == Coat::kSugar ? kSugarLayer : kJellyLayer;
      square["blockLayer"] = colours.coatLayers(s);
    }
    if (colours.Direction(s) != Fall::kDown)
      square["direction"] = DirectionJson(colours.Direction(s));
    if (colours.IsEntry(s))
      square["enterSquare"] = true;
    if (const int target = colours.Teleport(s); target >= 0)
      square["teleportCoordinatesLinked"] = {{"x", colours.Col(target)},
                                             {"y", colours.Row(target)}};
    else if (target == kOffGrid)
      square["teleportCoordinatesLinked"] = {{"x", colours.cols()}, {"y", colours.Row(s)}};
    squares.push_back(std::move(square));
  }
  ordered_json field{
      {"maxRows", colours.rows()}, {"maxCols", colours.cols()}, {"levelSquares", squares}};
  return ordered_json{{"levelData", {{"fields", {field}}}}}.dump();
}

namespace {

// What a level holds that the model does not play; ReadLevel turns it into its refusal.
struct LevelRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The level's member `key`, which must be there.
const nlohmann::json& Member(const nlohmann::json& object, const char* key) {
  if (!object.is_object() || !object.contains(key))
    throw LevelRefused(std::string("no key ") + key);
  return object[key];
}

std::string SquareName(const ColourGrid& grid, int s) {
  return "square " + std::to_string(s) + " (" + std::to_string(grid.Col(s)) + ", " +
         std::to_string(grid.Row(s)) + "): ";
}

Fall ReadDirection(const nlohmann::json& direction) {
  const double x = direction.value("x", 0.0);
  const double y = direction.value("y", 0.0);
  if (x == 0 && y < 0)
    return Fall::kDown;
  if (x == 0 && y > 0)
    return Fall::kUp;
  if (y == 0 && x < 0)
    return Fall::kLeft;
  if (y == 0 && x > 0)
    return Fall::kRight;
  throw LevelRefused("a direction that is none of the four");
}

enum class Layer { kPlain, kHole, kBlock, kSolid, kThriving, kSugar, kJelly, kWire, kBig };

Layer LayerOf(int type) {
  switch (type) {
    case kHoleLayer:
      return Layer::kHole;
    case kPlainLayer:
    case kSpiralLayer:  // spirals are pieces: as a layer the board adds nothing
      return Layer::kPlain;
    case kSugarLayer:
      return Layer::kSugar;
    case kJellyLayer:
      return Layer::kJelly;
    case kWireLayer:
      return Layer::kWire;
    case kUndestroyableLayer:
      return Layer::kBlock;
    case kSolidLayer:
      return Layer::kSolid;
    case kThrivingLayer:
      return Layer::kThriving;
    case kBigLayer:
      return Layer::kBig;
    default:
      throw LevelRefused("square layer type " + std::to_string(type));
  }
}

// What the square's layers make of it.
struct SquareLayers {
  Layer kind = Layer::kPlain;
  int coats = 0;       // layers of its type
  int anchorCol = -1;  // a big block's anchor square
  int anchorRow = -1;
};

// A big block's entry: 2 x 2 squares, not turned, from the anchor it names.
void ReadBigEntry(const nlohmann::json& entry, SquareLayers& layers) {
  const nlohmann::json size = entry.value("size", nlohmann::json{{"x", 2}, {"y", 2}});
  if (size.value("x", 0) != 2 || size.value("y", 0) != 2 || entry.value("rotate", false))
    throw LevelRefused("a big block that is not 2 x 2");
  const nlohmann::json anchor = entry.value("originalPos", nlohmann::json::object());
  layers.anchorCol = anchor.value("x", -1);
  layers.anchorRow = anchor.value("y", -1);
}

// Stacks one layer; holes are decided apart. Sugar and jelly count their layers; a square
// holds one of the two, or a block, never a mix.
void StackLayer(SquareLayers& layers, Layer layer) {
  if (layer == Layer::kPlain || layer == Layer::kHole)
    return;
  if (layers.kind != Layer::kPlain && layers.kind != layer)
    throw LevelRefused("layers of different types on one square");
  layers.kind = layer;
  ++layers.coats;
}

// A hole when `block` is one, or the last entry of `blocks`; throws for a layer the model
// does not play or more layers than the type has pictures.
SquareLayers ReadLayers(const nlohmann::json& square) {
  const int block = square.value("block", kPlainLayer);
  const nlohmann::json blocks = square.value("blocks", nlohmann::json::array());
  if (block == kHoleLayer ||
      (!blocks.empty() && blocks.back().value("squareType", kPlainLayer) == kHoleLayer))
    return {Layer::kHole, 0};
  SquareLayers layers;
  if (!blocks.empty()) {
    for (const nlohmann::json& entry : blocks) {
      StackLayer(layers, LayerOf(entry.value("squareType", kPlainLayer)));
      if (layers.kind == Layer::kBig)
        ReadBigEntry(entry, layers);
    }
  } else {
    const Layer layer = LayerOf(block);
    if (layer == Layer::kBig)
      throw LevelRefused("a big block that names no anchor");
    const int count = std::max(1, square.value("blockLayer", 1));
    for (int n = 0; n < count; ++n)
      StackLayer(layers, layer);
    // An obstacle on a plain square is not stacked.
    if (layer != Layer::kPlain && square.value("obstacle", kHoleLayer) != kHoleLayer)
      throw LevelRefused("obstacle layers");
  }
  const int most = layers.kind == Layer::kSugar   ? kSugarLayers
                   : layers.kind == Layer::kJelly ? kJellyLayers
                   : layers.kind == Layer::kSolid ? kSolidLayers
                   : layers.kind == Layer::kWire  ? kWireLayers
                                                  : 1;
  if (layers.coats > most)
    throw LevelRefused(std::to_string(layers.coats) + " layers of a type with " +
                       std::to_string(most) + " pictures");
  return layers;
}

// Reads square `s`; a big block's square is noted in `bigAnchors` (its anchor square) and
// placed once the whole level is read.
void ReadSquare(const nlohmann::json& square, int s, ColourGrid& grid,
                std::vector<int>& bigAnchors) {
  static const char* const kKnown[] = {"item",          "direction",  "enterSquare",
                                       "block",         "blockLayer", "obstacle",
                                       "obstacleLayer", "blocks",     "teleportCoordinatesLinked"};
  for (const auto& [key, value] : square.items()) {
    if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown))
      throw LevelRefused("square field " + key);
  }
  if (square.contains("direction"))
    grid.SetDirection(s, ReadDirection(square["direction"]));
  const SquareLayers layers = ReadLayers(square);
  switch (layers.kind) {
    case Layer::kHole:
      grid.SetHole(s);
      return;
    case Layer::kBlock:
      grid.SetBlock(s);
      return;
    case Layer::kSolid:
      grid.SetBlock(s, BlockKind::kSolid, layers.coats);
      return;
    case Layer::kThriving:
      grid.SetBlock(s, BlockKind::kThriving, 1);
      return;
    case Layer::kBig:
      if (!grid.Inside(layers.anchorCol, layers.anchorRow))
        throw LevelRefused("a big block whose anchor lies outside the grid");
      bigAnchors[static_cast<std::size_t>(s)] = grid.Square(layers.anchorCol, layers.anchorRow);
      grid.SetBlock(s, BlockKind::kBig, 1);
      return;
    case Layer::kWire:
      grid.SetWires(s, layers.coats);
      break;
    case Layer::kSugar:
    case Layer::kJelly:
      grid.SetCoat(s, layers.kind == Layer::kSugar ? Coat::kSugar : Coat::kJelly, layers.coats);
      break;
    case Layer::kPlain:
      break;
  }
  grid.SetEntry(s, square.value("enterSquare", false));
  const nlohmann::json item = square.value("item", nlohmann::json::object());
  const int kind = item.value("ItemType", 0);
  if (kind < 0 || kind >= kPieceKinds)
    throw LevelRefused("piece kind " + std::to_string(kind));
  int colour = item.value("Color", 0);
  if (kind != 0) {
    if (colour < 0)
      throw LevelRefused("a special piece of a random colour");
    if (grid.wires(s) > 0)
      throw LevelRefused("a wire over a special piece");
    grid.SetPiece(s, static_cast<Piece>(kind));
    // A colour bomb keeps the colour its component starts with, whatever it is given.
    if (grid.piece(s) == Piece::kColourBomb)
      colour = 0;
  }
  if (colour == -1) {
    grid.SetRandom(s, true);
    return;
  }
  if (colour < 0 || colour >= kColourCount)
    throw LevelRefused("colour " + std::to_string(colour));
  grid.set(s, colour);
}

// Places the big blocks the squares named: each anchor with exactly its 2 x 2 squares.
void PlaceBigBlocks(ColourGrid& grid, const std::vector<int>& bigAnchors) {
  for (int s = 0; s < grid.size(); ++s) {
    const int anchor = bigAnchors[static_cast<std::size_t>(s)];
    if (anchor < 0)
      continue;
    const int dc = grid.Col(s) - grid.Col(anchor);
    const int dr = grid.Row(s) - grid.Row(anchor);
    if (dc < 0 || dc > 1 || dr < 0 || dr > 1 ||
        !grid.Inside(grid.Col(anchor) + 1, grid.Row(anchor) + 1))
      throw LevelRefused(SquareName(grid, s) + "a big block square outside its block's 2 x 2");
    if (s != anchor)
      continue;
    for (int part : {anchor + 1, anchor + grid.cols(), anchor + grid.cols() + 1}) {
      if (bigAnchors[static_cast<std::size_t>(part)] != anchor)
        throw LevelRefused(SquareName(grid, part) + "a square of a big block without it");
    }
    grid.SetBigBlock(anchor);
  }
  for (int s = 0; s < grid.size(); ++s) {
    if (bigAnchors[static_cast<std::size_t>(s)] >= 0 && grid.BigAnchor(s) < 0)
      throw LevelRefused(SquareName(grid, s) + "a big block without its anchor");
  }
}

// The server's colour for each square that asks for a random one: the first that lies in
// no run, so that the board starts without one where it can.
void PaintRandomSquares(ColourGrid& grid) {
  for (int s = 0; s < grid.size(); ++s) {
    if (!grid.Random(s))
      continue;
    int colour = 0;
    for (; colour < kColourCount; ++colour) {
      grid.set(s, colour);
      if (FindBoardRuns(grid).count(s) == 0)
        break;
    }
    if (colour == kColourCount)
      grid.set(s, 0);
  }
}

// (-1, -1) is no teleport; a target outside the grid ends the chain at the square.
void ReadTeleport(const nlohmann::json& square, int s, ColourGrid& grid) {
  if (!square.contains("teleportCoordinatesLinked"))
    return;
  const nlohmann::json& link = square["teleportCoordinatesLinked"];
  const int col = link.value("x", -1);
  const int row = link.value("y", -1);
  if (col == -1 && row == -1)
    return;
  if (!grid.Inside(col, row)) {
    grid.SetTeleport(s, kOffGrid);
    return;
  }
  const int target = grid.Square(col, row);
  if (grid.IsEntry(target))
    throw LevelRefused("an entry square that is a teleport target");
  grid.SetTeleport(s, target);
}

ColourGrid ParseLevel(const std::string& text) {
  nlohmann::json level = nlohmann::json::parse(text);
  if (level.contains("data"))
    level = level["data"];
  if (level.contains("boardInfo"))
    level = level["boardInfo"].is_string()
                ? nlohmann::json::parse(level["boardInfo"].get<std::string>())
                : level["boardInfo"];
  const nlohmann::json& fields = Member(Member(level, "levelData"), "fields");
  if (!fields.is_array() || fields.size() != 1)
    throw LevelRefused("fields: not exactly one field");
  const nlohmann::json& field = fields[0];
  const nlohmann::json& squares = Member(field, "levelSquares");
  ColourGrid grid(Member(field, "maxRows").get<int>(), Member(field, "maxCols").get<int>());
  if (!squares.is_array() || static_cast<int>(squares.size()) != grid.size())
    throw LevelRefused("levelSquares: " + std::to_string(squares.size()) +
                       " squares for a grid of " + std::to_string(grid.size()));
  std::vector<int> bigAnchors(static_cast<std::size_t>(grid.size()), -1);
  for (int s = 0; s < grid.size(); ++s) {
    try {
      ReadSquare(squares[static_cast<std::size_t>(s)], s, grid, bigAnchors);
    } catch (const std::exception& e) {
      throw LevelRefused(SquareName(grid, s) + e.what());
    }
  }
  PlaceBigBlocks(grid, bigAnchors);
  PaintRandomSquares(grid);
  for (int s = 0; s < grid.size(); ++s) {
    try {
      ReadTeleport(squares[static_cast<std::size_t>(s)], s, grid);
    } catch (const std::exception& e) {
      throw LevelRefused(SquareName(grid, s) + e.what());
    }
  }
  std::vector<int> feeders(static_cast<std::size_t>(grid.size()), 0);
  for (int s = 0; s < grid.size(); ++s) {
    if (grid.Next(s) >= 0 && ++feeders[static_cast<std::size_t>(grid.Next(s))] > 1)
      throw LevelRefused(SquareName(grid, grid.Next(s)) + "fall chains that merge");
  }
  std::vector<char> chained(static_cast<std::size_t>(grid.size()), 0);
  for (const std::vector<int>& chain : grid.Chains()) {
    for (int s : chain)
      chained[static_cast<std::size_t>(s)] = 1;
  }
  for (int s = 0; s < grid.size(); ++s) {
    // The client feeds the squares below such an entry square with pieces it never paints
    // and leaves out of its board state.
    if (grid.IsEntry(s) && EntryBelowASolid(grid, s))
      throw LevelRefused(SquareName(grid, s) + "an entry square below a block or a wire");
    if (grid.HoldsPieces(s) && chained[static_cast<std::size_t>(s)] == 0)
      throw LevelRefused(SquareName(grid, s) + "a ring of fall links");
  }
  if (const SquareSet runs = FindBoardRuns(grid); !runs.empty())
    throw LevelRefused(SquareName(grid, *runs.begin()) + "a run of three at the start");
  return grid;
}

}  // namespace

Answer<ColourGrid> ReadLevel(const std::string& text) {
  try {
    return ParseLevel(text);
  } catch (const LevelRefused& e) {
    return Refusal{e.what()};
  } catch (const std::exception& e) {
    // Not JSON, or a value of the wrong kind.
    return Refusal{std::string("not a level: ") + e.what()};
  }
}

}  // namespace duomatch::server
