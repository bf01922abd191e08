#include "items/combine_manager.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/custom_log.h"
#include "items/item.h"
#include "items/item_events.h"

namespace duomatch {
namespace {

bool Holds(const std::vector<CombinePtr>& list, const Combine* combine) {
  return std::any_of(list.begin(), list.end(),
                     [combine](const CombinePtr& c) { return c.get() == combine; });
}

bool Holds(const std::vector<Combine*>& list, const Combine* combine) {
  return std::find(list.begin(), list.end(), combine) != list.end();
}

// Merging asks this for every piece of the larger record against the smaller one (a
// run); four comparisons at a time without an early exit keep that loop short.
bool Holds(const std::vector<Item*>& list, const Item* piece) {
  const Item* const* p = list.data();
  const std::size_t n = list.size();
  std::size_t i = 0;
  bool found = false;
  for (; i + 4 <= n; i += 4) {
    found |= (p[i] == piece) | (p[i + 1] == piece) | (p[i + 2] == piece) | (p[i + 3] == piece);
  }
  for (; i < n; ++i) {
    found |= p[i] == piece;
  }
  return found;
}

void AppendInt(std::string& out, std::int32_t value) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

// Every board piece is an Item, which AsItem checks in debug builds; the scan reads
// every square, so release builds cast in place.
Item* ScannedItem(BoardPiece* piece) {
#ifndef NDEBUG
  return AsItem(piece);
#else
  return static_cast<Item*>(piece);
#endif
}

// A key no cell's head ever equals, for a cell whose neighbour after it cannot continue
// its stretch; colours are 32-bit, so neither sentinel is a colour.
constexpr std::int64_t kNoTail = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNoHead = kNoTail + 1;
// The masks hold a row or a column each.
constexpr std::int32_t kMaskBits = 64;

}  // namespace

CombineManager::CombineManager() = default;
CombineManager::~CombineManager() = default;

const CombinePtr& CombineManager::RecordPool::TakeShared() {
  while (next_ < records_.size()) {
    CombinePtr& record = records_[next_++];
    // A record someone else still holds keeps its contents.
    if (record.use_count() == 1) {
      record->Reset();
      return record;
    }
  }
  records_.push_back(std::make_shared<Combine>());
  next_ = records_.size();
  return records_.back();
}

const std::vector<CombinePtr>& CombineManager::GetCombines(
    FieldBoard& field, const std::vector<Combine*>*& allFoundCombines, ItemsTypes prioritise,
    bool invokeEvents) {
  prioritiseItem = prioritise;
#ifndef NDEBUG
  // The check scans first: listeners of this scan's notices may change the board.
  if (!silent_) {
    ScanPiecesForCheck(field, invokeEvents);
    heardByCell_.clear();
    heard_ = &heardByCell_;
  }
#endif
  Scan(field);
  allFoundCombines = &match3Combines;
  Filter(byCell_ ? nullptr : &dic, match3Combines, invokeEvents, result_);
#ifndef NDEBUG
  heard_ = nullptr;
  if (!silent_ && byCell_) {
    CheckAgainst(*checker_);
  }
#endif
  return result_;
}

const std::vector<CombinePtr>& CombineManager::GetCombines(FieldBoard& field, bool invokeEvents,
                                                           ItemsTypes prioritise) {
  const std::vector<Combine*>* dropped = nullptr;
  return GetCombines(field, dropped, prioritise, invokeEvents);
}

Combine* CombineManager::RecordOf(const Item& piece) const {
  if (!byCell_) {
    return dic.Find(&piece);
  }
  const Square* square = piece.square;
  if (square == nullptr || square->col < 0 || square->row < 0 || square->col >= maxCols ||
      square->row >= maxRows) {
    return nullptr;
  }
  const std::size_t n = CellNumber(piece);
  return cellPiece_[n] == &piece ? MappedAtCell(n).record : nullptr;
}

void CombineManager::Scan(FieldBoard& field) {
  maxCols = field.maxCols();
  maxRows = field.maxRows();
  // The lists let go of the last scan's records before the pool hands them out again.
  match3Combines.clear();
  tempCombinesPredict.clear();
  result_.clear();
  dic.Clear();
  pool_.Rewind();
  byCell_ = !silent_ && ReadGrid(field);
  if (byCell_) {
    ScanGrid();
  } else {
    ScanPieces(field);
  }
}

bool CombineManager::ReadGrid(FieldBoard& field) {
  if (maxCols <= 0 || maxRows <= 0 || maxCols > kMaskBits || maxRows > kMaskBits) {
    return false;
  }
  const auto cols = static_cast<std::size_t>(maxCols);
  const std::size_t count = cols * static_cast<std::size_t>(maxRows);
  cellPiece_.resize(count);
  cellColor_.resize(count);
  cellRecords_.resize(count);
  cellRuns_.resize(count);
  rowJoins_.resize(static_cast<std::size_t>(maxRows));
  // Locals, so that the stores below need not reload what the loop reads.
  const std::int32_t rows = maxRows;
  const std::int32_t columns = maxCols;
  Square* const* squares = field.squaresArray.data();
  const std::size_t held = std::min(count, field.squaresArray.size());
  Item** pieces = cellPiece_.data();
  std::int32_t* colors = cellColor_.data();
  // The key by which each square's neighbour after it continues its stretch (kNoTail
  // when none can), for this row and the one above.
  std::int64_t tailRows[2][kMaskBits] = {};
  std::uint64_t colJoins[kMaskBits] = {};
  bool onTheirSquares = true;
  std::size_t n = 0;
  for (std::int32_t row = 0; row < rows; ++row) {
    std::uint64_t rowJoins = 0;
    std::int64_t* tails = tailRows[row & 1];
    const std::int64_t* above = tailRows[(row + 1) & 1];
    for (std::int32_t col = 0; col < columns; ++col, ++n) {
      tails[col] = kNoTail;
      pieces[n] = nullptr;
      Square* square = n < held ? squares[n] : nullptr;
      BoardPiece* onSquare = square != nullptr ? square->item() : nullptr;
      if (onSquare == nullptr) {
        continue;
      }
      Item* piece = ScannedItem(onSquare);
#ifndef NDEBUG
      CheckScanColor(*piece);
#endif
      // The grid then gives the neighbours and positions the pieces' own squares give.
      onTheirSquares &= (piece->square == square) & (square->col == col) & (square->row == row);
      if (piece->falling || piece->destroying) {
        continue;
      }
      const std::int32_t color = piece->scanColor;
      pieces[n] = piece;
      colors[n] = color;
      if (!piece->Combinable) {
        continue;
      }
      // A colour bomb or an ingredient closes a stretch: no piece after it continues it.
      const bool closes = piece->currentType == ItemsTypes::INGREDIENT ||
                          piece->currentType == ItemsTypes::MULTICOLOR;
      tails[col] = closes ? kNoTail : color;
      bool leftOpen = true;
      bool topOpen = true;
      // Most squares have no walls at all.
      if (!square->directionRestriction.empty()) [[unlikely]] {
        leftOpen = !square->IsDirectionRestricted(engine::Vec2::Left());
        topOpen = !square->IsDirectionRestricted(engine::Vec2::Up());
      }
      const bool joinsLeft = col > 0 && leftOpen && tails[col - 1] == color;
      const bool joinsTop = row > 0 && topOpen && above[col] == color;
      rowJoins |= std::uint64_t{joinsLeft} << col;
      colJoins[col] |= std::uint64_t{joinsTop} << row;
    }
    rowJoins_[static_cast<std::size_t>(row)] = rowJoins;
  }
  colJoins_.assign(colJoins, colJoins + cols);
  return onTheirSquares;
}

namespace {

// The stretches of a row's (column's) join mask, first cell and length, in order.
template <typename Visit>
void ForEachStretch(std::uint64_t joins, Visit visit) {
  while (joins != 0) {
    // Bit s joins cell s to cell s - 1, which starts the stretch.
    const int s = std::countr_zero(joins);
    const int joined = std::countr_one(joins >> s);
    visit(s - 1, joined + 1);
    joins &= ~(((std::uint64_t{1} << joined) - 1) << s);
  }
}

std::uint64_t Bits(int first, int length) {
  return (length >= kMaskBits ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1) << first;
}

}  // namespace

void CombineManager::ScanGrid() {
  const auto cols = static_cast<std::size_t>(maxCols);
  if (++scanStamp_ == 0) {
    // After four billion scans the stamps wrap; start the index afresh.
    std::fill(cellRecords_.begin(), cellRecords_.end(), CellEntry{});
    std::fill(cellRuns_.begin(), cellRuns_.end(), CellRuns{});
    scanStamp_ = 1;
  }
  const std::uint32_t stamp = scanStamp_;
  rowRunRows_.assign(cols, 0);
  vChecking = false;
  for (std::int32_t row = 0; row < maxRows; ++row) {
    ForEachStretch(rowJoins_[static_cast<std::size_t>(row)], [&](int first, int length) {
      if (length < 3) {
        return;
      }
      const std::size_t start =
          static_cast<std::size_t>(first) + cols * static_cast<std::size_t>(row);
      BuildStretch(start, length, false);
      const auto run = static_cast<std::int32_t>(match3Combines.size() - 1);
      for (std::size_t k = 0; k < static_cast<std::size_t>(length); ++k) {
        cellRuns_[start + k] = {run, -1, stamp};
      }
      for (int k = first; k < first + length; ++k) {
        rowRunRows_[static_cast<std::size_t>(k)] |= std::uint64_t{1} << row;
      }
    });
  }
  vChecking = true;
  // A record is made only where someone reads it: for the runs, and for the column
  // stretch of every piece of a row run, whose record the filter looks up.
  for (std::int32_t col = 0; col < maxCols; ++col) {
    const std::uint64_t inRowRun = rowRunRows_[static_cast<std::size_t>(col)];
    std::uint64_t covered = 0;
    ForEachStretch(colJoins_[static_cast<std::size_t>(col)], [&](int first, int length) {
      const std::uint64_t rows = Bits(first, length);
      if (length < 3 && (inRowRun & rows) == 0) {
        return;
      }
      covered |= rows;
      const std::size_t start =
          static_cast<std::size_t>(col) + cols * static_cast<std::size_t>(first);
      Combine* record = BuildStretch(start, length, true);
      const auto run = length >= 3 ? static_cast<std::int32_t>(match3Combines.size() - 1) : -1;
      // A column run's squares name it in cellRuns_; the index by square holds the rest.
      for (std::size_t k = 0, n = start; k < static_cast<std::size_t>(length); ++k, n += cols) {
        if (run < 0) {
          SetCellRecord(n, record);
          continue;
        }
        CellRuns& runs = cellRuns_[n];
        runs = {runs.stamp == stamp ? runs.row : -1, run, stamp};
      }
    });
    // The pieces of row runs alone in their column stretch, the only others the filter
    // asks for, get a record of their own.
    for (std::uint64_t alone = inRowRun & ~covered; alone != 0; alone &= alone - 1) {
      const std::size_t n =
          static_cast<std::size_t>(col) + cols * static_cast<std::size_t>(std::countr_zero(alone));
      SetCellRecord(n, BuildStretch(n, 1, false));
    }
  }
  runGroup_.assign(match3Combines.size(), -1);
}

Combine* CombineManager::BuildStretch(std::size_t first, std::int32_t length, bool vertical) {
  const std::size_t step = vertical ? static_cast<std::size_t>(maxCols) : 1;
  Combine& record = *pool_.Take();
  if (step == 1) {
    record.items.assign(cellPiece_.begin() + static_cast<std::ptrdiff_t>(first),
                        cellPiece_.begin() + static_cast<std::ptrdiff_t>(first) + length);
  } else {
    record.items.resize(static_cast<std::size_t>(length));
    Item* const* from = cellPiece_.data() + first;
    for (Item*& piece : record.items) {
      piece = *from;
      from += step;
    }
  }
  // Added one by one, a row stretch counts its length across and one down, a column
  // stretch the other way round; the positions are those of the pieces that set them.
  const std::size_t last = first + step * static_cast<std::size_t>(length - 1);
  const PieceCell firstCell{static_cast<std::int32_t>(first % static_cast<std::size_t>(maxCols)),
                            static_cast<std::int32_t>(first / static_cast<std::size_t>(maxCols))};
  const PieceCell lastCell{firstCell.col + (vertical ? 0 : length - 1),
                           firstCell.row + (vertical ? length - 1 : 0)};
  const auto position = [](PieceCell cell) {
    return engine::Vec2{static_cast<float>(cell.col), static_cast<float>(cell.row)};
  };
  record.scanFirst = static_cast<std::int32_t>(first);
  record.scanStep = static_cast<std::int32_t>(step);
  record.addingItem = cellPiece_[last];
  record.color = cellColor_[last];
  if (vertical && length > 1) {
    record.hCount = 1;
    record.vCount = length;
    record.latestItemPositionH = position(firstCell);
    record.latestItemPositionV = position(lastCell);
  } else {
    record.hCount = length;
    record.vCount = 1;
    record.latestItemPositionH = position(lastCell);
  }
  if (length >= 3) {
    if (LogsCounts()) {
      // The lines adding the pieces one by one writes, from the third piece on.
      Combine counts;
      for (std::int32_t k = 2; k < length; ++k) {
        counts.hCount = vertical ? 1 : k + 1;
        counts.vCount = vertical ? k + 1 : 1;
        LogCounts("adding combine to dictionary for Item ",
                  *record.items[static_cast<std::size_t>(k)], counts);
      }
    }
    match3Combines.push_back(&record);
  }
  return &record;
}

std::size_t CombineManager::CellNumber(const Item& piece) const {
  // Only pieces the grid holds on their own squares reach here.
  const Square& square = *piece.square;
  return static_cast<std::size_t>(square.col) +
         static_cast<std::size_t>(maxCols) * static_cast<std::size_t>(square.row);
}

Combine* CombineManager::CellRecord(std::size_t n) const {
  const CellEntry& entry = cellRecords_[n];
  return entry.stamp == scanStamp_ ? entry.record : nullptr;
}

void CombineManager::SetCellRecord(std::size_t n, Combine* record) {
  cellRecords_[n] = {record, scanStamp_};
}

CombineManager::PieceAt CombineManager::PieceOf(const CombineMap* d, const Combine& record,
                                                std::size_t k) const {
  const Item* piece = record.items[k];
  if (d != nullptr) {
    return {piece, 0};
  }
  const std::size_t cell = record.scanStep != 0 ? static_cast<std::size_t>(record.scanFirst) +
                                                      static_cast<std::size_t>(record.scanStep) * k
                                                : CellNumber(*piece);
  assert(cellPiece_[cell] == piece);
  return {piece, cell};
}

Combine* CombineManager::FindIn(CombineMap& d, const Item* piece) {
  Combine* found = d.Find(piece);
  return found != nullptr ? found : pool_.Take();
}

CombineManager::Snapshot CombineManager::SnapshotOf(const Combine* combine) {
  if (combine == nullptr) {
    return {};
  }
  return {combine->items,
          combine->hCount,
          combine->vCount,
          combine->color,
          combine->addingItem,
          combine->latestItemPositionH,
          combine->latestItemPositionV};
}

void CombineManager::ScanPiecesForCheck(FieldBoard& field, bool invokeEvents) {
  if (checker_ == nullptr) {
    checker_ = std::make_unique<CombineManager>();
    checker_->silent_ = true;
  }
  CombineManager& byPiece = *checker_;
  byPiece.heardByCell_.clear();
  byPiece.heard_ = &byPiece.heardByCell_;
  byPiece.prioritiseItem = prioritiseItem;
  byPiece.Scan(field);
  byPiece.Filter(&byPiece.dic, byPiece.match3Combines, invokeEvents, byPiece.result_);
}

void CombineManager::CheckAgainst(const CombineManager& byPiece) const {
  const auto same = [](const auto& a, const auto& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return SnapshotOf(std::to_address(x)) == SnapshotOf(std::to_address(y));
    });
  };
  const char* differs = nullptr;
  if (!same(result_, byPiece.result_)) {
    differs = "records";
  } else if (!same(match3Combines, byPiece.match3Combines)) {
    differs = "runs";
  } else if (heardByCell_ != byPiece.heardByCell_) {
    differs = "announcements";
  }
  // The scan by square keeps only the entries the filter reads.
  for (std::size_t n = 0; differs == nullptr && n < cellPiece_.size(); ++n) {
    const Combine* record = cellPiece_[n] != nullptr ? RecordOf(*cellPiece_[n]) : nullptr;
    if (record != nullptr && !(SnapshotOf(record) == SnapshotOf(byPiece.dic.Find(cellPiece_[n])))) {
      differs = "piece map";
    }
  }
  if (differs != nullptr) {
    std::fprintf(stderr, "board scan by square: its %s differ from the scan piece by piece\n",
                 differs);
    std::abort();
  }
}

