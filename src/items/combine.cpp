/*
 * Builds the record of one match and measures it. Pieces enter one at a time through AddingItemAt,
 * which compares each with the piece before it, so the running extents depend on the order of
 * addition. CorrectCombine replaces those extents with counts taken from the whole list,
 * independent of order. Separately, the static run helpers sort a copy of one row or column group
 * and pick out its unbroken stretches. Positions come from the pieces' squares, so a piece without
 * one makes these steps throw.
 */
#include "items/combine.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "board/square.h"
#include "items/item.h"

namespace duomatch {
namespace {

std::int32_t RunKey(const Item* piece, bool isVertical) {
  const PieceCell cell = CellOf(*piece);
  return isVertical ? cell.row : cell.col;
}

// Groups are a handful of pieces, and std::stable_sort may take a heap buffer, which a
// board scan must not do once warmed up.
void StableSortByKey(std::vector<Item*>& pieces, bool isVertical) {
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    Item* piece = pieces[i];
    const std::int32_t key = RunKey(piece, isVertical);
    std::size_t j = i;
    // The strict comparison leaves pieces with equal keys in their incoming order, which makes the
    // sort stable.
    for (; j > 0 && RunKey(pieces[j - 1], isVertical) > key; --j) {
      pieces[j] = pieces[j - 1];
    }
    pieces[j] = piece;
  }
}

template <typename Key>
std::int32_t CountDistinct(const std::vector<Item*>& items, Key key) {
  std::int32_t distinct = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto k = key(CellOf(*items[i]));
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j) {
      seen = key(CellOf(*items[j])) == k;
    }
    distinct += seen ? 0 : 1;
  }
  return distinct;
}

// Compares every pair, so it needs no buffer; an empty list gives 0.
template <typename Key>
std::int32_t LargestGroup(const std::vector<Item*>& items, Key key) {
  std::int32_t largest = 0;
  for (const Item* a : items) {
    const auto k = key(CellOf(*a));
    const auto size = std::count_if(items.begin(), items.end(),
                                    [&](const Item* b) { return key(CellOf(*b)) == k; });
    largest = std::max(largest, static_cast<std::int32_t>(size));
  }
  return largest;
}

constexpr auto kColumn = [](PieceCell cell) { return cell.col; };
constexpr auto kRow = [](PieceCell cell) { return cell.row; };

}  // namespace

PieceCell CellOf(const Item& piece) {
  if (piece.square == nullptr) {
    throw std::logic_error("piece " + std::to_string(piece.instanceID) +
                           " has no square, so it has no place in a match");
  }
  return {piece.square->col, piece.square->row};
}

void Combine::SetAddingItem(Item* p) {
  if (p == nullptr) {
    throw std::logic_error("a match cannot take a missing piece");
  }
  // CellOf runs before the call, so a piece without a square throws while the record is still
  // unchanged.
  AddingItemAt(p, CellOf(*p), p->color());
}

void Combine::AddingItemAt(Item* p, PieceCell at, std::int32_t pieceColor,
                           const PieceCell* lastAt) {
  const std::int32_t col = at.col;
  const std::int32_t row = at.row;
  addingItem = p;
  color = pieceColor;
  scanStep = 0;
  // Must be read before the push_back below, or the piece would be compared with itself.
  const Item* last = PreviousItem();
  const PieceCell lastCell =
      last == nullptr ? PieceCell{} : (lastAt != nullptr ? *lastAt : CellOf(*last));
  // The first piece takes this branch too. A column (2,0), (2,1), (2,2) therefore starts at hCount
  // 1, gets vCount 1 below, and ends at 1 and 3.
  if (last == nullptr || col != lastCell.col) {
    // A piece in another column continues a row run, unless it left the run's row.
    if (latestItemPositionH.y > -1 && row != static_cast<std::int32_t>(latestItemPositionH.y)) {
      hCount = 1;
    } else {
      ++hCount;
    }
    latestItemPositionH = {static_cast<float>(col), static_cast<float>(row)};
  } else if (row != lastCell.row) {
    if (latestItemPositionV.x > -1 && col != static_cast<std::int32_t>(latestItemPositionV.x)) {
      vCount = 1;
    } else {
      ++vCount;
    }
    latestItemPositionV = {static_cast<float>(col), static_cast<float>(row)};
  }
  if (hCount >= 1 && vCount == 0) {
    vCount = 1;
  }
  items.push_back(p);
}

CombinePtr Combine::ConvertToCombine(std::span<Item* const> list) {
  auto combine = std::make_shared<Combine>();
  for (Item* piece : list) {
    combine->SetAddingItem(piece);
  }
  // Replaces the order-dependent lengths; addingItem and color still come from the last piece in
  // the list.
  combine->CorrectCombine();
  return combine;
}

void Combine::CorrectCombine() {
  hCount = CountDistinct(items, kColumn);
  vCount = CountDistinct(items, kRow);
  // As many columns as rows: a square-ish group, measured by its fullest row and column.
  if (hCount == vCount && hCount >= 1) {
    // Pieces sharing a row lie side by side, so grouping by row gives the horizontal extent.
    hCount = LargestGroup(items, kRow);
    vCount = LargestGroup(items, kColumn);
  }
}

std::int32_t Combine::GetHorizontalCombinedCount() const {
  return LargestGroup(items, kRow);
}

// Only columns are compared, so the caller must pass pieces of a single row.
std::vector<Item*> Combine::GetContinousHorizontalItems(std::span<Item* const> items) {
  std::vector<Item*> runs;
  std::vector<Item*> sorted;
  if (items.size() >= 3) {
    GetContinousItems(runs, items, false, sorted);
  }
  return runs;
}

std::vector<Item*> Combine::GetContinousVerticalItems(std::span<Item* const> items) {
  std::vector<Item*> runs;
  std::vector<Item*> sorted;
  if (items.size() >= 3) {
    GetContinousItems(runs, items, true, sorted);
  }
  return runs;
}

void Combine::GetContinousItems(std::vector<Item*>& out, std::span<Item* const> items,
                                bool isVertical, std::vector<Item*>& sorted) {
  sorted.assign(items.begin(), items.end());
  StableSortByKey(sorted, isVertical);
  if (sorted.empty()) {
    return;
  }
  std::size_t start = 0;
  std::size_t length = 1;
  for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
    // A repeated key (difference 0) ends the stretch just as a gap does.
    if (RunKey(sorted[i + 1], isVertical) - RunKey(sorted[i], isVertical) != 1) {
      if (length >= 3) {
        out.insert(out.end(), sorted.begin() + static_cast<std::ptrdiff_t>(start),
                   sorted.begin() + static_cast<std::ptrdiff_t>(start + length));
      }
      start = i + 1;
      // The increment below brings this to 1, counting the piece after the gap.
      length = 0;
    }
    ++length;
  }
  // Both devices trim alike only if the open last stretch after a gap stays out, even
  // when it is three long.
  if (length >= 3 && start == 0) {
    out.insert(out.end(), sorted.begin(), sorted.end());
  }
}

}  // namespace duomatch
