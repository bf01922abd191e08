#pragma once
// One seat's player. Panels bind to a Player for the whole match, so a seat's Player
// keeps its identity; the setters raise their lists only on a real change.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/event.h"

namespace duomatch {

class Player {
 public:
  std::int32_t seatIndex = 0;
  std::string uid;
  std::int32_t SLOW_TABLE_TIMER = 0;
  bool isActive = false;
  std::string profileUrl;
  std::int32_t localScore = 0;

  engine::Event<Player, Player&> OnPlayerNameUpdated;
  engine::Event<Player, Player&> OnScoreUpdated;
  engine::Event<Player, Player&> OnSkipsUpdated;
  engine::Event<Player, Player&> OnPlayerMoveCountUpdated;

  const std::optional<std::string>& name() const { return Name; }
  void SetName(const std::string& value);
  std::int32_t score() const { return Score; }
  void SetScore(std::int32_t value);
  std::int32_t skips() const { return Skips; }
  void SetSkips(std::int32_t value);
  std::int32_t moveCount() const { return MoveCount; }
  void SetMoveCount(std::int32_t value);
  // Raises OnPlayerMoveCountUpdated with the count as it is, so that its panels show it
  // again after a table record that may have left it unchanged.
  void AnnounceMoveCount() { OnPlayerMoveCountUpdated.Raise(*this); }
  // The match's move limit less the moves this seat made; below zero once a move ended at
  // the limit. Empty without a match.
  std::optional<std::int32_t> movesLeft() const;

  // The seat is the local player's (the match controller's selfSeatIndex).
  bool IsMyPlayer() const;

 private:
  std::optional<std::string> Name;
  std::int32_t Score = 0;
  std::int32_t Skips = 0;
  std::int32_t MoveCount = 0;
};

}  // namespace duomatch
