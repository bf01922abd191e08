/*
 * Keeps a board as parallel arrays, one entry per square numbered row by row, and answers two
 * kinds of question about it: how pieces flow and which squares form runs. Setup calls fill the
 * arrays; BuildShape then derives borders, links and chains, in that order, into one shared object
 * that SetTeleport discards because links depend on teleports. The free functions at the end only
 * read the grid: the board-wide search walks its rows and columns, while the search around one
 * square flood-fills a group and trims it to straight runs.
 */
#include "table_server/colour_grid.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace duomatch::server {

// The later arrays take their length from cells_.size(), so cells_ has to stay declared ahead of
// them in the class. A square starts empty, falling down, without teleport, coat or wires; the
// undestroyable kind with 0 layers is the filler for a square that is no block.
ColourGrid::ColourGrid(int rows, int cols)
    : rows_(rows),
      cols_(cols),
      cells_(static_cast<std::size_t>(rows * cols), kEmpty),
      dir_(cells_.size(), Fall::kDown),
      entry_(cells_.size(), 0),
      teleport_(cells_.size(), -1),
      coat_(cells_.size(), {Coat::kNone, 0}),
      random_(cells_.size(), 0),
      block_(cells_.size(), {BlockKind::kUndestroyable, 0}),
      damaged_(cells_.size(), 0),
      wires_(cells_.size(), 0),
      piece_(cells_.size(), Piece::kPlain),
      marked_(cells_.size(), 0),
      bigAnchor_(cells_.size(), -1) {
  if (rows < 1 || cols < 1)
    throw std::invalid_argument("a grid needs at least one row and one column");
  // Only the top row lets pieces in at first: on a grid of 3 columns and 2 rows squares 0 to 2
  // become entries and 3 to 5 do not.
  for (int s = 0; s < size(); ++s)
    entry_[static_cast<std::size_t>(s)] = Row(s) == 0 ? 1 : 0;
}

// Besides the cell itself, this drops what belongs to a piece or lies over it. Fall direction and
// teleport are not touched here.
void ColourGrid::SetHole(int square) {
  set(square, kHole);
  SetEntry(square, false);
  SetCoat(square, Coat::kNone, 0);
  SetWires(square, 0);
  SetRandom(square, false);
  SetPiece(square, Piece::kPlain);
}

// Layers count the hits a destroyable block takes in Damage, so they should start at 1 or more
// there: the square opens when the count reaches exactly 0. Any earlier big-block anchor of this
// square is forgotten.
void ColourGrid::SetBlock(int square, BlockKind kind, int layers) {
  block_.at(static_cast<std::size_t>(square)) = {kind, layers};
  bigAnchor_.at(static_cast<std::size_t>(square)) = -1;
  set(square, kBlock);
  SetEntry(square, false);
  SetCoat(square, Coat::kNone, 0);
  SetWires(square, 0);
  SetRandom(square, false);
  SetPiece(square, Piece::kPlain);
}

// The anchor is the upper left of four squares: with 7 columns, anchor 8 covers 8, 9, 15 and 16.
// Checking the lower right one is enough for the other two, and it is done before anything is
// written.
void ColourGrid::SetBigBlock(int anchor) {
  const int col = Col(anchor);
  const int row = Row(anchor);
  if (!Inside(col + 1, row + 1))
    throw std::invalid_argument("a big block reaches beyond the grid");
  for (int s : {anchor, anchor + 1, anchor + cols_, anchor + cols_ + 1}) {
    SetBlock(s, BlockKind::kBig, 1);
    // Must follow SetBlock, which has just set this square's anchor to -1. Damage finds all four
    // squares through this value.
    bigAnchor_.at(static_cast<std::size_t>(s)) = anchor;
  }
}

// The contents of a are saved first because moving b's piece onto a overwrites them; afterwards
// colour, kind and mark are put down on b.
void ColourGrid::SwapPieces(int a, int b) {
  const int colour = at(a);
  const Piece kind = piece(a);
  const bool marked = Marked(a);
  MovePiece(b, a);
  set(b, colour);
  SetPiece(b, kind);
  SetMarked(b, marked);
}

