#pragma once
// A whole match scene with the scoring added: a screen-space canvas holding the
// ScoreManager and the two score holders, and a player bound
// to each panel (local seat 0, opponent seat 1). Pieces and bursts come from the scene's
// pool.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/sound.h"
#include "items/combine.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "match/player.h"
#include "scoring/score_manager.h"
#include "scoring/score_view.h"
#include "support/match_fixture.h"

namespace duomatch::testing {

class ScoringFixture : public MatchFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A piece from the pool of the given colour, at a board position.
  Item& Piece(std::int32_t color, engine::Vec3 at = {});
  std::vector<Item*> Pieces(std::initializer_list<std::int32_t> colors);
  // A match of the pieces with the given run lengths.
  static Combine Match(const std::vector<Item*>& items, std::int32_t hCount = 3,
                       std::int32_t vCount = 1);
  // Makes seat 0 (local) or seat 1 the seat whose turn runs.
  void SetTurn(std::int32_t seat);
  void RunSeconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

  Player& me() { return *me_; }
  Player& opponent() { return *opponent_; }

  engine::RecordingSoundPlayer sound_;
  ScoreManager* scoring_ = nullptr;
  ScoreView* myHolder_ = nullptr;
  ScoreView* opponentHolder_ = nullptr;
  ScoreView* bolt_ = nullptr;
  ObjectPooler* pool_ = nullptr;

 private:
  ScoreView& Holder(const char* name, engine::GameObject& parent, engine::Vec2 at);
  Player* me_ = nullptr;
  Player* opponent_ = nullptr;
};

}  // namespace duomatch::testing
