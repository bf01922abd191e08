/*
 * Puts a complete scoring scene on top of the match scene: a canvas with labels for both seats, a
 * bolt label and a ScoreManager wired to them. SetUp runs the base set-up first, since the scene,
 * pool and board it works with come from there, and ends with one frame so that tests begin after
 * Start. Tests then take pieces from the pool with Piece or Pieces, wrap them with Match and pass
 * the result to the scoring.
 */
#include "scoring_fixture.h"

#include <stdexcept>

#include "board/game_properties.h"
#include "engine/canvas.h"
#include "engine/ui.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "scoring/trail_effect.h"
#include "ui/player_view.h"

namespace duomatch::testing {

void ScoringFixture::SetUp() {
  MatchFixture::SetUp();
  engine::SetSoundPlayer(&sound_);
  pool_ = objects_.pool;
  // A fatal failure here ends SetUp early and GoogleTest skips the test body, so no test runs with
  // scoring_ still null.
  ASSERT_NE(pool_, nullptr);

  engine::GameObject& canvasObject = scene_->CreateObject("ScoreCanvas");
  canvasObject.AddComponent<engine::RectTransform>();
  engine::Canvas& canvas = canvasObject.AddComponent<engine::Canvas>();
  myHolder_ = &Holder("MyScore", canvasObject, {-300, 800});
  opponentHolder_ = &Holder("OpponentScore", canvasObject, {300, 800});
  bolt_ = &Holder("Bolt", canvasObject, {0, 800});

  // Inactive until wired, so that Awake and Start see the scene references.
  engine::GameObject& scoringObject = scene_->CreateObject("ScoreManager", &canvasObject);
  scoringObject.SetActive(false);
  scoringObject.AddComponent<engine::RectTransform>();
  scoring_ = &scoringObject.AddComponent<ScoreManager>();
  scoring_->score = ScoreLabelTemplate();
  scoring_->trail = TrailTemplate(10);
  scoring_->TrailHolder = &scene_->CreateObject("Trails");
  scoring_->sequence5Particle = &scene_->CreateObject("Sequence5");
  scoring_->canvas = &canvas;
  scoring_->myScoreholder = myHolder_;
  scoring_->opponentScoreholder = opponentHolder_;
  scoring_->bolt = bolt_;
  scoringObject.SetActive(true);

  CandyBoard& board = *objects_.candyBoard;
  board.Game.selfSeatIndex = 0;
  me_ = &board.players[0];
  me_->seatIndex = 0;
  opponent_ = &board.players[1];
  opponent_->seatIndex = 1;
  objects_.myPlayer->SetPlayer(*me_);
  objects_.opponent->SetPlayer(*opponent_);
  // The turn index is static and outlives a test, so it is put back to seat 0 for each one.
  SetTurn(0);
  Frames(1);  // Start runs: the labels are made
}

void ScoringFixture::TearDown() {
  MatchFixture::TearDown();
  // sound_ dies with the fixture, so the engine must let go of it. Doing this last keeps the
  // recorder reachable while the base class tears down.
  engine::SetSoundPlayer(nullptr);
}

ScoreView& ScoringFixture::Holder(const char* name, engine::GameObject& parent, engine::Vec2 at) {
  engine::GameObject& object = ScoreLabelTemplate().build(*scene_);
  object.SetName(name);
  object.SetParent(&parent, false);
  object.GetComponent<engine::RectTransform>()->SetAnchoredPosition(at);
  ScoreView& view = *object.GetComponent<ScoreView>();
  view.bg->gameObject().SetActive(true);
  return view;
}

Item& ScoringFixture::Piece(std::int32_t color, engine::Vec3 at) {
  engine::GameObject* object = pool_->GetPooledObject("Item", nullptr, true, false);
  // Throws because ASSERT macros need a function returning void; GoogleTest reports the exception
  // as a failure.
  if (object == nullptr)
    throw std::runtime_error("the pool has no piece");
  Item& piece = *object->GetComponent<Item>();
  piece.SetColor(color);
  piece.transform().SetPosition(at);
  return piece;
}

std::vector<Item*> ScoringFixture::Pieces(std::initializer_list<std::int32_t> colors) {
  std::vector<Item*> pieces;
  float x = -1;
  // Pieces stand half a unit apart from x = -1, so three colours land at -1, -0.5 and 0.
  for (const std::int32_t color : colors) {
    pieces.push_back(&Piece(color, {x, 0, 0}));
    x += 0.5f;
  }
  return pieces;
}

Combine ScoringFixture::Match(const std::vector<Item*>& items, std::int32_t hCount,
                              std::int32_t vCount) {
  Combine match;
  match.items = items;
  match.hCount = hCount;
  match.vCount = vCount;
  return match;
}

void ScoringFixture::SetTurn(std::int32_t seat) {
  GameProperties::currTurnIndex = seat;
}

}  // namespace duomatch::testing
