#include "items/combine_manager.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

Combine* CombineManager::RecordPool::Take() {
  while (next_ < records_.size()) {
    CombinePtr& record = records_[next_++];
    // A record someone else still holds keeps its contents.
    if (record.use_count() == 1) {
      record->Reset();
      return record.get();
    }
  }
  records_.push_back(std::make_shared<Combine>());
  next_ = records_.size();
  return records_.back().get();
}

const std::vector<CombinePtr>& CombineManager::GetCombines(
    FieldBoard& field, const std::vector<CombinePtr>*& allFoundCombines, ItemsTypes prioritise,
    bool invokeEvents) {
  prioritiseItem = prioritise;
  Scan(field);
  allFoundCombines = &match3Combines;
  Filter(dic, match3Combines, invokeEvents, result_);
  return result_;
}

const std::vector<CombinePtr>& CombineManager::GetCombines(FieldBoard& field, bool invokeEvents,
                                                           ItemsTypes prioritise) {
  const std::vector<CombinePtr>* dropped = nullptr;
  return GetCombines(field, dropped, prioritise, invokeEvents);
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
  if (ReadGrid(field)) {
    ScanGrid();
  } else {
    ScanPieces(field);
  }
}

bool CombineManager::ReadGrid(FieldBoard& field) {
  const std::size_t count = static_cast<std::size_t>(std::max(maxCols, 0)) *
                            static_cast<std::size_t>(std::max(maxRows, 0));
  cells_.resize(count);
  cellRecords_.resize(count);
  bool onTheirSquares = true;
  for (std::int32_t row = 0; row < maxRows; ++row) {
    for (std::int32_t col = 0; col < maxCols; ++col) {
      ScanCell& cell = cells_[static_cast<std::size_t>(col + maxCols * row)];
      cell = ScanCell{};
      Square* square = field.GetSquare(col, row, false);
      Item* piece = square != nullptr ? AsItem(square->item()) : nullptr;
      if (piece == nullptr) {
        continue;
      }
      cell.piece = piece;
      cell.color = piece->scanColor;
#ifndef NDEBUG
      CheckScanColor(*piece);
#endif
      cell.combinable = piece->Combinable;
      cell.endsStretch = piece->currentType == ItemsTypes::INGREDIENT ||
                         piece->currentType == ItemsTypes::MULTICOLOR;
      cell.moving = piece->falling || piece->destroying;
      // Most squares have no walls at all.
      const bool walled = !square->directionRestriction.empty();
      cell.leftOpen = !walled || !square->IsDirectionRestricted(engine::Vec2::Left());
      cell.topOpen = !walled || !square->IsDirectionRestricted(engine::Vec2::Up());
      // The grid then gives the neighbours and positions the pieces' own squares give.
      onTheirSquares =
          onTheirSquares && piece->square == square && square->col == col && square->row == row;
    }
  }
  return onTheirSquares;
}

bool CombineManager::Continues(std::size_t n, std::size_t neighbour, bool open) const {
  // CheckColor on the values read, for two pieces the scan visits.
  const ScanCell& cell = cells_[n];
  const ScanCell& next = cells_[neighbour];
  return open && cell.piece != nullptr && !cell.moving && next.piece != nullptr && !next.moving &&
         cell.combinable && next.combinable && cell.color == next.color && !next.endsStretch;
}

