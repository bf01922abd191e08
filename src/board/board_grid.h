#pragma once
// What a square reads of its board: the grid of squares, its geometry, the teleport
// effect and the board's host. FieldBoard is one; squares reach their board's grid
// through this class, so that the squares' code does not depend on the board's.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "board/level_data.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_template.h"

namespace duomatch {

class BoardHost;
class BoardPiece;
class Square;

// The line search's memory of collected pieces; only the set of values matters.
using CountedSquares = std::unordered_map<std::int32_t, BoardPiece*>;

class BoardGrid : public engine::Component {
 public:
  // The largest number of rows and of columns a level may have. It keeps the chain
  // bookkeeping, whose size grows with the square of a chain's length, small.
  static constexpr std::int32_t kMaxGridSide = 32;

  // The teleport effect shown on teleport origins and targets.
  ObjectTemplate teleportEffect;
  float squareWidth = 1.2f;
  float squareHeight = 1.2f;
  // The grid, indexed by square number; the board lifecycle sets it to maxRows * maxCols
  // empty slots before CreateField (CreateField sizes it itself when it does not fit).
  std::vector<Square*> squaresArray;
  CountedSquares countedSquares;
  std::shared_ptr<FieldData> fieldData;

  // The match controller's hooks; nullptr restores "outside a match". Not owned; must
  // outlive the board or be reset first.
  void SetHost(BoardHost* host) { host_ = host; }
  BoardHost& host() const;

  std::int32_t maxRows() const;
  std::int32_t maxCols() const;
  // With safe the position is clamped into the grid; without, outside gives nullptr.
  Square* GetSquare(std::int32_t col, std::int32_t row, bool safe = false) const;
  // x is the column, y the row, each rounded to the nearest integer (halves to even).
  Square* GetSquare(engine::Vec2 position) const;
  Square* GetSquare(Vector2Int position) const { return GetSquare(position.x, position.y); }

 protected:
  BoardHost* host_ = nullptr;
};

}  // namespace duomatch
