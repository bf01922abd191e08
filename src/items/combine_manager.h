#pragma once
// The match finder: the board scan that finds every run of three or more, the filter
// that joins crossing runs and trims groups to straight runs, and what the scoring hears
// of them (ItemEvents::OnCombineFound; stage 1 of the filter announces whatever the
// caller asked). Both devices and the server must get the same records in the same
// order from the same board, so nothing here depends on addresses or hash order.
// Main thread only; scans must not overlap (a listener must not start another one).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "items/combine.h"
#include "items/combine_map.h"

namespace duomatch {

class FieldBoard;
class Item;
class Square;

class CombineManager {
 public:
  CombineManager();
  ~CombineManager();
  CombineManager(const CombineManager&) = delete;
  CombineManager& operator=(const CombineManager&) = delete;

  // Records of the last scan that reached three pieces, in the order they did. The
  // finder's own: they change with the next scan (copy what you keep).
  std::vector<Combine*> match3Combines;
  // Cleared with every scan; not otherwise used.
  std::vector<CombinePtr> tempCombinesPredict;
  // The piece map of the piece-by-piece scan (CheckMatches) and of CheckCombines with
  // it. A board scan over a grid whose pieces all stand on their squares keeps its piece
  // map by square instead and leaves this empty; RecordOf reads either.
  CombineMap dic;
  // Not used.
  CombineMap dicPredict;
  // Stored by every scan and reset by the filter; not otherwise read.
  ItemsTypes prioritiseItem = ItemsTypes::NONE;
  std::int32_t maxCols = 0;
  std::int32_t maxRows = 0;
  // False during the row pass of a scan, true during the column pass.
  bool vChecking = false;

  // One board scan and the filter. `allFoundCombines` is set to match3Combines itself.
  // Transient result: the list changes with the next scan (copy it to keep it).
  const std::vector<CombinePtr>& GetCombines(FieldBoard& field,
                                             const std::vector<Combine*>*& allFoundCombines,
                                             ItemsTypes prioritiseItem, bool invokeEvents);
  // The same scan without the out list.
  const std::vector<CombinePtr>& GetCombines(FieldBoard& field, bool invokeEvents,
                                             ItemsTypes prioritiseItem);

  // The record the last scan's filter left `piece` mapped to, nullptr for none: the
  // pieces of a run, and those in the column stretch of a piece of a row run, have one
  // (the scan makes no record for other stretches). Transient: valid until the next
  // scan, and only while the pieces stay on the squares they were scanned on.
  Combine* RecordOf(const Item& piece) const;

  // The filter over `foundCombines` with the piece map `d` (updated where runs merge).
  // The records `d` points to must be live: made since the finder's last scan, or the
  // caller's own. A new list owned by the caller. Every record of `foundCombines` must be
  // owned by a CombinePtr (the finder's records and ConvertToCombine's are).
  std::vector<CombinePtr> CheckCombines(CombineMap& d, std::span<Combine* const> foundCombines,
                                        bool invokeEvents);
  std::vector<CombinePtr> CheckCombines(CombineMap& d, const std::vector<CombinePtr>& foundCombines,
                                        bool invokeEvents);

  // Adds one piece to the current record during a scan; `color` is not used.
  void CheckMatches(Item& item, std::int32_t color, Combine*& combine);
  // The record a scanned piece joins: its left neighbour's in the row pass, its top
  // neighbour's in the column pass, else a new one.
  Combine* FindCombine(Item& item);
  // The record stored for `item` in `d`, or a new record (never nullptr). Records made
  // here live until the next scan unless someone keeps a CombinePtr to them.
  Combine* FindCombineInDic(const Item* item, CombineMap& d);
  // Both pieces take part in matches with the same colour, and the neighbour is neither
  // an ingredient nor a colour bomb (the kind of `item` itself is not looked at).
  static bool CheckColor(const Item* item, const Item* nextItem);
  void AddItemToCombine(Combine& combine, Item& item, CombineMap& d,
                        std::vector<Combine*>& lCombines);
  // A new record holding both; its extents add up with the shared piece counted once.
  Combine* MergeCombines(const Combine& comb1, const Combine& comb2);
  // The square exists and holds a piece.
  static bool IsSquareNotNull(const Square* square);
  static bool IsCombineMatchThree(const Combine& combine);
  // Special kinds are never created in this game: always an empty list.
  std::vector<CombinePtr> FindBonusCombines(FieldBoard& field, ItemsTypes itemsTypes) const;