bool ColourGrid::HasSpecials() const {
  for (int s = 0; s < size(); ++s) {
    if (Special(s))
      return true;
  }
  return false;
}

bool ColourGrid::HasKind(Piece kind) const {
  return std::find(piece_.begin(), piece_.end(), kind) != piece_.end();
}

bool ColourGrid::HasMarks() const {
  return std::find(marked_.begin(), marked_.end(), 1) != marked_.end();
}

// True only where the way out is the grid's edge, a border or a teleport leading off the grid. A
// hole or block ahead does not make an end by itself, whereas FindNext gives -1 for both.
bool ColourGrid::AtChainsEnd(int square) const {
  if (Teleport(square) == kOffGrid)
    return true;
  if (Teleport(square) >= 0)
    return false;
  // Column and row steps indexed by the numeric value of Fall, with rows growing downwards. The
  // entries must keep the order of that enum, here and in the same tables of FindNext and
  // LinkThrough.
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const auto& step = kSteps[static_cast<int>(Direction(square))];
  const int col = Col(square) + step[0];
  const int row = Row(square) + step[1];
  return !Inside(col, row) || Separated(square, Square(col, row));
}

// One call takes off at most one thing: a wire if there is one, otherwise a block layer. With mark
// set, later calls on the square do nothing while it stays marked; without it, each call hits
// again.
void ColourGrid::Damage(int square, bool mark) {
  if (Damaged(square))
    return;
  if (mark)
    damaged_.at(static_cast<std::size_t>(square)) = 1;
  // Wires shield what lies under them, so a wired square loses one wire and the call ends before
  // any block is looked at.
  if (wires(square) > 0) {
    SetWires(square, wires(square) - 1);
    return;
  }
  if (!IsBlock(square) || blockKind(square) == BlockKind::kUndestroyable)
    return;
  if (blockKind(square) == BlockKind::kBig) {
    // The other squares lose the block with this one; only this one counts as damaged.
    const int anchor = BigAnchor(square);
    // Whichever square was hit, the whole block goes at once, without counting layers. The anchor
    // was copied beforehand because this loop erases it from all four squares.
    for (int s : {anchor, anchor + 1, anchor + cols_, anchor + cols_ + 1}) {
      block_.at(static_cast<std::size_t>(s)) = {BlockKind::kUndestroyable, 0};
      bigAnchor_.at(static_cast<std::size_t>(s)) = -1;
      set(s, kEmpty);
    }
    return;
  }
  auto& block = block_.at(static_cast<std::size_t>(square));
  // A block of 2 layers is left with 1 after the first hit and stays; the second hit brings it to
  // 0 and empties the square.
  if (--block.second == 0) {
    block = {BlockKind::kUndestroyable, 0};
    set(square, kEmpty);
  }
}

void ColourGrid::SetTeleport(int square, int target) {
  teleport_.at(static_cast<std::size_t>(square)) = target;
  // Links and chains were worked out from the old teleports, so the shape has to be built anew.
  // Copies of the grid that share the old shape keep it, since only this pointer is let go.
  shape_.reset();
  // Pieces reach the target through the teleport from now on, so it no longer counts as an entry
  // square.
  if (target >= 0)
    SetEntry(target, false);
}

// The shape is stored in shape_ while still unfinished, so that the link search below can already
// use the borders. Swapping the two loops would let links be worked out without them.
const ColourGrid::Shape& ColourGrid::BuildShape() const {
  auto shape = std::make_shared<Shape>();
  // Borders first: the links stop at them.
  shape_ = shape;
  shape->border.resize(cells_.size());
  for (int s = 0; s < size(); ++s)
    shape->border[static_cast<std::size_t>(s)] = FindBorderNeighbour(s);
  shape->next.resize(cells_.size());
  for (int s = 0; s < size(); ++s)
    shape->next[static_cast<std::size_t>(s)] = FindNext(s);
  shape->chains = FindChains(shape->next);
  return *shape_;
}

