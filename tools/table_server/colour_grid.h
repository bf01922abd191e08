#pragma once
// The table server's own model of a board: a plain grid of colours, pieces falling down,
// the top row as entry squares. It shares no code with the module on purpose, so that a
// fault in either shows up as a difference between the two.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace duomatch::server {

inline constexpr int kEmpty = -1;
// A piece that entered during a cascade and waits for the server's colour; never matches.
inline constexpr int kPlaceholder = 4;
inline constexpr int kColourCount = 4;

using SquareSet = std::set<int>;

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
  void set(int square, int colour) { cells_.at(static_cast<std::size_t>(square)) = colour; }
  bool Adjacent(int a, int b) const;
  // Colours 0 to 3 can match; placeholders and empty squares cannot.
  bool Matchable(int square) const;
  bool HasPlaceholders() const;

  // One digit per square in square-number order (empty squares are not expected here).
  std::string StateString() const;

 private:
  int rows_;
  int cols_;
  std::vector<int> cells_;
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

}  // namespace duomatch::server