void CombineManager::ScanGrid() {
  const auto cols = static_cast<std::size_t>(maxCols);
  const auto at = [cols](std::int32_t col, std::int32_t row) {
    return static_cast<std::size_t>(col) + cols * static_cast<std::size_t>(row);
  };
  const auto scanned = [this](std::size_t n) {
    return cells_[n].piece != nullptr && !cells_[n].moving;
  };
  inRowRun_.assign(cells_.size(), 0);
  // A record is made only where someone reads it: for the runs, and for the column
  // stretch of every piece of a row run, whose record the filter looks up.
  const auto build = [this, &at](std::int32_t first, std::int32_t end, std::int32_t line) {
    const auto cell = [&](std::int32_t k) {
      return vChecking ? PieceCell{line, k} : PieceCell{k, line};
    };
    const PieceCell start = cell(first);
    Combine* record = MakeLoneRecord(cells_[at(start.col, start.row)], start);
    for (std::int32_t k = first + 1; k < end; ++k) {
      const PieceCell here = cell(k);
      const PieceCell before = cell(k - 1);
      const ScanCell& scannedCell = cells_[at(here.col, here.row)];
      AddScanned(*record, *scannedCell.piece, here, scannedCell.color, &before);
    }
    return record;
  };

  vChecking = false;
  for (std::int32_t row = 0; row < maxRows; ++row) {
    std::int32_t col = 0;
    while (col < maxCols) {
      if (!scanned(at(col, row))) {
        ++col;
        continue;
      }
      std::int32_t end = col + 1;
      while (end < maxCols &&
             Continues(at(end, row), at(end - 1, row), cells_[at(end, row)].leftOpen)) {
        ++end;
      }
      if (end - col >= 3) {
        build(col, end, row);
        for (std::int32_t k = col; k < end; ++k) {
          inRowRun_[at(k, row)] = 1;
        }
      }
      col = end;
    }
  }
  vChecking = true;
  for (std::int32_t col = 0; col < maxCols; ++col) {
    std::int32_t row = 0;
    while (row < maxRows) {
      const std::size_t n = at(col, row);
      if (!scanned(n)) {
        cellRecords_[n] = {};
        ++row;
        continue;
      }
      std::int32_t end = row + 1;
      while (end < maxRows &&
             Continues(at(col, end), at(col, end - 1), cells_[at(col, end)].topOpen)) {
        ++end;
      }
      bool read = end - row >= 3;
      for (std::int32_t k = row; k < end && !read; ++k) {
        read = inRowRun_[at(col, k)] != 0;
      }
      Combine* record = end - row >= 2 && read ? build(row, end, col) : nullptr;
      for (std::int32_t k = row; k < end; ++k) {
        cellRecords_[at(col, k)] = {record, end - row == 1};
      }
      row = end;
    }
  }
  for (std::size_t n = 0; n < cells_.size(); ++n) {
    if (cellRecords_[n].record != nullptr) {
      dic.Set(cells_[n].piece, cellRecords_[n].record);
    }
  }
  // Of the pieces alone in their column stretch, the filter asks only for those of a run.
  for (const CombinePtr& run : match3Combines) {
    for (const Item* piece : run->items) {
      const PieceCell cell = CellOf(*piece);
      const std::size_t n = at(cell.col, cell.row);
      if (cellRecords_[n].alone) {
        cellRecords_[n] = {MakeLoneRecord(cells_[n], cell), false};
        dic.Set(piece, cellRecords_[n].record);
      }
    }
  }
}