// Gives -1 where a piece can go no further; a square number outside the grid throws
// std::out_of_range.
int ColourGrid::Next(int square) const {
  return shape().next.at(static_cast<std::size_t>(square));
}

// A teleport takes precedence over the fall direction. If its target cannot hold pieces the link
// ends there, and the neighbour in fall direction is not tried instead.
int ColourGrid::FindNext(int square) const {
  if (!HoldsPieces(square))
    return -1;
  if (const int target = Teleport(square); target >= 0)
    return HoldsPieces(target) ? target : -1;
  if (Teleport(square) == kOffGrid)
    return -1;
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const auto& step = kSteps[static_cast<int>(Direction(square))];
  const int col = Col(square) + step[0];
  const int row = Row(square) + step[1];
  if (!Inside(col, row) || !HoldsPieces(Square(col, row)) || Separated(square, Square(col, row)))
    return -1;
  return Square(col, row);
}

namespace {

bool Opposite(Fall a, Fall b) {
  return (a == Fall::kDown && b == Fall::kUp) || (a == Fall::kUp && b == Fall::kDown) ||
         (a == Fall::kLeft && b == Fall::kRight) || (a == Fall::kRight && b == Fall::kLeft);
}

}  // namespace

// Stores a border only with its left or upper square: if 3 flows left and 4 beside it flows right,
// 3 gives 4 but 4 does not give 3. Opposite directions suffice, whether the flows meet, part or
// run side by side. The right neighbour is looked at first and hides one below.
int ColourGrid::FindBorderNeighbour(int square) const {
  if (IsHole(square))
    return -1;
  const int col = Col(square);
  const int row = Row(square);
  if (col + 1 < cols_) {
    const int right = Square(col + 1, row);
    if (!IsHole(right) && Opposite(Direction(square), Direction(right)))
      return right;
  }
  if (row + 1 < rows_) {
    const int below = Square(col, row + 1);
    if (!IsHole(below) && Opposite(Direction(square), Direction(below)))
      return below;
  }
  return -1;
}

std::shared_ptr<const std::vector<std::vector<int>>> ColourGrid::SharedChains() const {
  shape();
  // The returned pointer points at the chains but owns the whole shape, so the list stays valid
  // after the grid drops or rebuilds its own shape.
  return {shape_, &shape_->chains};
}

std::vector<std::vector<int>> ColourGrid::FindChains(const std::vector<int>& next) const {
  const auto link = [&next](int s) { return next[static_cast<std::size_t>(s)]; };
  // A chain starts at a square that holds pieces and that no link leads into. With links 0 to 1
  // and 1 to 2, only 0 qualifies and the chain is 0, 1, 2. Where two links lead into one square,
  // both chains contain the squares from there on.
  std::vector<char> fedFrom(cells_.size(), 0);
  for (int s = 0; s < size(); ++s) {
    if (link(s) >= 0)
      fedFrom[static_cast<std::size_t>(link(s))] = 1;
  }
  std::vector<std::vector<int>> chains;
  for (int s = 0; s < size(); ++s) {
    if (!HoldsPieces(s) || fedFrom[static_cast<std::size_t>(s)] != 0)
      continue;
    std::vector<int> chain{s};
    // A ring of links would never end; the levels dealt here hold none, this only bounds it.
    while (link(chain.back()) >= 0 && static_cast<int>(chain.size()) < size())
      chain.push_back(link(chain.back()));
    chains.push_back(std::move(chain));
  }
  return chains;
}

// Compares the flow with that of a fresh grid of the same size: pieces everywhere, all falling
// down, entries in the top row only and no teleports. Colours do not matter.
bool ColourGrid::Plain() const {
  const ColourGrid plain(rows_, cols_);
  for (int s = 0; s < size(); ++s) {
    if (!HoldsPieces(s) || Direction(s) != Fall::kDown || IsEntry(s) != plain.IsEntry(s) ||
        Teleport(s) != -1)
      return false;
  }
  return true;
}