void CombineManager::CheckScanColor(const Item& piece) {
  if (piece.scanColor != piece.color()) {
    std::fprintf(stderr, "piece %d: the scan reads colour %d, the piece has %d\n",
                 static_cast<int>(piece.instanceID), static_cast<int>(piece.scanColor),
                 static_cast<int>(piece.color()));
    std::abort();
  }
}

void CombineManager::ScanPieces(FieldBoard& field) {
  Combine* current = nullptr;
  vChecking = false;
  for (std::int32_t row = 0; row < maxRows; ++row) {
    for (std::int32_t col = 0; col < maxCols; ++col) {
      const Square* square = field.GetSquare(col, row, false);
      if (IsSquareNotNull(square)) {
        Item& piece = *AsItem(square->item());
        CheckMatches(piece, piece.color(), current);
      }
    }
  }
  vChecking = true;
  for (std::int32_t col = 0; col < maxCols; ++col) {
    for (std::int32_t row = 0; row < maxRows; ++row) {
      const Square* square = field.GetSquare(col, row, false);
      if (IsSquareNotNull(square)) {
        Item& piece = *AsItem(square->item());
        if (!piece.falling && !piece.destroying) {
          CheckMatches(piece, piece.color(), current);
        }
      }
    }
  }
}

void CombineManager::CheckMatches(Item& item, std::int32_t /*color*/, Combine*& combine) {
  // A piece on the move has no entry in dic, so it also breaks the stretch it is in.
  if (item.destroying || item.falling) {
    return;
  }
  combine = FindCombine(item);
  AddItemToCombine(*combine, item, dic, match3Combines);
}

