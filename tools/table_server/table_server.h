#pragma once
// The reference table server: holds one two-seat table, runs its match on its own model
// of the board and produces the events a real server sends to each seat.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "table_server/colour_grid.h"
#include "table_server/move_resolution.h"
#include "table_server/refusal.h"

namespace duomatch::server {

inline constexpr int kSeatCount = 2;

struct TableConfig {
  std::string tableId = "table-1";
  std::string uids[kSeatCount] = {"player-1", "player-2"};
  std::string names[kSeatCount] = {"Asha", "Ravi"};
  double entryFee = 100;
  double prizePool = 180;
  double firstPrize = 150;
  double secondPrize = 30;
  int movesPerSeat = 10;  // tmvc
  int turnSeconds = 15;   // stt
  ScoreRules rules;
  int rows = 9;
  int cols = 9;
  // The level to deal; without one, a plain grid of rows x cols from the seed.
  std::optional<ColourGrid> level;
  std::uint64_t seed = 1;
};

// One event for one seat, or for every seat when `seat` is kEverySeat.
struct Outgoing {
  static constexpr int kEverySeat = -1;
  int seat = kEverySeat;
  int code = 0;
  nlohmann::ordered_json payload;
};

struct SeatRecord {
  int score = 0;
  int moves = 0;   // tc
  int missed = 0;  // TCount
  int TurnsUsed() const { return moves + missed; }
};

class TableServer {
 public:
  explicit TableServer(TableConfig config);

  // Boot value, table info and the first turn start.
  std::vector<Outgoing> Start(std::int64_t nowMs);
  // A seat reported the swap of two squares: the move result and what follows, or the
  // refusal (no turn running, another seat's turn, squares that are not neighbours); a
  // refused move leaves the table as it was.
  Answer<std::vector<Outgoing>> OnMove(int seat, int dragSq, int swappedSq, std::int64_t nowMs);
  // The running turn's seat did not move in time; refused when no turn is running.
  Answer<std::vector<Outgoing>> OnTimeout(std::int64_t nowMs);
  // A seat comes back to the running table (after a reconnect or an app restart): table
  // info with `rjt` set, the table's board and the seconds left in the running turn.
  Outgoing Rejoin(int seat, std::int64_t nowMs) const;
  // A seat leaves: the other seat is told, and the match ends with the scores as they are.
  // Refused for a seat that is not at the table or a match that is not running.
  Answer<std::vector<Outgoing>> OnLeave(int seat);

  const TableConfig& config() const { return config_; }
  const ColourGrid& board() const { return board_; }
  const SeatRecord& seat(int index) const { return seats_[index]; }
  int turnSeat() const { return turnSeat_; }
  int turnNumber() const { return turnNumber_; }
  std::int64_t turnDeadlineMs() const { return turnStartMs_ + config_.turnSeconds * 1000LL; }
  bool over() const { return over_; }
  // The seat with more points, or nothing on a draw.
  std::optional<int> winner() const;
  const MoveOutcome& lastOutcome() const { return lastOutcome_; }
  std::string levelJson() const { return levelJson_; }

 private:
  nlohmann::ordered_json TableInfo(std::int64_t nowMs) const;
  nlohmann::ordered_json PlayerData() const;
  // Why two squares cannot be swapped: off the grid, parted by a border, or apart.
  std::string WhyNotNeighbours(int a, int b) const;
  // Hands the turn on, or ends the match when both seats have used their moves.
  void NextTurn(int endedSeat, std::int64_t nowMs, std::vector<Outgoing>& out);
  void Declare(std::vector<Outgoing>& out);

  TableConfig config_;
  ColourGrid board_;
  std::string levelJson_;
  ColourSource colours_;
  SeatRecord seats_[kSeatCount];
  int turnSeat_ = 0;
  int turnNumber_ = 0;
  std::int64_t turnStartMs_ = 0;
  bool started_ = false;
  bool over_ = false;
  MoveOutcome lastOutcome_;
};

}  // namespace duomatch::server