 private:
  // Hands out records for a scan and takes them back at the next one, except those that
  // someone outside still holds.
  class RecordPool {
   public:
    void Rewind() { next_ = 0; }
    Combine* Take() { return TakeShared().get(); }
    // The pool's own pointer to the record taken; it stays valid until the next Take.
    const CombinePtr& TakeShared();

   private:
    std::vector<CombinePtr> records_;
    std::size_t next_ = 0;
  };

  // The filter's piece map `d` below is the caller's map, or nullptr for the index by
  // square of the board scan just made.
  void Scan(FieldBoard& field);
  // Reads every square once into the flat per-square arrays and the masks of which
  // neighbours continue each other's stretches; false when some piece's own square is
  // not the square that holds it, or a square is not where the grid keeps it (which
  // only the piece-by-piece scan follows), or a side is longer than a mask.
  bool ReadGrid(FieldBoard& field);
  // Debug builds: stops the program when the colour a scan reads is not the piece's.
  static void CheckScanColor(const Item& piece);
  // The two passes on the values read, a whole stretch at a time. A record is made for
  // a stretch of three or more, and in the column pass for a stretch holding a piece of
  // a row run, which the filter looks up. A square of a column run maps to that run
  // (through cellRuns_), any other square that has one to its column-pass record (in
  // the index by square).
  void ScanGrid();
  // The record of the straight stretch of `length` cells from `first` (a cell number),
  // filled as adding its pieces one by one would fill it.
  Combine* BuildStretch(std::size_t first, std::int32_t length, bool vertical);
  std::size_t CellNumber(const Item& piece) const;
  // The index by square: the record a cell's piece maps to, valid for this scan's stamp.
  Combine* CellRecord(std::size_t n) const;
  void SetCellRecord(std::size_t n, Combine* record);
  // A piece of a record with its square number, which only the index by square reads.
  struct PieceAt {
    const Item* piece = nullptr;
    std::size_t cell = 0;
  };
  // The k-th piece of `record`; its square number comes from where the scan laid the
  // record, so the pieces themselves are not read.
  PieceAt PieceOf(const CombineMap* d, const Combine& record, std::size_t k) const;
  Combine* FindIn(CombineMap& d, const Item* piece);
  // What the k-th piece of `run` maps to while runs join: the record, its place in
  // groups_ when it is a group (else -1), and for a column run of the scan by square its
  // place in the run list (else -1).
  struct Mapped {
    Combine* record = nullptr;
    std::int32_t group = -1;
    std::int32_t run = -1;
  };
  Mapped MappedAt(CombineMap* d, const Combine& run, std::size_t k);
  // The same by square; also the index by square's answer once the filter is done.
  Mapped MappedAtCell(std::size_t n) const;
  // Debug builds: the same scan piece by piece on a second finder, silent, must give the
  // same records, announcements and piece map as the scan by square just made.
  void ScanPiecesForCheck(FieldBoard& field, bool invokeEvents);
  void CheckAgainst(const CombineManager& byPiece) const;
  // The two passes through CheckMatches, piece by piece.
  void ScanPieces(FieldBoard& field);
  void Filter(CombineMap* d, std::span<Combine* const> foundCombines, bool invokeEvents,
              std::vector<CombinePtr>& result);
  void JoinCrossingRuns(CombineMap* d, std::span<Combine* const> foundCombines,
                        std::vector<CombinePtr>& result);
  // Stage 2 for one record; false when the filter must stop.
  bool TrimToRuns(Combine& c, bool invokeEvents);
  // The runs of each row group (isVertical false) or column group of `c`, largest group
  // first, appended to `runs`; each group's runs are announced when `invokeEvents`.
  // With `wholeCountAsH`, a row group's record takes the size of `c` as its hCount.
  void CollectRuns(const Combine& c, bool isVertical, bool wholeCountAsH, bool invokeEvents,
                   std::vector<Item*>& runs);
  // Crossing runs join into one group record each, grown in place; its pieces are
  // written when the join ends, in the order a record remade at every join would have
  // (the joining run first, then the group's pieces it does not hold). Every piece of a
  // group's runs maps to the group in `d` once the group grows. The scan by square
  // points no piece: a piece maps to the group of its row run or of its column run,
  // whichever grew last (MappedAtCell), which is where pointing would have left it.
  // `runIndex` and `otherIndex` are the runs' places in the run list.
  Combine* StartGroup(const Combine& run, std::size_t runIndex, const Combine& other,
                      std::int32_t otherIndex, CombineMap* d);
  void GrowGroup(std::int32_t g, const Combine& run, std::size_t runIndex, CombineMap* d);
  // Points `piece` at `group` in `d`, noting a piece that a group loses to another.
  void PointAt(CombineMap& d, const Item* piece, Combine* group);
  // PointAt for every piece of `run`.
  void PointRunAt(CombineMap& d, const Combine& run, Combine* group);
  void WriteGroupPieces(CombineMap* d);
  // The same for one group of the scan by square, marking pieces by square.
  void WriteGroupByCell(Combine& group);
  bool IsMerged(const Combine* combine) const;
  void Announce(const Combine& combine);
  // Count lines are written: the finder is not silent and the module log is on.
  bool LogsCounts() const;
  void LogCounts(const char* what, const Item& item, const Combine& combine);