// Each character is one square: "1.2" gives colour 1, an empty square and colour 2. The first row
// sets the width, so an empty first row is turned down by the constructor. Characters other than
// digits and the dot are not checked for.
ColourGrid ColourGrid::FromRows(const std::vector<std::string>& rows) {
  if (rows.empty())
    throw std::invalid_argument("no rows");
  ColourGrid grid(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int row = 0; row < grid.rows(); ++row) {
    const std::string& text = rows[static_cast<std::size_t>(row)];
    if (static_cast<int>(text.size()) != grid.cols())
      throw std::invalid_argument("rows of different lengths");
    for (int col = 0; col < grid.cols(); ++col) {
      const char c = text[static_cast<std::size_t>(col)];
      grid.set(grid.Square(col, row), c == '.' ? kEmpty : c - '0');
    }
  }
  return grid;
}

// Columns and rows are compared rather than square numbers, because consecutive numbers can lie on
// different rows: with 7 columns, 6 ends the first row and 7 starts the second. Neighbours parted
// by a border do not count either.
bool ColourGrid::Adjacent(int a, int b) const {
  if (a < 0 || b < 0 || a >= size() || b >= size())
    return false;
  const int dc = Col(a) - Col(b);
  const int dr = Row(a) - Row(b);
  const bool touching = (dc == 0 && (dr == 1 || dr == -1)) || (dr == 0 && (dc == 1 || dc == -1));
  return touching && !Separated(a, b);
}

bool ColourGrid::HasRandom() const {
  return std::find(random_.begin(), random_.end(), 1) != random_.end();
}

bool ColourGrid::HasEmpty() const {
  return std::find(cells_.begin(), cells_.end(), kEmpty) != cells_.end();
}

bool ColourGrid::HasPlaceholders() const {
  return std::find(cells_.begin(), cells_.end(), kPlaceholder) != cells_.end();
}

// One character per square, so positions line up with square numbers: cells 3, -1, 5 give "305".
// Colours above 9 run on into the characters after '9'.
std::string ColourGrid::StateString() const {
  std::string text;
  text.reserve(cells_.size());
  for (int colour : cells_)
    text.push_back(static_cast<char>('0' + (colour < 0 ? 0 : colour)));
  return text;
}

// Unlike StateString this leaves squares out, so positions are lost: cells 3, -1, 5 give "35" when
// nothing solid is upstream of them. A colour above 9 takes two characters.
std::string ColourGrid::CurrentState() const {
  const std::vector<char> underSolid = UnderSolid();
  std::string text;
  for (int s = 0; s < size(); ++s) {
    if (at(s) >= 0 && underSolid[static_cast<std::size_t>(s)] == 0)
      text += std::to_string(at(s));
  }
  return text;
}

// Like FindNext, but only holes stop it. Blocks are passed through, which lets UnderSolid see a
// block and the squares behind it in one chain.
int ColourGrid::LinkThrough(int square) const {
  if (IsHole(square) || Teleport(square) == kOffGrid)
    return -1;
  if (const int target = Teleport(square); target >= 0)
    return IsHole(target) ? -1 : target;
  static constexpr int kSteps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  const auto& step = kSteps[static_cast<int>(Direction(square))];
  const int col = Col(square) + step[0];
  const int row = Row(square) + step[1];
  if (!Inside(col, row) || IsHole(Square(col, row)) || Separated(square, Square(col, row)))
    return -1;
  return Square(col, row);
}

int ColourGrid::LinkBack(int square) const {
  // A teleport's origin first, the last in square order when several lead here.
  int origin = -1;
  for (int s = 0; s < size(); ++s) {
    if (Teleport(s) == square)
      origin = s;
  }
  return LinkBack(square, origin);
}