Combine* CombineManager::MakeLoneRecord(const ScanCell& cell, PieceCell at) {
  Combine* record = pool_.Take();
  AddScanned(*record, *cell.piece, at, cell.color, nullptr);
  return record;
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

void CombineManager::AddScanned(Combine& combine, Item& item, PieceCell at, std::int32_t pieceColor,
                                const PieceCell* lastAt) {
  combine.AddingItemAt(&item, at, pieceColor, lastAt);
  if (combine.hCount > 2 || combine.vCount > 2) {
    combine.color = pieceColor;
    LogCounts("adding combine to dictionary for Item ", item, combine);
    // The board scan builds one stretch at a time, so a record listed already is the
    // last one listed.
    if (match3Combines.empty() || match3Combines.back().get() != &combine) {
      match3Combines.push_back(combine.shared_from_this());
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
                                      std::vector<CombinePtr>& lCombines) {
  combine.SetAddingItem(&item);
  d.Set(&item, &combine);
  if (combine.hCount > 2 || combine.vCount > 2) {
    combine.color = item.color();
    LogCounts("adding combine to dictionary for Item ", item, combine);
    if (!Holds(lCombines, &combine)) {
      lCombines.push_back(combine.shared_from_this());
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
                                                      const std::vector<CombinePtr>& foundCombines,
                                                      bool invokeEvents) {
  std::vector<CombinePtr> result;
  Filter(d, foundCombines, invokeEvents, result);
  return result;
}

void CombineManager::Filter(CombineMap& d, const std::vector<CombinePtr>& foundCombines,
                            bool invokeEvents, std::vector<CombinePtr>& result) {
  result.clear();
  merged_.clear();
  prioritiseItem = ItemsTypes::NONE;
  if (foundCombines.size() >= 2) {
    JoinCrossingRuns(d, foundCombines, result);
  }
  for (const CombinePtr& record : foundCombines) {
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
    result.push_back(record);
  }
}

void CombineManager::JoinCrossingRuns(CombineMap& d, const std::vector<CombinePtr>& foundCombines,
                                      std::vector<CombinePtr>& result) {
  groups_.clear();
  groupParts_.clear();
  takenPieces_.clear();
  for (const CombinePtr& record : foundCombines) {
    Combine* c = record.get();
    for (Item* piece : c->items) {
      Combine* c2 = FindCombineInDic(piece, d);
      LogCounts("Finding in dictionary for Item ", *piece, *c2);
      if (c2 == c || IsMerged(c2) || IsMerged(c)) {
        continue;
      }
      if (!(c2->hCount > 2 || c2->vCount >= 3)) {
        continue;
      }
      merged_.push_back(c);
      if (IsGroup(c2)) {
        // The group is already in the result, where its remade record would replace it.
        GrowGroup(*c2, *c, d);
      } else {
        merged_.push_back(c2);
        Combine* group = StartGroup(*c, *c2, d);
        Announce(*c2);
        result.push_back(group->shared_from_this());
      }
      Announce(*c);
      break;
    }
  }
  WriteGroupPieces();
}

bool CombineManager::IsGroup(const Combine* combine) const {
  return std::find(groups_.begin(), groups_.end(), combine) != groups_.end();
}

void CombineManager::PointAt(CombineMap& d, const Item* piece, Combine* group) {
  Combine* before = d.Exchange(piece, group);
  if (before != group && before != nullptr && IsGroup(before)) {
    takenPieces_.push_back({before, piece});
  }
}

Combine* CombineManager::StartGroup(const Combine& run, const Combine& other, CombineMap& d) {
  Combine* group = pool_.Take();
  group->hCount = run.hCount + other.hCount - 1;
  group->vCount = run.vCount + other.vCount - 1;
  groups_.push_back(group);
  groupParts_.push_back({group, &other});
  groupParts_.push_back({group, &run});
  // Later runs that touch any of these pieces join the group.
  for (const Item* piece : run.items) {
    PointAt(d, piece, group);
  }
  for (const Item* piece : other.items) {
    PointAt(d, piece, group);
  }
  return group;
}

void CombineManager::GrowGroup(Combine& group, const Combine& run, CombineMap& d) {
  group.hCount += run.hCount - 1;
  group.vCount += run.vCount - 1;
  groupParts_.push_back({&group, &run});
  for (const Item* piece : run.items) {
    PointAt(d, piece, &group);
  }
  // Every piece of a grown group points at it again, also those a later group took over
  // meanwhile. The list may grow while it is walked; entries added now belong to others.
  for (std::size_t i = 0; i < takenPieces_.size(); ++i) {
    if (takenPieces_[i].group == &group) {
      PointAt(d, takenPieces_[i].piece, &group);
    }
  }
}

void CombineManager::WriteGroupPieces() {
  // A group lists its newest run whole, then each older run, newest first, without the
  // pieces listed already; the first run it was started with comes last.
  for (Combine* group : groups_) {
    group->items.clear();
    seen_.Clear();
    bool newest = true;
    for (auto part = groupParts_.rbegin(); part != groupParts_.rend(); ++part) {
      if (part->group != group) {
        continue;
      }
      for (Item* piece : part->run->items) {
        if (newest) {
          seen_.Set(piece, group);
          group->items.push_back(piece);
        } else if (seen_.Exchange(piece, group) != group) {
          group->items.push_back(piece);
        }
      }
      newest = false;
    }
  }
}

bool CombineManager::TrimToRuns(Combine& c, bool invokeEvents) {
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
  return std::find(merged_.begin(), merged_.end(), combine) != merged_.end();
}

void CombineManager::Announce(const Combine& combine) {
  ItemEvents::RaiseCombineFound(combine);
}

void CombineManager::LogCounts(const char* what, const Item& item, const Combine& combine) {
  if (!CustomLog::isLogginEnabled.load(std::memory_order_relaxed)) {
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
  return manager.CheckCombines(map, {record}, true);
}

}  // namespace duomatch
