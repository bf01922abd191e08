#pragma once
// What scoring needs of the floors above it: the table's point values, the server's scores
// and the turn starts the host link announces, and the seat panels' players whose scores it
// keeps. The host floor implements it; the match scene registers it before scoring is made.
// Main thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/service.h"

namespace duomatch {

// The table's point values from the table info.
struct TablePoints {
  std::int32_t normalCandyScore = 0;   // nlsc
  std::int32_t specialCandyScore = 0;  // spsc
  std::int32_t specialCandyColor = 0;  // scc
};

// Scoring's answers to the host's notifications.
struct ScoringHandlers {
  std::function<void(const TablePoints&)> onGtiReceived;
  // A seat's score as the server gave it; `mine` for the local player.
  std::function<void(bool mine, std::int32_t score)> onScoreReceived;
  std::function<void()> onNewTurnBegin;
};

class ScoringLink {
 public:
  virtual ~ScoringLink() = default;
  // Subscribes the handlers, in the order of their fields; each returned action undoes one.
  virtual std::vector<std::function<void()>> Subscribe(ScoringHandlers handlers) = 0;
  // The running score of the player the local (mine) or the opponent's panel shows.
  virtual void SetPanelLocalScore(bool mine, std::int32_t score) = 0;
  // Shows `score` as the score of that panel's player.
  virtual void SetPanelScore(bool mine, std::int32_t score) = 0;

  static inline engine::Service<ScoringLink> Current{"scoring link"};
};

}  // namespace duomatch