// Takes the teleport origin ready-made, so that a caller walking many squares need not search the
// whole grid at each step. The neighbour returned may be a hole; UnderSolid tests for that itself.
int ColourGrid::LinkBack(int square, int origin) const {
  if (origin >= 0)
    return origin;
  // Then a neighbour flowing into it: below, above, left, right.
  const int col = Col(square);
  const int row = Row(square);
  const struct {
    int dc;
    int dr;
    Fall into;
  } sides[] = {{0, 1, Fall::kUp}, {0, -1, Fall::kDown}, {-1, 0, Fall::kRight}, {1, 0, Fall::kLeft}};
  for (const auto& side : sides) {
    if (!Inside(col + side.dc, row + side.dr))
      continue;
    const int n = Square(col + side.dc, row + side.dr);
    if (Direction(n) == side.into && !Separated(square, n))
      return n;
  }
  return -1;
}

// Marks the squares that have a block, a hole or wires further up their chain. CurrentState leaves
// these out.
std::vector<char> ColourGrid::UnderSolid() const {
  const auto count = static_cast<std::size_t>(size());
  // The client's chains, bottom first: one from every entry square, then one from the head
  // of every square none of those holds, found by walking back until a hole.
  std::vector<std::vector<int>> chains;
  std::map<int, std::size_t> chainFrom;
  // Chain indices in the order they were asked for, repeats included. Repeats matter because the
  // last listing decides which chain a square belongs to.
  std::vector<std::size_t> listed;
  const auto list = [&](int head) {
    // The index is taken before the chain is added, so it is the place the new chain will get. A
    // head met before reuses its chain.
    auto [it, fresh] = chainFrom.emplace(head, chains.size());
    if (fresh) {
      std::vector<int> chain{head};
      for (int next = LinkThrough(head); next >= 0 && chain.size() < count;
           next = LinkThrough(next))
        chain.push_back(next);
      std::reverse(chain.begin(), chain.end());
      chains.push_back(std::move(chain));
    }
    listed.push_back(it->second);
  };
  // Later squares overwrite earlier ones, which gives the same choice as the one-argument LinkBack
  // when several teleports share a target.
  std::vector<int> origin(count, -1);
  for (int s = 0; s < size(); ++s) {
    if (Teleport(s) >= 0)
      origin[static_cast<std::size_t>(Teleport(s))] = s;
  }
  const auto back = [&](int square) {
    return LinkBack(square, origin[static_cast<std::size_t>(square)]);
  };
  std::vector<char> inEntryChain(count, 0);
  for (int s = 0; s < size(); ++s) {
    if (!IsEntry(s))
      continue;
    list(s);
    for (int t : chains[listed.back()])
      inEntryChain[static_cast<std::size_t>(t)] = 1;
  }
  for (int s = 0; s < size(); ++s) {
    if (inEntryChain[static_cast<std::size_t>(s)] != 0)
      continue;
    int head = s;
    // Counting steps bounds the walk where the links back form a ring; the head is then simply the
    // square reached last.
    std::size_t steps = 0;
    for (int before = back(head); before >= 0 && !IsHole(before) && steps < count;
         before = back(head), ++steps)
      head = before;
    if (!IsHole(head))
      list(head);
  }
  // A square keeps its place, and its chain, from the last chain listed that holds it.
  std::vector<int> chainOf(count, -1);
  std::vector<std::size_t> place(count, 0);
  for (std::size_t c : listed) {
    for (std::size_t i = 0; i < chains[c].size(); ++i) {
      chainOf[static_cast<std::size_t>(chains[c][i])] = static_cast<int>(c);
      place[static_cast<std::size_t>(chains[c][i])] = i;
    }
  }
  std::vector<char> under(count, 0);
  for (int s = 0; s < size(); ++s) {
    const int c = chainOf[static_cast<std::size_t>(s)];
    if (IsEntry(s) || c < 0)
      continue;
    for (int t : chains[static_cast<std::size_t>(c)]) {
      // Chains run from the bottom, so a higher place means further upstream. In a column of four
      // with its entry at 0 and a block at 1, the chain is 3, 2, 1, 0; the block has place 2, so
      // squares 2 and 3 are marked, and 1 itself is not.
      const bool above = place[static_cast<std::size_t>(t)] > place[static_cast<std::size_t>(s)];
      if (t != s && above && (IsBlock(t) || IsHole(t) || wires(t) > 0))
        under[static_cast<std::size_t>(s)] = 1;
    }
  }
  return under;
}