  RecordPool pool_;
  // The last scan went by square (ReadGrid held); its piece map is the index by square.
  bool byCell_ = false;
  // Per square (col + maxCols * row), reused between scans: the piece a scan visits
  // (nullptr for none or one on the move) and its colour.
  std::vector<Item*> cellPiece_;
  std::vector<std::int32_t> cellColor_;
  // Per row (column): bit k set when cell k continues the stretch of cell k - 1.
  std::vector<std::uint64_t> rowJoins_;
  std::vector<std::uint64_t> colJoins_;
  // Per column: bit r set when the cell in row r is in a row run.
  std::vector<std::uint64_t> rowRunRows_;
  // The index by square; an entry counts only when it carries the current stamp, so
  // nothing is cleared between scans.
  struct CellEntry {
    Combine* record = nullptr;
    std::uint32_t stamp = 0;
  };
  std::vector<CellEntry> cellRecords_;
  std::uint32_t scanStamp_ = 0;
  // Per column, the rows of the pieces written into the group being written.
  std::vector<std::uint64_t> writtenRows_;
  // What the finder announces is raised, and in debug builds also written down here
  // when set; a finder that checks another is silent (no notices, no log lines).
  struct Snapshot {
    std::vector<Item*> items;
    std::int32_t hCount = 0;
    std::int32_t vCount = 0;
    std::int32_t color = 0;
    Item* addingItem = nullptr;
    engine::Vec2 latestH;
    engine::Vec2 latestV;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  static Snapshot SnapshotOf(const Combine* combine);
  bool silent_ = false;
  std::vector<Snapshot>* heard_ = nullptr;
  std::vector<Snapshot> heardByCell_;
  std::unique_ptr<CombineManager> checker_;
  std::vector<CombinePtr> result_;
  // The number of the running filter pass; stage 1 marks the records it merges away
  // with it.
  std::uint64_t pass_ = 0;
  // Stage 1's groups, the runs each took in order, and the pieces groups lost to others.
  struct GroupPart {
    const Combine* group = nullptr;
    const Combine* run = nullptr;
  };
  struct TakenPiece {
    const Combine* group = nullptr;
    const Item* piece = nullptr;
  };
  std::vector<Combine*> groups_;
  std::vector<GroupPart> groupParts_;
  std::vector<TakenPiece> takenPieces_;
  // The scan by square's join: per square, the row run and the column run holding it
  // (places in the run list, -1 for none; valid for this scan's stamp); per run, the
  // group it joined (place in cellGroups_, -1 for none); per group, the number of its
  // last start or growth.
  struct CellRuns {
    std::int32_t row = -1;
    std::int32_t col = -1;
    std::uint32_t stamp = 0;
  };
  struct GroupGrowth {
    Combine* group = nullptr;
    std::uint64_t grown = 0;
  };
  std::vector<CellRuns> cellRuns_;
  std::vector<std::int32_t> runGroup_;
  std::vector<GroupGrowth> cellGroups_;
  std::uint64_t growths_ = 0;
  CombineMap seen_;
  // Scratch of stage 2, kept for its capacity.
  struct GroupKey {
    std::int32_t key = 0;
    std::int32_t size = 0;
  };
  std::vector<GroupKey> groupKeys_;
  std::vector<Item*> group_;
  std::vector<Item*> groupPieces_;
  std::vector<Item*> sorted_;
  std::vector<Item*> hRuns_;
  std::vector<Item*> vRuns_;
  std::string logLine_;
};

// The matches that contain `item`: its same-coloured flood-fill group, trimmed by the
// filter to its straight runs (announced). Empty, or one record with the runs as its
// pieces. Throws std::logic_error when the piece has no square.
std::vector<CombinePtr> GetMatchesAround(Item& item, CombineManager& manager);

}  // namespace duomatch
