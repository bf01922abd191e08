#include "level_gen/level_generator.h"

#include <algorithm>
#include <random>
#include <set>

namespace duomatch::levelgen {

namespace {

using nlohmann::ordered_json;

// The level's square layer types, by their JSON values.
enum Layer : int {
  kHoleType = 0,
  kEmpty = 1,
  kSugar = 2,
  kWire = 3,
  kSolid = 4,
  kThriving = 5,
  kJelly = 6,
  kSpiral = 7,
  kUndestr = 8,
  kBig = 9,
};

// Visual variants each layer type has; a run of layers may not be longer.
int Variants(int type) {
  switch (type) {
    case kSugar:
    case kSolid:
      return 3;
    case kWire:
    case kJelly:
      return 2;
    default:
      return 1;
  }
}

// Whether a piece may stand on a square whose top layer has this type.
bool LetsPieceIn(int type) {
  return type != kSolid && type != kThriving && type != kUndestr && type != kBig;
}

const char* LayerFeature(int type) {
  switch (type) {
    case kSugar:
      return "sugar";
    case kWire:
      return "wire";
    case kSolid:
      return "solid";
    case kThriving:
      return "thriving";
    case kJelly:
      return "jelly";
    case kSpiral:
      return "spiral-layer";
    case kUndestr:
      return "undestroyable";
    case kBig:
      return "big-block";
    default:
      return "plain";
  }
}

// kNowhere (0, 0) is given only to a hole, to cut a ring of links through it.
enum Direction : int { kDown, kUp, kLeft, kRight, kNowhere };

struct Step {
  int dc;
  int dr;
};
// Grid step of each direction; rows grow downwards.
constexpr Step kSteps[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {0, 0}};

ordered_json DirectionJson(int dir) {
  static const float kXY[5][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, 0}};
  return {{"x", kXY[dir][0]}, {"y", kXY[dir][1]}};
}

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  // Uniform in 0 .. bound - 1 (the modulo bias is irrelevant here, the sequence is fixed).
  int Below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(bound)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Percent(int chance) { return Below(100) < chance; }

 private:
  std::mt19937_64 engine_;
};

struct LayerEntry {
  int type = kEmpty;
  bool anotherSquare = false;
  int anchorCol = 0;
  int anchorRow = 0;
  bool big = false;
};

struct Cell {
  bool hole = false;
  int dir = kDown;
  bool enter = false;
  bool teleport = false;
  int teleportCol = -1;
  int teleportRow = -1;
  // The `blocks` form; used when not empty.
  std::vector<LayerEntry> blocks;
  // The `block`/`obstacle` form.
  int block = kEmpty;
  int blockLayer = 1;
  int obstacle = kHoleType;
  int obstacleLayer = 1;
  // The type of the top layer once the board stacked them.
  int top = kEmpty;
  int colour = 0;
  int itemType = 0;
};

class Builder {
 public:
  Builder(std::uint64_t seed, const GenerateOptions& options) : rng_(seed) {
    if (options.size) {
      cols_ = options.size->cols;
      rows_ = options.size->rows;
    } else {
      const int maxSide = std::clamp(options.maxSide, kMinSide, kMaxSide);
      cols_ = rng_.Between(kMinSide, maxSide);
      rows_ = rng_.Between(kMinSide, maxSide);
    }
    cells_.resize(static_cast<std::size_t>(cols_ * rows_));
  }

  GeneratedLevel Build(std::uint64_t seed) {
    ChooseDirections();
    PlaceHoles();
    PlaceTeleports();
    BreakRings();
    PlaceEntries();
    PlaceLayers();
    PlaceSpecials();
    PaintColours();
    GeneratedLevel level;
    level.seed = seed;
    level.cols = cols_;
    level.rows = rows_;
    level.boardData = Json(seed);
    for (const Cell& cell : cells_)
      level.colours.push_back(HoldsPiece(cell) ? cell.colour : -1);
    level.features.assign(features_.begin(), features_.end());
    return level;
  }