namespace {

// Adds every stretch of three or more along the line of `count` squares from `first` on,
// `stride` apart, leaving out the squares of `skip`.
void AddStretches(const ColourGrid& grid, int first, int stride, int count, const SquareSet* skip,
                  SquareSet& out) {
  const auto kept = [skip](int s) { return skip == nullptr || !skip->contains(s); };
  int start = 0;
  int startSquare = first;
  // Runs one step past the line so that a stretch reaching its end is closed too; the test of i
  // against count comes first and keeps that extra square from being read. For colours 2 2 2 5 the
  // stretch closes at i = 3 with start 0, a length of 3.
  for (int i = 1; i <= count; ++i) {
    const int square = first + i * stride;
    const int before = square - stride;
    // A piece joins the stretch of the piece before it, unless that one ends runs; the
    // colours are compared first, as most neighbours differ.
    const bool continues = i < count && grid.at(square) == grid.at(before) &&
                           grid.Matchable(square) && kept(square) && kept(before) &&
                           !grid.EndsRuns(before) && !grid.Separated(before, square);
    if (continues)
      continue;
    // Joining checks Matchable only for the later square of each pair, so the first square needs
    // its own check here.
    if (i - start >= 3 && grid.Matchable(startSquare) && kept(startSquare)) {
      // A run of pieces held for good only would be found again on every pass.
      bool held = true;
      for (int s = startSquare; s != square && held; s += stride)
        held = grid.HeldForGood(s);
      // One piece that is not held is enough for the whole stretch to be added, held pieces
      // included.
      for (int s = startSquare; s != square && !held; s += stride)
        out.insert(s);
    }
    start = i;
    startSquare = square;
  }
}

}  // namespace

SquareSet FindBoardRuns(const ColourGrid& grid) {
  return FindBoardRunsExcept(grid, nullptr);
}

// Rows use a stride of 1, columns a stride of one row. A square in both a row run and a column run
// is stored once, so crossing runs merge.
SquareSet FindBoardRunsExcept(const ColourGrid& grid, const SquareSet* skip) {
  SquareSet found;
  for (int row = 0; row < grid.rows(); ++row)
    AddStretches(grid, grid.Square(0, row), 1, grid.cols(), skip, found);
  for (int col = 0; col < grid.cols(); ++col)
    AddStretches(grid, grid.Square(col, 0), grid.cols(), grid.rows(), skip, found);
  return found;
}

namespace {

// A piece that can join a group of `colour`.
bool Joins(const ColourGrid& grid, int square, int colour) {
  return grid.Matchable(square) && grid.at(square) == colour && !grid.EndsRuns(square);
}

}  // namespace

// Flood fill over side neighbours of one colour. The result may bend and need not hold a straight
// run; fewer than three squares give an empty set. Pieces that end runs never take part here,
// while AddStretches lets one close a stretch.
SquareSet GroupAround(const ColourGrid& grid, int square) {
  SquareSet group;
  if (!grid.Matchable(square) || grid.EndsRuns(square))
    return group;
  const int colour = grid.at(square);
  SquareSet open{square};
  group.insert(square);
  while (!open.empty()) {
    const int s = *open.begin();
    open.erase(s);
    const int col = grid.Col(s);
    const int row = grid.Row(s);
    const int steps[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : steps) {
      if (!grid.Inside(col + step[0], row + step[1]))
        continue;
      const int neighbour = grid.Square(col + step[0], row + step[1]);
      if (!group.contains(neighbour) && Joins(grid, neighbour, colour) &&
          !grid.Separated(s, neighbour)) {
        // Entering the group at the moment of discovery keeps a square from being opened a second
        // time through another neighbour.
        group.insert(neighbour);
        open.insert(neighbour);
      }
    }
  }
  if (group.size() < 3)
    group.clear();
  return group;
}