Combine* CombineManager::FindCombine(Item& item) {
  // The left piece was scanned just before in the row pass and the top piece in the
  // column pass, so a record is exactly one maximal straight stretch.
  if (!vChecking) {
    Item* left = item.GetLeftItem();
    if (CheckColor(&item, left)) {
      return FindCombineInDic(left, dic);
    }
  } else {
    Item* top = item.GetTopItem();
    if (CheckColor(&item, top)) {
      return FindCombineInDic(top, dic);
    }
  }
  return pool_.Take();
}

Combine* CombineManager::FindCombineInDic(const Item* item, CombineMap& d) {
  Combine* found = d.Find(item);
  return found != nullptr ? found : pool_.Take();
}

bool CombineManager::CheckColor(const Item* item, const Item* nextItem) {
  if (item == nullptr || nextItem == nullptr || !item->Combinable || !nextItem->Combinable) {
    return false;
  }
  return item->color() == nextItem->color() && nextItem->currentType != ItemsTypes::INGREDIENT &&
         nextItem->currentType != ItemsTypes::MULTICOLOR;
}

void CombineManager::AddItemToCombine(Combine& combine, Item& item, CombineMap& d,
                                      std::vector<Combine*>& lCombines) {
  combine.SetAddingItem(&item);
  d.Set(&item, &combine);
  if (combine.hCount > 2 || combine.vCount > 2) {
    combine.color = item.color();
    LogCounts("adding combine to dictionary for Item ", item, combine);
    if (!Holds(lCombines, &combine)) {
      lCombines.push_back(&combine);
    }
  }
}

