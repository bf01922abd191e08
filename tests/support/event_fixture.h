#pragma once
// The match scene with helpers to write server events, deliver them through the host
// and read back what the module reported: the fixture of the event-task tests, and the
// base of the swap fixture.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/level_text.h"
#include "support/match_fixture.h"

namespace duomatch {
class CandyBoard;
class FieldBoard;
class GameEventHandler;
class Item;
class Player;
}  // namespace duomatch

namespace duomatch::testing {

// A board without a run of three, so the start-up clean-up leaves it as it is.
inline const std::vector<std::string> kQuietBoard = {"0123", "1230", "2301", "3012"};

struct Seat {
  std::int32_t si = 0;
  std::string uid{};
  std::int32_t score = 0;
  std::int32_t tc = 0;
  std::int32_t TCount = 0;
};

// Table info with the two usual seats ("me" at 0, "them" at 1) and the quiet board.
nlohmann::json TableInfo();
// The event's `data` members, as PlayerData elements.
nlohmann::json ServerScores(const std::vector<Seat>& seats);

// One "logAnalyticsEventToClevertap" call: its name and the payload's four texts.
struct Report {
  std::string name;
  std::string tableId;
  std::string clientState;
  std::string serverState;
  std::string metaData;
};

class EventTaskTest : public MatchFixture {
 protected:
  void SetUp() override;

  GameEventHandler& handler() const;
  CandyBoard& controller() const;
  // The board, or nullptr.
  FieldBoard* board() const;
  Player* player(std::int32_t seat) const;

  // Hands the event to the module as the host would, then runs frames until no queued
  // event waits or runs (at most `maxFrames`). False when the queue did not come to rest.
  bool Deliver(std::int32_t code, const nlohmann::json& event, int maxFrames = 600);
  bool Deliver(std::int32_t code, const std::string& text, int maxFrames = 600);
  bool QueueIdle() const;
  // The first table info: builds the board and seats the two players.
  void StartTable(nlohmann::json table = TableInfo());

  std::vector<Report> Reports(const std::string& name) const;
  std::vector<std::string> NonFatals() const;
  // The piece on square (col, row) of the board.
  Item& PieceAt(int col, int row) const;
  // Colours of the board by row, '.' for no piece; rows separated by '/'.
  std::string Colours() const;
  // The seconds the turn clock was last set to.
  float ClockSeconds() const;
  // Debug lines containing `needle`.
  int DebugLines(const std::string& needle);
};

}  // namespace duomatch::testing
