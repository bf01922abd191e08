#pragma once
// Kept as the table server's model stood before its fast paths, unchanged but for its
// namespace, so that tests can compare the two answer for answer. Do not speed it up.
// The table server's own model of a board: a grid of colours with holes, each square's
// fall link to the next square and its entry flag (by default pieces fall down and the
// top row enters). It shares no code with the module on purpose, so that a fault in
// either shows up as a difference between the two.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace duomatch::previous_server {

inline constexpr int kEmpty = -1;
// A square that is not part of the board; it holds no piece and breaks runs and chains.
inline constexpr int kHole = -2;
// A square an undestroyable block fills: part of the board (a border of opposite flows is
// drawn against it), but it holds no piece, stops falls and breaks runs.
inline constexpr int kBlock = -3;
// The teleport of a square whose target lies outside the grid: its fall chain ends there.
inline constexpr int kOffGrid = -2;
// A piece that entered during a cascade and waits for the server's colour; never matches.
inline constexpr int kPlaceholder = 4;
inline constexpr int kColourCount = 4;

using SquareSet = std::set<int>;

// The way pieces fall from a square; rows grow downwards.
enum class Fall { kDown, kUp, kLeft, kRight };

// What fills a block square: an undestroyable block, or one that breaks a layer at a time
// (solid up to three layers, thriving one); with its last layer gone the square is plain.
// A big block fills 2 x 2 squares with one layer: damage to any of them breaks it all.
enum class BlockKind { kUndestroyable, kSolid, kThriving, kBig };

// What a piece is, numbered as the level text numbers kinds. Special pieces keep their
// colour and match like plain ones, with these differences the clients play: a colour bomb
// (its colour stays 0 whatever paints it) and an ingredient close a run but never continue
// one, nor join a swap's group; a destroyed striped piece takes its row or column along,
// a package the 3 x 3 around it; an ingredient leaves the board at the end of its chain; a
// spiral goes with the damage of a square beside it.
enum class Piece {
  kPlain,
  kColourBomb,
  kMarmalade,
  kPackage,
  kVerticalStriped,
  kHorizontalStriped,
  kIngredient,
  kSpiral,
  kTimeBomb,
};
inline constexpr int kPieceKinds = 9;

// Coats that lie under a square's piece: pieces pass through them, match on them and keep
// their colours, so they change nothing the model plays; the level text still carries them.
enum class Coat { kNone, kSugar, kJelly };

class ColourGrid {
 public:
  ColourGrid(int rows, int cols);
  // Rows of digits, row 0 first; every row must have the same length.
  static ColourGrid FromRows(const std::vector<std::string>& rows);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int size() const { return rows_ * cols_; }
  int Square(int col, int row) const { return col + cols_ * row; }
  int Col(int square) const { return square % cols_; }
  int Row(int square) const { return square / cols_; }
  bool Inside(int col, int row) const;
  int at(int square) const { return cells_.at(static_cast<std::size_t>(square)); }
  void set(int square, int colour) {
    int& cell = cells_.at(static_cast<std::size_t>(square));
    // A hole or a block coming or going reshapes the links and borders.
    if (cell != colour && (cell < kEmpty || colour < kEmpty))
      shape_.reset();
    cell = colour;
  }
  // Neighbours in a row or a column that see each other: no border of opposite flows
  // lies between them.
  bool Adjacent(int a, int b) const;
  // True when a border of opposite flows lies between neighbours a and b. A square draws
  // one on its right side when its right neighbour flows the opposite way, else on its
  // bottom side when that one does; runs, groups, swaps and fall links stop there.
  bool Separated(int a, int b) const;
  // Colours 0 to 3 can match; placeholders and empty squares cannot.
  bool Matchable(int square) const;
  bool HasPlaceholders() const;
  // The kind of the piece on `square`; it moves with the piece. An empty square keeps the
  // kind of the piece it last held until pieces fall.
  Piece piece(int square) const { return piece_.at(static_cast<std::size_t>(square)); }
  // A new kind on `square` comes without a mark.
  void SetPiece(int square, Piece piece) {
    piece_.at(static_cast<std::size_t>(square)) = piece;
    marked_.at(static_cast<std::size_t>(square)) = 0;
  }
  // An ingredient that closed a destroyed run while it could still fall stays with the
  // run's mark; the mark moves with it until it goes.
  bool Marked(int square) const { return marked_.at(static_cast<std::size_t>(square)) != 0; }
  void SetMarked(int square, bool marked) {
    marked_.at(static_cast<std::size_t>(square)) = marked ? 1 : 0;
  }
  bool Special(int square) const { return at(square) >= 0 && piece(square) != Piece::kPlain; }
  // A colour bomb or an ingredient: a run may end on it but never goes on past it.
  bool EndsRuns(int square) const {
    return piece(square) == Piece::kColourBomb || piece(square) == Piece::kIngredient;
  }
  bool HasSpecials() const;
  // Moves the piece on `from` (colour and kind) on to `to`.
  void MovePiece(int from, int to);
  // Exchanges the pieces of two squares.
  void SwapPieces(int a, int b);
  // True when an ingredient on `square` has no square to fall on to: the grid's edge, a
  // border of opposite flows or a teleport out of the grid comes next (a hole or a block
  // in the way still counts as a square after it).
  bool AtChainsEnd(int square) const;