Combine* CombineManager::MergeCombines(const Combine& comb1, const Combine& comb2) {
  Combine* merged = pool_.Take();
  merged->hCount = comb1.hCount + comb2.hCount - 1;
  merged->vCount = comb1.vCount + comb2.vCount - 1;
  merged->items.assign(comb1.items.begin(), comb1.items.end());
  for (Item* piece : comb2.items) {
    if (!Holds(merged->items, piece)) {
      merged->items.push_back(piece);
    }
  }
  return merged;
}

bool CombineManager::IsSquareNotNull(const Square* square) {
  return square != nullptr && square->item() != nullptr;
}

bool CombineManager::IsCombineMatchThree(const Combine& combine) {
  return combine.hCount > 2 || combine.vCount > 2;
}

std::vector<CombinePtr> CombineManager::FindBonusCombines(FieldBoard& /*field*/,
                                                          ItemsTypes /*itemsTypes*/) const {
  return {};
}

std::vector<CombinePtr> CombineManager::CheckCombines(CombineMap& d,
                                                      std::span<Combine* const> foundCombines,
                                                      bool invokeEvents) {
  std::vector<CombinePtr> result;
  Filter(&d, foundCombines, invokeEvents, result);
  return result;
}

std::vector<CombinePtr> CombineManager::CheckCombines(CombineMap& d,
                                                      const std::vector<CombinePtr>& foundCombines,
                                                      bool invokeEvents) {
  std::vector<Combine*> records;
  records.reserve(foundCombines.size());
  for (const CombinePtr& record : foundCombines) {
    records.push_back(record.get());
  }
  return CheckCombines(d, records, invokeEvents);
}

