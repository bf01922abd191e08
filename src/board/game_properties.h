#pragma once
// The table's properties for one match, plus the class-wide values the host sets.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/shared_value.h"

namespace duomatch {

class GameProperties {
 public:
  static constexpr std::int32_t MAX_NO_OF_PLAYERS = 4;
  static constexpr std::int32_t MAX_SKIPS = 3;

  // Class-wide values. `SLOW_TABLE_TIMER` and `skew` are written on the host's thread
  // and read on the main thread, hence atomic.
  static inline std::map<std::int32_t, std::int32_t> skipsOfPlayers;
  static inline std::array<std::int32_t, MAX_NO_OF_PLAYERS> scoreForPlayers{};
  static inline std::string levelJson;
  static inline std::atomic<std::int32_t> SLOW_TABLE_TIMER{0};
  static inline std::atomic<std::int32_t> skew{0};
  static inline std::int32_t currTurnIndex = 0;

  // Puts the class-wide values back to their start-of-program state (tests, a new scene).
  static void ResetStatics();

  std::string tableId;
  std::int32_t maxSeat = 0;
  std::int32_t totalMovesCount = 0;
  std::int32_t normalCandyScore = 1;
  std::int32_t specialCandyScore = 1;
  std::int32_t specialCandyColor = 7;
  std::array<bool, MAX_NO_OF_PLAYERS> activePlayerBoolean{};
  std::array<std::optional<std::string>, MAX_NO_OF_PLAYERS> playerNames{};
  bool hasUserRejoined = false;
  std::int32_t selfSeatIndex = 0;
  bool GTI_FAILED = true;
  std::optional<std::vector<char>> boardStateAfterMove;
  std::optional<std::string> oldBoardStateBeforeSync;

  // Written by the host's parameter call on its thread, read on the main thread.
  std::string myUid() const;
  void SetMyUid(std::string uid);

  bool isMyTurn() const { return selfSeatIndex == currTurnIndex; }

 private:
  engine::SharedValue<std::string> myUid_{std::make_shared<const std::string>()};
};

}  // namespace duomatch