 private:
  int Index(int col, int row) const { return col + cols_ * row; }
  bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
  Cell& At(int col, int row) { return cells_[static_cast<std::size_t>(Index(col, row))]; }
  const Cell& At(int col, int row) const {
    return cells_[static_cast<std::size_t>(Index(col, row))];
  }
  static bool HoldsPiece(const Cell& cell) { return !cell.hole && LetsPieceIn(cell.top); }

  void ChooseDirections() {
    const int base = rng_.Below(4);
    features_.insert(std::string("dir-") + (base == kDown   ? "down"
                                            : base == kUp   ? "up"
                                            : base == kLeft ? "left"
                                                            : "right"));
    const int mode = rng_.Below(100);
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col)
        At(col, row).dir = base;
    }
    if (mode < 55)
      return;
    if (mode < 72) {
      // Columns flowing down or up: every link stays in its column, so no ring.
      features_.insert("dir-mixed-columns");
      for (int col = 0; col < cols_; ++col) {
        const int dir = rng_.Percent(50) ? kDown : kUp;
        for (int row = 0; row < rows_; ++row)
          At(col, row).dir = dir;
      }
    } else if (mode < 86) {
      features_.insert("dir-mixed-rows");
      for (int row = 0; row < rows_; ++row) {
        const int dir = rng_.Percent(50) ? kLeft : kRight;
        for (int col = 0; col < cols_; ++col)
          At(col, row).dir = dir;
      }
    } else {
      features_.insert("dir-mixed-squares");
      for (Cell& cell : cells_) {
        if (rng_.Percent(30))
          cell.dir = rng_.Below(4);
      }
    }
  }

  void PlaceHoles() {
    if (!rng_.Percent(45))
      return;
    const int rate = rng_.Between(5, 25);
    for (Cell& cell : cells_) {
      if (rng_.Percent(rate)) {
        cell.hole = true;
        features_.insert("holes");
      }
    }
  }

  // A random square that is not a hole, or -1 after a few misses.
  int RandomSquare() {
    for (int tries = 0; tries < 20; ++tries) {
      const int s = rng_.Below(cols_ * rows_);
      if (!cells_[static_cast<std::size_t>(s)].hole)
        return s;
    }
    return -1;
  }

  void PlaceTeleports() {
    if (rng_.Percent(30)) {
      const int count = rng_.Between(1, 2);
      for (int i = 0; i < count; ++i) {
        const int from = RandomSquare();
        const int to = RandomSquare();
        if (from < 0 || to < 0 || from == to)
          continue;
        Cell& origin = cells_[static_cast<std::size_t>(from)];
        if (origin.teleport || IsTeleportTarget(to))
          continue;
        origin.teleport = true;
        origin.teleportCol = to % cols_;
        origin.teleportRow = to / cols_;
        features_.insert("teleport");
      }
    }
    if (rng_.Percent(12)) {
      const int from = RandomSquare();
      if (from < 0 || cells_[static_cast<std::size_t>(from)].teleport)
        return;
      Cell& origin = cells_[static_cast<std::size_t>(from)];
      origin.teleport = true;
      // Just past one of the four edges; (-1, -1) would mean no teleport at all.
      switch (rng_.Below(4)) {
        case 0:
          origin.teleportCol = -1;
          origin.teleportRow = rng_.Below(rows_);
          break;
        case 1:
          origin.teleportCol = cols_;
          origin.teleportRow = rng_.Below(rows_);
          break;
        case 2:
          origin.teleportCol = rng_.Below(cols_);
          origin.teleportRow = -1;
          break;
        default:
          origin.teleportCol = rng_.Below(cols_);
          origin.teleportRow = rows_;
          break;
      }
      features_.insert("teleport-out");
    }
  }

  bool IsTeleportTarget(int square) const {
    for (const Cell& cell : cells_) {
      if (cell.teleport && Inside(cell.teleportCol, cell.teleportRow) &&
          Index(cell.teleportCol, cell.teleportRow) == square)
        return true;
    }
    return false;
  }

  bool Opposite(int col, int row, int ncol, int nrow) const {
    const Step a = kSteps[At(col, row).dir];
    const Step b = kSteps[At(ncol, nrow).dir];
    return a.dc + b.dc == 0 && a.dr + b.dr == 0;
  }
  // The board puts a border between a square and its right neighbour when their
  // directions are opposite, and otherwise looks at its bottom neighbour the same way;
  // squares across a border do not see each other. A square with a border on its right
  // gets none below, even when it faces the square below.
  bool BorderRight(int col, int row) const {
    return !At(col, row).hole && Inside(col + 1, row) && !At(col + 1, row).hole &&
           Opposite(col, row, col + 1, row);
  }
  bool BorderBelow(int col, int row) const {
    return !At(col, row).hole && !BorderRight(col, row) && Inside(col, row + 1) &&
           !At(col, row + 1).hole && Opposite(col, row, col, row + 1);
  }
  bool Border(int col, int row, int ncol, int nrow) const {
    if (nrow == row)
      return ncol > col ? BorderRight(col, row) : BorderRight(ncol, nrow);
    return nrow > row ? BorderBelow(col, row) : BorderBelow(ncol, nrow);
  }

  // The square a piece falls into from `square`, as the board links them; -1 for none.
  // A teleport whose target is outside the grid is followed by its direction here, which
  // can only add links, so a level without rings under this rule has none on the board.
  int Next(int square) const {
    const Cell& cell = cells_[static_cast<std::size_t>(square)];
    if (cell.hole)
      return -1;
    const int col = square % cols_;
    const int row = square / cols_;
    if (cell.teleport && Inside(cell.teleportCol, cell.teleportRow)) {
      const int target = Index(cell.teleportCol, cell.teleportRow);
      return cells_[static_cast<std::size_t>(target)].hole ? -1 : target;
    }
    const Step step = kSteps[cell.dir];
    const int ncol = col + step.dc;
    const int nrow = row + step.dr;
    if (!Inside(ncol, nrow) || At(ncol, nrow).hole || Border(col, row, ncol, nrow))
      return -1;
    return Index(ncol, nrow);
  }

  // The square pieces fall into `square` from, as the board's previous-square link gives
  // it: the teleport that leads here (the last one, as the board links them), else the
  // first neighbour whose direction points here. Holes are followed like any square: the
  // walk to a square's entry square passes them. -1 for none.
  int Previous(int square) const {
    const int col = square % cols_;
    const int row = square / cols_;
    int origin = -1;
    for (int s = 0; s < cols_ * rows_; ++s) {
      const Cell& cell = cells_[static_cast<std::size_t>(s)];
      if (cell.teleport && Inside(cell.teleportCol, cell.teleportRow) &&
          Index(cell.teleportCol, cell.teleportRow) == square)
        origin = s;
    }
    if (origin >= 0)
      return origin;
    // Bottom pointing up, top pointing down, left pointing right, right pointing left.
    const Step from[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    const int pointing[] = {kUp, kDown, kRight, kLeft};
    for (int i = 0; i < 4; ++i) {
      const int ncol = col + from[i].dc;
      const int nrow = row + from[i].dr;
      if (!Inside(ncol, nrow) || Border(col, row, ncol, nrow) || At(ncol, nrow).dir != pointing[i])
        continue;
      return Index(ncol, nrow);
    }
    return -1;
  }

  // A square on a ring of `link`s, or -1 when the links hold no ring.
  template <typename Link>
  int SquareOnRing(Link link) const {
    const int n = cols_ * rows_;
    std::vector<int> state(static_cast<std::size_t>(n), 0);  // 0 new, 1 on the walk, 2 done
    for (int start = 0; start < n; ++start) {
      std::vector<int> walk;
      int s = start;
      while (s >= 0 && state[static_cast<std::size_t>(s)] == 0) {
        state[static_cast<std::size_t>(s)] = 1;
        walk.push_back(s);
        s = link(s);
      }
      if (s >= 0 && state[static_cast<std::size_t>(s)] == 1)
        return s;
      for (int w : walk)
        state[static_cast<std::size_t>(w)] = 2;
    }
    return -1;
  }

  // Downstream and upstream walks must both end.
  int SquareOnRing() const {
    const int s = SquareOnRing([this](int q) { return Next(q); });
    return s >= 0 ? s : SquareOnRing([this](int q) { return Previous(q); });
  }

  // Levels must not loop their falls: a ring loses its teleport, or a square becomes a
  // hole. An upstream ring through a hole is cut at the hole instead (it loses its
  // teleport, or its direction points nowhere), since the upstream walk passes holes and
  // a hole's links lead no piece anywhere.
  void BreakRings() {
    for (int s = SquareOnRing(); s >= 0; s = SquareOnRing()) {
      if (const int hole = HoleOnUpstreamRing(s); hole >= 0) {
        Cell& cell = cells_[static_cast<std::size_t>(hole)];
        if (cell.teleport) {
          cell.teleport = false;
          cell.teleportCol = cell.teleportRow = -1;
        } else {
          cell.dir = kNowhere;
        }
        continue;
      }
      Cell& cell = cells_[static_cast<std::size_t>(s)];
      if (cell.teleport && Inside(cell.teleportCol, cell.teleportRow)) {
        cell.teleport = false;
        cell.teleportCol = cell.teleportRow = -1;
      } else {
        cell.hole = true;
        cell.teleport = false;
        features_.insert("holes");
      }
    }
  }

  // A hole on the upstream ring through `square`, or -1 when the ring has none (or
  // `square` lies on a downstream ring).
  int HoleOnUpstreamRing(int square) const {
    if (SquareOnRing([this](int q) { return Next(q); }) >= 0)
      return -1;
    int s = square;
    for (int steps = 0; steps < cols_ * rows_; ++steps) {
      if (cells_[static_cast<std::size_t>(s)].hole)
        return s;
      s = Previous(s);
      if (s < 0 || s == square)
        return -1;
    }
    return -1;
  }

  // Squares nothing falls into: the natural entry squares.
  std::vector<int> Heads() const {
    const int n = cols_ * rows_;
    std::vector<bool> fedFrom(static_cast<std::size_t>(n), false);
    for (int s = 0; s < n; ++s) {
      const int next = Next(s);
      if (next >= 0)
        fedFrom[static_cast<std::size_t>(next)] = true;
    }
    std::vector<int> heads;
    for (int s = 0; s < n; ++s) {
      if (!cells_[static_cast<std::size_t>(s)].hole && !fedFrom[static_cast<std::size_t>(s)])
        heads.push_back(s);
    }
    return heads;
  }

  // The square a piece would come from by this square's own direction is a hole.
  bool BelowHole(int square) const {
    const Step step = kSteps[cells_[static_cast<std::size_t>(square)].dir];
    const int col = square % cols_ - step.dc;
    const int row = square / cols_ - step.dr;
    return Inside(col, row) && At(col, row).hole;
  }

  void PlaceEntries() {
    const int mode = rng_.Below(100);
    const int n = cols_ * rows_;
    if (mode < 88) {
      // Now and then the squares below a hole are left unfed, as on a board whose only
      // entry squares are at its edge.
      const bool feedBelowHoles = !rng_.Percent(30);
      for (int s : Heads()) {
        if (feedBelowHoles || !BelowHole(s))
          cells_[static_cast<std::size_t>(s)].enter = true;
        else
          features_.insert("unfed-below-hole");
      }
    }
    if (mode >= 60 && mode < 88) {
      features_.insert("entries-extra");
      const int extra = rng_.Between(1, 3);
      for (int i = 0; i < extra; ++i) {
        if (const int s = RandomSquare(); s >= 0)
          cells_[static_cast<std::size_t>(s)].enter = true;
      }
    } else if (mode >= 88 && mode < 94) {
      features_.insert("entries-random");
      const int count = rng_.Between(1, std::max(1, n / 4));
      for (int i = 0; i < count; ++i) {
        if (const int s = RandomSquare(); s >= 0)
          cells_[static_cast<std::size_t>(s)].enter = true;
      }
    }
    bool any = false;
    for (const Cell& cell : cells_)
      any = any || (cell.enter && !cell.hole);
    if (!any)
      features_.insert("no-entry");
  }

  // A stack of `count` layers of one type in the `blocks` form.
  static void Stack(Cell& cell, int type, int count) {
    for (int i = 0; i < count; ++i)
      cell.blocks.push_back({type});
  }

  void PlaceLayers() {
    if (!rng_.Percent(60))
      return;
    static const int kTypes[] = {kSugar, kWire, kSolid, kThriving, kJelly, kSpiral, kUndestr, kBig};
    const int density = rng_.Between(8, 35);
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col) {
        Cell& cell = At(col, row);
        if (cell.hole || cell.top != kEmpty || !cell.blocks.empty() || !rng_.Percent(density))
          continue;
        const int type = kTypes[rng_.Below(8)];
        if (type == kBig) {
          PlaceBigBlock(col, row);
          continue;
        }
        const int count = rng_.Between(1, Variants(type));
        if (rng_.Percent(50)) {
          // The `blocks` form, now and then with a second type on top (jelly still goes
          // to the bottom of the stack).
          cell.blocks.push_back({kEmpty});
          Stack(cell, type, count);
          cell.top = type == kJelly || type == kSpiral ? kEmpty : type;
          if (type != kUndestr && rng_.Percent(25)) {
            const int second = rng_.Percent(50) ? kWire : kSugar;
            if (second != type) {
              Stack(cell, second, 1);
              cell.top = second;
              features_.insert(LayerFeature(second));
            }
          }
        } else {
          cell.block = type;
          cell.blockLayer = count;
          cell.top = type == kJelly || type == kSpiral ? kEmpty : type;
          if (rng_.Percent(30) && type != kWire) {
            cell.obstacle = rng_.Percent(50) ? kWire : kSolid;
            cell.obstacleLayer = 1;
            // Layers stack only on a top that can still be destroyed.
            if (type != kUndestr) {
              cell.top = cell.obstacle;
              features_.insert(LayerFeature(cell.obstacle));
            }
          }
        }
        features_.insert(LayerFeature(type));
      }
    }
  }

  // A 2 x 2 block anchored on (col, row), when the four squares are plain and whole.
  void PlaceBigBlock(int col, int row) {
    if (!Inside(col + 1, row + 1))
      return;
    for (int r = row; r <= row + 1; ++r) {
      for (int c = col; c <= col + 1; ++c) {
        const Cell& cell = At(c, r);
        if (cell.hole || cell.top != kEmpty || !cell.blocks.empty() || cell.block != kEmpty)
          return;
      }
    }
    for (int r = row; r <= row + 1; ++r) {
      for (int c = col; c <= col + 1; ++c) {
        Cell& cell = At(c, r);
        LayerEntry entry{kBig, c != col || r != row, col, row, true};
        cell.blocks.push_back(entry);
        cell.top = kBig;
      }
    }
    features_.insert("big-block");
  }

  void PlaceSpecials() {
    if (!rng_.Percent(35))
      return;
    const int count = rng_.Between(1, 3);
    for (int i = 0; i < count; ++i) {
      const int s = RandomSquare();
      if (s < 0 || !HoldsPiece(cells_[static_cast<std::size_t>(s)]))
        continue;
      cells_[static_cast<std::size_t>(s)].itemType = rng_.Between(1, 8);
      features_.insert("specials");
    }
  }

  // True when `colour` at (col, row) would close a run of three with the two pieces
  // before it in its row or in its column.
  bool ClosesRun(int col, int row, int colour) const {
    auto same = [&](int c, int r) {
      return Inside(c, r) && HoldsPiece(At(c, r)) && At(c, r).colour == colour;
    };
    return (same(col - 1, row) && same(col - 2, row)) || (same(col, row - 1) && same(col, row - 2));
  }

  void PaintColours() {
    for (int row = 0; row < rows_; ++row) {
      for (int col = 0; col < cols_; ++col) {
        Cell& cell = At(col, row);
        if (!HoldsPiece(cell)) {
          cell.colour = 0;
          continue;
        }
        std::vector<int> allowed;
        for (int colour = 0; colour < 4; ++colour) {
          if (!ClosesRun(col, row, colour))
            allowed.push_back(colour);
        }
        // At most two colours are closed off, so one is always left.
        cell.colour =
            allowed[static_cast<std::size_t>(rng_.Below(static_cast<int>(allowed.size())))];
      }
    }
  }

  ordered_json SquareJson(const Cell& cell) const {
    ordered_json square = ordered_json::object();
    if (cell.hole) {
      square["block"] = kHoleType;
    } else if (!cell.blocks.empty()) {
      ordered_json blocks = ordered_json::array();
      for (const LayerEntry& entry : cell.blocks) {
        ordered_json layer{{"squareType", entry.type}};
        if (entry.big) {
          layer["anotherSquare"] = entry.anotherSquare;
          layer["originalPos"] = {{"x", entry.anchorCol}, {"y", entry.anchorRow}};
          layer["size"] = {{"x", 2}, {"y", 2}};
        }
        blocks.push_back(std::move(layer));
      }
      square["blocks"] = std::move(blocks);
    } else if (cell.block != kEmpty) {
      square["block"] = cell.block;
      square["blockLayer"] = cell.blockLayer;
      if (cell.obstacle != kHoleType) {
        square["obstacle"] = cell.obstacle;
        square["obstacleLayer"] = cell.obstacleLayer;
      }
    }
    if (cell.dir != kDown)
      square["direction"] = DirectionJson(cell.dir);
    if (cell.enter)
      square["enterSquare"] = true;
    if (cell.teleport)
      square["teleportCoordinatesLinked"] = {{"x", cell.teleportCol}, {"y", cell.teleportRow}};
    ordered_json item{{"Color", cell.colour}};
    if (cell.itemType != 0)
      item["ItemType"] = cell.itemType;
    square["item"] = std::move(item);
    return square;
  }

  ordered_json Json(std::uint64_t seed) const {
    ordered_json squares = ordered_json::array();
    for (const Cell& cell : cells_)
      squares.push_back(SquareJson(cell));
    ordered_json field{
        {"maxRows", rows_}, {"maxCols", cols_}, {"levelSquares", std::move(squares)}};
    return {{"levelData",
             {{"Name", "Generated " + std::to_string(seed)},
              {"fields", ordered_json::array({field})}}}};
  }

  Rng rng_;
  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
  std::set<std::string> features_;
};

}  // namespace

bool GeneratedLevel::Has(const std::string& feature) const {
  return std::find(features.begin(), features.end(), feature) != features.end();
}

GeneratedLevel GenerateLevel(std::uint64_t seed, const GenerateOptions& options) {
  return Builder(seed, options).Build(seed);
}

std::optional<GridSize> ParseGridSize(const std::string& text) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size())
    return std::nullopt;
  try {
    std::size_t used = 0;
    GridSize size;
    size.cols = std::stoi(text.substr(0, x), &used);
    if (used != x)
      return std::nullopt;
    size.rows = std::stoi(text.substr(x + 1), &used);
    if (used != text.size() - x - 1)
      return std::nullopt;
    if (size.cols < kMinSide || size.cols > kMaxSide || size.rows < kMinSide ||
        size.rows > kMaxSide)
      return std::nullopt;
    return size;
  } catch (const std::logic_error&) {
    return std::nullopt;
  }
}

}  // namespace duomatch::levelgen
