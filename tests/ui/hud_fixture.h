#pragma once
// The match scene with its presentation built, on a virtual clock with a recording host
// and a manual image fetcher: the fixture of the presentation tests.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image_fetch.h"
#include "scene/hud_objects.h"
#include "support/level_text.h"
#include "support/match_fixture.h"

namespace duomatch {
class CandyBoard;
class Player;
}  // namespace duomatch

namespace duomatch::testing {

// `rows` x `cols` colours without a run of three.
std::vector<std::string> QuietBoard(int rows, int cols);
inline std::vector<std::string> QuietBoard(int side) {
  return QuietBoard(side, side);
}

// Table info seating "me" at 0 and "them" at 1, with a quiet board of `side` squares.
nlohmann::json TableInfo(int side = 9, std::int32_t totalMoves = 10);
// The same with the board given by its rows of colour digits.
nlohmann::json TableInfo(const std::vector<std::string>& board, std::int32_t totalMoves = 10);

// Takes the controller's registration away for the scope, so that what the HUD shows can
// only come from what the match announced or passed down.
class UnregisteredController {
 public:
  explicit UnregisteredController(CandyBoard& controller);
  ~UnregisteredController();
  UnregisteredController(const UnregisteredController&) = delete;
  UnregisteredController& operator=(const UnregisteredController&) = delete;

 private:
  CandyBoard& controller_;
};

class HudTest : public MatchFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the scene at the given screen size, with or without a host.
  void Rebuild(int width, int height, bool withHost = true);

  CandyBoard& controller() const;
  Player& player(std::int32_t seat) const;
  // Delivers table info and runs frames until its board is built and shown (false when
  // that does not happen within 10 s).
  bool StartTable(const nlohmann::json& table = TableInfo());
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

  engine::ManualImageFetcher fetcher_;
  HudObjects hud_;
};

}  // namespace duomatch::testing