  bool IsHole(int square) const { return at(square) == kHole; }
  void SetHole(int square);
  bool IsBlock(int square) const { return at(square) == kBlock; }
  // A big block on the 2 x 2 squares from `anchor` (its top left square) on.
  void SetBigBlock(int anchor);
  // The anchor of the big block on `square`, or -1.
  int BigAnchor(int square) const { return bigAnchor_.at(static_cast<std::size_t>(square)); }
  void SetBlock(int square, BlockKind kind = BlockKind::kUndestroyable, int layers = 1);
  BlockKind blockKind(int square) const {
    return block_.at(static_cast<std::size_t>(square)).first;
  }
  int blockLayers(int square) const { return block_.at(static_cast<std::size_t>(square)).second; }
  // A block that can still lose a layer: breakable and never damaged.
  bool Breakable(int square) const {
    return IsBlock(square) && blockKind(square) != BlockKind::kUndestroyable && !Damaged(square);
  }
  // Wires caged over a square's piece (0: none): the piece neither falls out nor is
  // swapped; it matches in place, and its destruction cuts a wire instead. Held for good
  // once its square is damaged with wires left.
  int wires(int square) const { return wires_.at(static_cast<std::size_t>(square)); }
  void SetWires(int square, int wires) { wires_.at(static_cast<std::size_t>(square)) = wires; }
  bool HeldForGood(int square) const { return wires(square) > 0 && Damaged(square); }
  // A square takes damage once in a match: from then on it neither loses a layer nor
  // passes damage on to the blocks beside it.
  bool Damaged(int square) const { return damaged_.at(static_cast<std::size_t>(square)) != 0; }
  // Marks `square` damaged (unless `mark` is false); a block loses a layer and, with its
  // last one gone, leaves an empty plain square; a wired square loses a wire. Nothing for a
  // square already damaged.
  void Damage(int square, bool mark = true);
  // Marks `square` damaged and takes nothing: a block hit while its last lost layer is
  // still leaving keeps its next one, and takes no damage after.
  void MarkDamaged(int square) { damaged_.at(static_cast<std::size_t>(square)) = 1; }
  // The board has searched for matches once. Before that, damage marks no square: the
  // match's first swap destroys before any search has counted a pass.
  bool searched() const { return searched_; }
  void SetSearched() { searched_ = true; }
  // Neither a hole nor a block: a square that can hold a piece.
  bool HoldsPieces(int square) const { return !IsHole(square) && !IsBlock(square); }
  // The square a piece on `square` falls on to (its teleport target, else its neighbour in
  // its direction), or -1 (the grid's edge, a hole or a border of opposite flows comes next).
  int Next(int square) const;
  Fall Direction(int square) const { return dir_.at(static_cast<std::size_t>(square)); }
  void SetDirection(int square, Fall fall) {
    dir_.at(static_cast<std::size_t>(square)) = fall;
    shape_.reset();
  }
  // The square pieces falling out of `square` reappear in, kOffGrid, or -1 (no teleport).
  int Teleport(int square) const { return teleport_.at(static_cast<std::size_t>(square)); }
  // A teleport target is never an entry square; kOffGrid ends the square's chain.
  void SetTeleport(int square, int target);
  bool IsEntry(int square) const { return entry_.at(static_cast<std::size_t>(square)) != 0; }
  void SetEntry(int square, bool entry) {
    entry_.at(static_cast<std::size_t>(square)) = entry ? 1 : 0;
  }
  Coat coat(int square) const { return coat_.at(static_cast<std::size_t>(square)).first; }
  int coatLayers(int square) const { return coat_.at(static_cast<std::size_t>(square)).second; }
  void SetCoat(int square, Coat coat, int layers) {
    coat_.at(static_cast<std::size_t>(square)) = {coat, coat == Coat::kNone ? 0 : layers};
  }
  // A square whose level piece asks for a random colour: the client draws its own, the
  // server paints it, and the first turn start repaints the client.
  bool Random(int square) const { return random_.at(static_cast<std::size_t>(square)) != 0; }
  void SetRandom(int square, bool random) {
    random_.at(static_cast<std::size_t>(square)) = random ? 1 : 0;
  }
  bool HasRandom() const;
  // The square the client's fall chain leads on to from `square`, blocks not stopping it:
  // its teleport target, else its neighbour in its direction; -1 at the grid's edge, a
  // hole, a border of opposite flows or a teleport out of the grid.
  int LinkThrough(int square) const;
  // The square the client takes as the one before `square` in its chain: the origin of a
  // teleport into it, else a neighbour flowing into it (not across a border), looked for
  // below, above, left and right. It may be a hole, or link on elsewhere itself.
  int LinkBack(int square) const;
  // Per square: whether the client counts it as under a solid, leaving it out of its board
  // state: a block or a wired piece lies upstream of it in the chain the client gives it
  // (chains follow LinkThrough from every entry square, then from the head LinkBack leads
  // every other square to; a square keeps its place in the last chain that holds it). An
  // entry square never is.
  std::vector<char> UnderSolid() const;
  // The fall chains, each from its head (no square falls on to it) to its bottom.
  std::vector<std::vector<int>> Chains() const { return *SharedChains(); }
  // The same without a copy; it stays valid while held, whatever then changes on the grid.
  std::shared_ptr<const std::vector<std::vector<int>>> SharedChains() const;
  // True when pieces fall down every column from the top row and nothing else is set.
  bool Plain() const;