void CombineManager::Filter(CombineMap* d, std::span<Combine* const> foundCombines,
                            bool invokeEvents, std::vector<CombinePtr>& result) {
  result.clear();
  // Passes are numbered across finders (on each thread), so a record that some other
  // finder's pass merged never reads as merged in this one.
  thread_local std::uint64_t passes = 0;
  pass_ = ++passes;
  prioritiseItem = ItemsTypes::NONE;
  if (foundCombines.size() >= 2) {
    JoinCrossingRuns(d, foundCombines, result);
  }
  for (Combine* record : foundCombines) {
    Combine& c = *record;
    if (Holds(result, &c) || IsMerged(&c) || c.items.empty()) {
      continue;
    }
    c.nextType = ItemsTypes::NONE;
    const std::int32_t h = c.hCount;
    const std::int32_t v = c.vCount;
    if (h <= 2 && v <= 2) {
      continue;
    }
    if (!TrimToRuns(c, invokeEvents)) {
      return;
    }
    result.push_back(c.shared_from_this());
  }
}

void CombineManager::JoinCrossingRuns(CombineMap* d, std::span<Combine* const> foundCombines,
                                      std::vector<CombinePtr>& result) {
  groups_.clear();
  groupParts_.clear();
  takenPieces_.clear();
  if (d == nullptr) {
    cellGroups_.clear();
  }
  for (std::size_t i = 0; i < foundCombines.size(); ++i) {
    Combine* c = foundCombines[i];
    // Nothing is merged until this record joins, so a merged one stays so throughout.
    const bool alreadyMerged = IsMerged(c);
    if (alreadyMerged && !LogsCounts()) {
      // Its lookups only write log lines.
      continue;
    }
    for (std::size_t k = 0; k < c->items.size(); ++k) {
      const Mapped mapped = MappedAt(d, *c, k);
      Combine* c2 = mapped.record;
      LogCounts("Finding in dictionary for Item ", *c->items[k], *c2);
      if (alreadyMerged || c2 == c || IsMerged(c2)) {
        continue;
      }
      if (!(c2->hCount > 2 || c2->vCount >= 3)) {
        continue;
      }
      c->mergedInPass = pass_;
      if (mapped.group >= 0) {
        // The group is already in the result, where its remade record would replace it.
        GrowGroup(mapped.group, *c, i, d);
      } else {
        c2->mergedInPass = pass_;
        Combine* group = StartGroup(*c, i, *c2, mapped.run, d);
        Announce(*c2);
        result.push_back(group->shared_from_this());
      }
      Announce(*c);
      break;
    }
  }
  WriteGroupPieces(d);
}