// Takes stretches of consecutive numbers at least three long: 4, 5, 6 is kept whole, but 1, 2, 3,
// 7, 8, 9 gives only 1, 2, 3. A duplicate counts as a gap, because its difference is 0 and not 1.
std::vector<int> ContinuousRuns(std::vector<int> positions) {
  std::vector<int> taken;
  if (positions.size() < 3)
    return taken;
  std::stable_sort(positions.begin(), positions.end());
  auto take = [&](std::size_t start, std::size_t length) {
    if (length >= 3)
      taken.insert(taken.end(), positions.begin() + static_cast<std::ptrdiff_t>(start),
                   positions.begin() + static_cast<std::ptrdiff_t>(start + length));
  };
  std::size_t start = 0;
  std::size_t length = 1;
  for (std::size_t i = 0; i + 1 < positions.size(); ++i) {
    if (positions[i + 1] - positions[i] != 1) {
      take(start, length);
      start = i + 1;
      // Zero, because the increment below counts the square that opens the new stretch.
      length = 0;
    }
    ++length;
  }
  // Both seats drop a closing stretch that follows a gap; so must the server.
  if (start == 0)
    take(start, length);
  return taken;
}

namespace {

// Adds the squares ContinuousRuns takes from the squares of `group` on one line: `count`
// squares from `first` on, `stride` apart.
void AddLineRuns(const SquareSet& group, int first, int stride, int count, SquareSet& runs) {
  int stretchStart = -1;  // the first square of the stretch under way
  int stretchLength = 0;
  bool afterGap = false;  // a stretch came before the one under way
  const auto take = [&](int from, int length) {
    for (int i = 0; i < length; ++i)
      runs.insert(from + i * stride);
  };
  for (int i = 0; i < count; ++i) {
    const int square = first + i * stride;
    if (group.contains(square)) {
      if (stretchLength == 0)
        stretchStart = square;
      ++stretchLength;
      continue;
    }
    if (stretchLength == 0)
      continue;
    // A stretch followed by another one is taken; the last is looked at below.
    const int ended = stretchStart;
    const int endedLength = stretchLength;
    stretchLength = 0;
    // Whether this stretch is the last one decides its fate, so the rest of the line is searched
    // for another square of the group.
    bool more = false;
    for (int j = i + 1; j < count && !more; ++j)
      more = group.contains(first + j * stride);
    if (more) {
      if (endedLength >= 3)
        take(ended, endedLength);
      afterGap = true;
    } else {
      // Nothing follows, so the stretch is put back for the closing test. Cells 1 to 3 of a line
      // of five are taken this way: the gap before them does not set afterGap.
      stretchStart = ended;
      stretchLength = endedLength;
      break;
    }
  }
  // Both seats drop a closing stretch that follows a gap; so must the server.
  if (!afterGap && stretchLength >= 3)
    take(stretchStart, stretchLength);
}

// The rows and columns a group lies within; squares outside hold none of it.
struct Box {
  int firstRow;
  int lastRow;
  int firstCol;
  int lastCol;
};

Box BoxOf(const ColourGrid& grid, const SquareSet& group) {
  // Starts inside out, so the first square sets all four sides. For an empty group the loops from
  // first to last would not run at all.
  Box box{grid.rows(), -1, grid.cols(), -1};
  for (int s : group) {
    box.firstRow = std::min(box.firstRow, grid.Row(s));
    box.lastRow = std::max(box.lastRow, grid.Row(s));
    box.firstCol = std::min(box.firstCol, grid.Col(s));
    box.lastCol = std::max(box.lastCol, grid.Col(s));
  }
  return box;
}

// The squares of the runs of every row (byRow) or every column of `group`.
SquareSet RunsByLine(const ColourGrid& grid, const SquareSet& group, const Box& box, bool byRow) {
  SquareSet runs;
  // Lines may start at the box instead of the grid's edge, since gaps before the first and after
  // the last square do not change what AddLineRuns takes.
  const int across = box.lastCol - box.firstCol + 1;
  const int down = box.lastRow - box.firstRow + 1;
  if (byRow) {
    for (int row = box.firstRow; row <= box.lastRow; ++row)
      AddLineRuns(group, grid.Square(box.firstCol, row), 1, across, runs);
  } else {
    for (int col = box.firstCol; col <= box.lastCol; ++col)
      AddLineRuns(group, grid.Square(col, box.firstRow), grid.cols(), down, runs);
  }
  return runs;
}

// The extents the module gives a flood-fill group before trimming it.
std::pair<int, int> GroupExtents(const ColourGrid& grid, const SquareSet& group, const Box& box) {
  int rows = 0;
  int cols = 0;
  int longestRow = 0;
  int longestCol = 0;
  for (int row = box.firstRow; row <= box.lastRow; ++row) {
    int count = 0;
    for (int col = box.firstCol; col <= box.lastCol; ++col)
      count += group.contains(grid.Square(col, row)) ? 1 : 0;
    rows += count > 0 ? 1 : 0;
    // Counts the group's squares in the row even when gaps part them, so this is not the length of
    // a run.
    longestRow = std::max(longestRow, count);
  }
  for (int col = box.firstCol; col <= box.lastCol; ++col) {
    int count = 0;
    for (int row = box.firstRow; row <= box.lastRow; ++row)
      count += group.contains(grid.Square(col, row)) ? 1 : 0;
    cols += count > 0 ? 1 : 0;
    longestCol = std::max(longestCol, count);
  }
  // Across: the columns the group spans; down: the rows; on a square spread the longest
  // row and column instead.
  if (cols == rows && cols >= 1)
    return {longestRow, longestCol};
  return {cols, rows};
}

}  // namespace