  // One digit per square in square-number order (empty squares are not expected here).
  std::string StateString() const;
  // The digits of the squares that hold a piece and are not under a solid, as a client
  // prints its current board.
  std::string CurrentState() const;

 private:
  // What follows from holes, blocks, directions and teleports alone, worked out once and
  // kept until one of them changes; copies of the grid share it.
  struct Shape {
    std::vector<int> next;
    std::vector<int> border;
    std::vector<std::vector<int>> chains;
  };
  const Shape& shape() const;
  // The neighbour `square` draws a border of opposite flows against, or -1.
  // LinkBack with the teleport origin into `square` (or -1) already found.
  int LinkBack(int square, int origin) const;
  int BorderNeighbour(int square) const { return shape().border[static_cast<std::size_t>(square)]; }
  int FindBorderNeighbour(int square) const;
  int FindNext(int square) const;
  std::vector<std::vector<int>> FindChains(const std::vector<int>& next) const;

  int rows_;
  int cols_;
  std::vector<int> cells_;
  std::vector<Fall> dir_;
  std::vector<char> entry_;
  std::vector<int> teleport_;
  std::vector<std::pair<Coat, int>> coat_;
  std::vector<char> random_;
  std::vector<std::pair<BlockKind, int>> block_;
  std::vector<char> damaged_;
  std::vector<int> wires_;
  std::vector<Piece> piece_;
  std::vector<char> marked_;
  std::vector<int> bigAnchor_;
  bool searched_ = false;
  mutable std::shared_ptr<const Shape> shape_;
};

// Every piece in a straight row or column stretch of three or more matchable pieces of one
// colour: what one board scan destroys.
SquareSet FindBoardRuns(const ColourGrid& grid);

// The orthogonally connected group of matchable pieces of the colour on `square`, or
// nothing when it holds fewer than three.
SquareSet GroupAround(const ColourGrid& grid, int square);

// Runs of three or more in `positions` (columns of one row, or rows of one column), in the
// module's way: a stretch that follows a gap and reaches the end is not taken unless the
// whole list is one stretch. Returns the positions that lie in a taken run.
std::vector<int> ContinuousRuns(std::vector<int> positions);

// The group around `square` trimmed to its straight runs, as swap validation sees it;
// empty when the group holds no run.
SquareSet TrimmedGroupAround(const ColourGrid& grid, int square);

// Points of destroying `squares`: each piece once, `specialScore` for the special colour.
int Points(const ColourGrid& grid, const SquareSet& squares, int normalScore, int specialScore,
           int specialColour);

}  // namespace duomatch::previous_server