CombineManager::Mapped CombineManager::MappedAt(CombineMap* d, const Combine& run, std::size_t k) {
  if (d == nullptr) {
    return MappedAtCell(PieceOf(nullptr, run, k).cell);
  }
  Combine* record = FindIn(*d, run.items[k]);
  const auto group = std::find(groups_.begin(), groups_.end(), record);
  return {record, group != groups_.end() ? static_cast<std::int32_t>(group - groups_.begin()) : -1,
          -1};
}

CombineManager::Mapped CombineManager::MappedAtCell(std::size_t n) const {
  const CellRuns& runs = cellRuns_[n];
  if (runs.stamp != scanStamp_) {
    return {CellRecord(n), -1, -1};
  }
  // A piece pointed at a group stays with it until the group of its other run grows;
  // each growth points every piece that group ever held back at it.
  const std::int32_t byRow = runs.row >= 0 ? runGroup_[static_cast<std::size_t>(runs.row)] : -1;
  const std::int32_t byCol = runs.col >= 0 ? runGroup_[static_cast<std::size_t>(runs.col)] : -1;
  if (byRow < 0 && byCol < 0) {
    // A column run's pieces map to it; other pieces to their column stretch or their own.
    return {runs.col >= 0 ? match3Combines[static_cast<std::size_t>(runs.col)] : CellRecord(n), -1,
            runs.col};
  }
  const auto grown = [this](std::int32_t g) {
    return cellGroups_[static_cast<std::size_t>(g)].grown;
  };
  const std::int32_t g = byCol < 0 || (byRow >= 0 && grown(byRow) > grown(byCol)) ? byRow : byCol;
  return {cellGroups_[static_cast<std::size_t>(g)].group, g, -1};
}

void CombineManager::PointAt(CombineMap& d, const Item* piece, Combine* group) {
  Combine* before = d.Exchange(piece, group);
  if (before != group && before != nullptr &&
      std::find(groups_.begin(), groups_.end(), before) != groups_.end()) {
    takenPieces_.push_back({before, piece});
  }
}

Combine* CombineManager::StartGroup(const Combine& run, std::size_t runIndex, const Combine& other,
                                    std::int32_t otherIndex, CombineMap* d) {
  Combine* group = pool_.Take();
  group->hCount = run.hCount + other.hCount - 1;
  group->vCount = run.vCount + other.vCount - 1;
  groups_.push_back(group);
  groupParts_.push_back({group, &other});
  groupParts_.push_back({group, &run});
  // Later runs that touch any of these pieces join the group.
  if (d != nullptr) {
    PointRunAt(*d, run, group);
    PointRunAt(*d, other, group);
    return group;
  }
  const auto g = static_cast<std::int32_t>(cellGroups_.size());
  cellGroups_.push_back({group, ++growths_});
  runGroup_[runIndex] = g;
  runGroup_[static_cast<std::size_t>(otherIndex)] = g;
  return group;
}