// Only straight runs survive, so the given square itself may be missing: started from a lone
// square under the end of a row of three, the result is just that row. The extents choose which
// lines are searched.
SquareSet TrimmedGroupAround(const ColourGrid& grid, int square) {
  const SquareSet group = GroupAround(grid, square);
  if (group.empty())
    return {};
  const Box box = BoxOf(grid, group);
  const auto [h, v] = GroupExtents(grid, group, box);
  // A staircase of five squares over 3 rows and 3 columns ends here: the spread is square, its
  // fullest row and column hold 2 each, and so it has no run.
  if (h <= 2 && v <= 2)
    return {};
  if (h > 2 && v >= 3) {
    SquareSet rows = RunsByLine(grid, group, box, true);
    const SquareSet cols = RunsByLine(grid, group, box, false);
    if (rows.size() > 2) {
      // With runs both ways the two sets are joined, as in an L or a cross; with runs one way
      // only, that set is returned alone.
      if (cols.size() >= 3)
        rows.insert(cols.begin(), cols.end());
      return rows;
    }
    return cols.size() > 2 ? cols : SquareSet{};
  }
  SquareSet runs = RunsByLine(grid, group, box, h > v);
  // A wide group can still lack a run: two squares on one row and two on the next, shifted by one,
  // span 3 columns, yet no row holds three.
  return runs.size() >= 3 ? runs : SquareSet{};
}

// Reads the colours still on the grid, so it has to be called before the squares are cleared. With
// scores of 10 and 20, three squares of which one has the special colour give 40.
int Points(const ColourGrid& grid, const SquareSet& squares, int normalScore, int specialScore,
           int specialColour) {
  int points = 0;
  for (int s : squares)
    points += grid.at(s) == specialColour ? specialScore : normalScore;
  return points;
}

}  // namespace duomatch::server
