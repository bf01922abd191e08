#pragma once
// A match: one group of same-coloured pieces found by the match finder, with its pieces
// in order, its horizontal and vertical extents and its colour. Records are shared:
// whoever keeps one (the scoring, a caller of a scan) holds a CombinePtr, and the finder
// reuses a record only when nobody else holds it.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "board/level_data.h"
#include "engine/math.h"

namespace duomatch {

class Item;
class Combine;

using CombinePtr = std::shared_ptr<Combine>;

// (column, row) of the square a piece stands on.
struct PieceCell {
  std::int32_t col = 0;
  std::int32_t row = 0;
};
// Throws std::logic_error for a piece without a square.
PieceCell CellOf(const Item& piece);

class Combine : public std::enable_shared_from_this<Combine> {
 public:
  // The piece added last; set through SetAddingItem.
  Item* addingItem = nullptr;
  std::vector<Item*> items;
  // Length of the row run while pieces are added; recounted by CorrectCombine.
  std::int32_t hCount = 0;
  // Length of the column run while pieces are added; recounted by CorrectCombine.
  std::int32_t vCount = 0;
  // (column, row) of the last piece added horizontally / vertically; (-1, -1) when new.
  engine::Vec2 latestItemPositionH{-1.0f, -1.0f};
  engine::Vec2 latestItemPositionV{-1.0f, -1.0f};
  // The adding piece's colour on every addition; 0 in records made by merging or trimming.
  std::int32_t color = 0;
  // Always NONE in this game: the finder never assigns a kind.
  ItemsTypes nextType = ItemsTypes::NONE;
  // Carried; not set by the match flow.
  Item* triggerItem = nullptr;
  engine::Vec2 dir;
  Item* mainSearchItem = nullptr;
  // Where the board scan laid the pieces of a record it made from a straight stretch:
  // the square number (col + maxCols * row) of the first piece and the step to the
  // next. scanStep is 0 for any other record, and once the pieces change.
  std::int32_t scanFirst = 0;
  std::int32_t scanStep = 0;
  // The number of the finder's filter pass that merged the record into a larger one;
  // only that pass reads it.
  std::uint64_t mergedInPass = 0;

  Item* AddingItem() const { return addingItem; }
  // Adds `p` and updates the run lengths from its square. Throws std::logic_error when
  // `p` has no square.
  void SetAddingItem(Item* p);
  // SetAddingItem with p's square position and colour already read, as a board scan
  // has them; `lastAt`, when given, is the position of the last piece's square.
  void AddingItemAt(Item* p, PieceCell at, std::int32_t pieceColor,
                    const PieceCell* lastAt = nullptr);

  // Back to the state of a new record, keeping the capacity of `items`.
  void Reset() {
    addingItem = nullptr;
    items.clear();
    hCount = 0;
    vCount = 0;
    latestItemPositionH = {-1.0f, -1.0f};
    latestItemPositionV = {-1.0f, -1.0f};
    color = 0;
    nextType = ItemsTypes::NONE;
    triggerItem = nullptr;
    dir = {};
    mainSearchItem = nullptr;
    scanFirst = 0;
    scanStep = 0;
    mergedInPass = 0;
  }

  // A record made by adding every piece of `list` in order, then recounted.
  static CombinePtr ConvertToCombine(std::span<Item* const> list);
  // Recounts the extents from the distinct columns and rows of `items`.
  void CorrectCombine();
  // The largest number of pieces in one row.
  std::int32_t GetHorizontalCombinedCount() const;
  // The last piece of `items`, or nullptr when it is empty.
  Item* PreviousItem() const { return items.empty() ? nullptr : items.back(); }

  // The straight runs of three or more in a row group (by column) or a column group (by
  // row); empty for fewer than three pieces. See GetContinousItems for which runs count.
  static std::vector<Item*> GetContinousHorizontalItems(std::span<Item* const> items);
  static std::vector<Item*> GetContinousVerticalItems(std::span<Item* const> items);
  // Appends to `out` the runs of `items` sorted by column (rows) or row (columns). Runs
  // that end at a gap count; the open last stretch counts only when it is the whole
  // list. `sorted` is scratch space, overwritten.
  static void GetContinousItems(std::vector<Item*>& out, std::span<Item* const> items,
                                bool isVertical, std::vector<Item*>& sorted);
};

}  // namespace duomatch