void CombineManager::PointRunAt(CombineMap& d, const Combine& run, Combine* group) {
  for (const Item* piece : run.items) {
    PointAt(d, piece, group);
  }
}

void CombineManager::GrowGroup(std::int32_t g, const Combine& run, std::size_t runIndex,
                               CombineMap* d) {
  Combine& group = *groups_[static_cast<std::size_t>(g)];
  group.hCount += run.hCount - 1;
  group.vCount += run.vCount - 1;
  groupParts_.push_back({&group, &run});
  if (d == nullptr) {
    cellGroups_[static_cast<std::size_t>(g)].grown = ++growths_;
    runGroup_[runIndex] = g;
    return;
  }
  PointRunAt(*d, run, &group);
  // Every piece of a grown group points at it again, also those a later group took over
  // meanwhile. The list may grow while it is walked; entries added now belong to others.
  for (std::size_t i = 0; i < takenPieces_.size(); ++i) {
    if (takenPieces_[i].group == &group) {
      PointAt(*d, takenPieces_[i].piece, &group);
    }
  }
}

void CombineManager::WriteGroupPieces(CombineMap* d) {
  // A group lists its newest run whole, then each older run, newest first, without the
  // pieces listed already; the first run it was started with comes last.
  for (Combine* group : groups_) {
    if (d == nullptr) {
      WriteGroupByCell(*group);
      continue;
    }
    group->items.clear();
    seen_.Clear();
    bool newest = true;
    for (auto part = groupParts_.rbegin(); part != groupParts_.rend(); ++part) {
      if (part->group != group) {
        continue;
      }
      for (std::size_t k = 0; k < part->run->items.size(); ++k) {
        if (seen_.Exchange(part->run->items[k], group) != group || newest) {
          group->items.push_back(part->run->items[k]);
        }
      }
      newest = false;
    }
  }
}

void CombineManager::WriteGroupByCell(Combine& group) {
  const auto cols = static_cast<std::size_t>(maxCols);
  // Per column, bit r set once the piece in row r is written.
  writtenRows_.assign(cols, 0);
  std::size_t room = 0;
  for (const GroupPart& part : groupParts_) {
    room += part.group == &group ? part.run->items.size() : 0;
  }
  if (groupPieces_.size() < room) {
    groupPieces_.resize(room);
  }
  // Every piece is written, and kept only when new (or in the newest run).
  Item** out = groupPieces_.data();
  bool newest = true;
  for (auto part = groupParts_.rbegin(); part != groupParts_.rend(); ++part) {
    if (part->group != &group) {
      continue;
    }
    const Combine& run = *part->run;
    const std::size_t length = run.items.size();
    if (run.scanStep == maxCols && maxCols > 1) {
      // A column run: its marks are one stretch of bits of one column.
      const auto first = static_cast<std::size_t>(run.scanFirst);
      const std::size_t row = first / cols;
      std::uint64_t& rows = writtenRows_[first % cols];
      const std::uint64_t was = newest ? 0 : rows >> row;
      rows |= Bits(static_cast<int>(row), static_cast<int>(length));
      for (std::size_t k = 0; k < length; ++k) {
        *out = run.items[k];
        out += (was >> k) & 1 ? 0 : 1;
      }
    } else if (run.scanStep == 1) {
      // A row run: one bit, in a column each.
      const auto first = static_cast<std::size_t>(run.scanFirst);
      const std::uint64_t bit = std::uint64_t{1} << (first / cols);
      std::uint64_t* rows = writtenRows_.data() + first % cols;
      for (std::size_t k = 0; k < length; ++k) {
        const bool was = (rows[k] & bit) != 0;
        rows[k] |= bit;
        *out = run.items[k];
        out += !was || newest ? 1 : 0;
      }
    } else {
      for (std::size_t k = 0; k < length; ++k) {
        const std::size_t cell = PieceOf(nullptr, run, k).cell;
        std::uint64_t& rows = writtenRows_[cell % cols];
        const std::uint64_t bit = std::uint64_t{1} << (cell / cols);
        const bool was = (rows & bit) != 0;
        rows |= bit;
        *out = run.items[k];
        out += !was || newest ? 1 : 0;
      }
    }
    newest = false;
  }
  group.items.assign(groupPieces_.data(), out);
}

bool CombineManager::TrimToRuns(Combine& c, bool invokeEvents) {
  // The record keeps only its runs below, so it is no longer the stretch the scan laid.
  c.scanStep = 0;
  const std::int32_t h = c.hCount;
  const std::int32_t v = c.vCount;
  if (h > 2 && v >= 3) {
    hRuns_.clear();
    CollectRuns(c, false, false, invokeEvents, hRuns_);
    vRuns_.clear();
    CollectRuns(c, true, false, invokeEvents, vRuns_);
    if (hRuns_.size() > 2) {
      if (vRuns_.size() >= 3) {
        for (Item* piece : vRuns_) {
          if (!Holds(hRuns_, piece)) {
            hRuns_.push_back(piece);
          }
        }
      }
      c.items.assign(hRuns_.begin(), hRuns_.end());
    } else if (vRuns_.size() > 2) {
      c.items.assign(vRuns_.begin(), vRuns_.end());
    } else {
      return false;
    }
  } else if (h > v) {
    hRuns_.clear();
    CollectRuns(c, false, true, invokeEvents, hRuns_);
    c.items.assign(hRuns_.begin(), hRuns_.end());
    if (hRuns_.size() < 3) {
      return false;
    }
  } else {
    vRuns_.clear();
    CollectRuns(c, true, false, invokeEvents, vRuns_);
    c.items.assign(vRuns_.begin(), vRuns_.end());
    if (vRuns_.size() < 3) {
      return false;
    }
  }
  return true;
}

void CombineManager::CollectRuns(const Combine& c, bool isVertical, bool wholeCountAsH,
                                 bool invokeEvents, std::vector<Item*>& runs) {
  // Row groups for row runs, column groups for column runs.
  const auto groupKey = [isVertical](const Item* piece) {
    const PieceCell cell = CellOf(*piece);
    return isVertical ? cell.col : cell.row;
  };
  groupKeys_.clear();
  for (const Item* piece : c.items) {
    const std::int32_t key = groupKey(piece);
    const auto known = std::find_if(groupKeys_.begin(), groupKeys_.end(),
                                    [key](const GroupKey& g) { return g.key == key; });
    if (known != groupKeys_.end()) {
      ++known->size;
    } else {
      groupKeys_.push_back({key, 1});
    }
  }
  // Largest group first; equal sizes keep the order of their first piece.
  for (std::size_t i = 1; i < groupKeys_.size(); ++i) {
    const GroupKey g = groupKeys_[i];
    std::size_t j = i;
    for (; j > 0 && groupKeys_[j - 1].size < g.size; --j) {
      groupKeys_[j] = groupKeys_[j - 1];
    }
    groupKeys_[j] = g;
  }
  for (const GroupKey& g : groupKeys_) {
    group_.clear();
    for (Item* piece : c.items) {
      if (groupKey(piece) == g.key) {
        group_.push_back(piece);
      }
    }
    Combine& n = *pool_.Take();
    if (group_.size() >= 3) {
      Combine::GetContinousItems(n.items, group_, isVertical, sorted_);
    }
    const auto runLength = static_cast<std::int32_t>(n.items.size());
    if (isVertical) {
      n.vCount = runLength;
    } else {
      n.hCount = wholeCountAsH ? static_cast<std::int32_t>(c.items.size()) : runLength;
    }
    runs.insert(runs.end(), n.items.begin(), n.items.end());
    if (invokeEvents) {
      Announce(n);
    }
  }
}

bool CombineManager::IsMerged(const Combine* combine) const {
  return combine->mergedInPass == pass_;
}

void CombineManager::Announce(const Combine& combine) {
  if (heard_ != nullptr) {
    heard_->push_back(SnapshotOf(&combine));
  }
  if (!silent_) {
    ItemEvents::RaiseCombineFound(combine);
  }
}

bool CombineManager::LogsCounts() const {
  return !silent_ && CustomLog::isLogginEnabled.load(std::memory_order_relaxed);
}

void CombineManager::LogCounts(const char* what, const Item& item, const Combine& combine) {
  if (!LogsCounts()) {
    return;
  }
  logLine_.assign(what);
  AppendInt(logLine_, item.instanceID);
  logLine_ += " H ";
  AppendInt(logLine_, combine.hCount);
  logLine_ += " V ";
  AppendInt(logLine_, combine.vCount);
  CustomLog::Log(logLine_, LogType::debug);
}

std::vector<CombinePtr> GetMatchesAround(Item& item, CombineManager& manager) {
  if (item.square == nullptr) {
    throw std::logic_error("piece " + std::to_string(item.instanceID) +
                           " has no square to look for matches around");
  }
  const std::vector<Item*> group =
      AsItems(item.square->FindMatchesAround(FindSeparating::NONE, 3, nullptr));
  const CombinePtr record = Combine::ConvertToCombine(group);
  CombineMap map;
  for (const Item* piece : record->items) {
    map.Set(piece, record.get());
  }
  Combine* const found[] = {record.get()};
  return manager.CheckCombines(map, found, true);
}

}  // namespace duomatch
