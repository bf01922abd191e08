// The scoring component's registration, its subscriptions and the particle placement that
// follows the camera.

#include <gtest/gtest.h>

#include <vector>

#include "board/field_board.h"
#include "engine/scene.h"
#include "host/game_event_handler.h"
#include "host/records.h"
#include "match/candy_board.h"
#include "scoring_fixture.h"
#include "support/event_test_hook.h"

namespace duomatch {
namespace {

using testing::ScoringFixture;

class ScoringLifecycle : public ScoringFixture {};

TEST_F(ScoringLifecycle, ANewComponentTakesOverAndRemovesThePreviousOne) {
  ASSERT_EQ(ScoreManager::Singelton, scoring_);
  // The ref turns false once its object is destroyed, so it can still be asked after the frame
  // below, where a raw pointer would dangle.
  const engine::ObjectRef<engine::GameObject> previous = &scoring_->gameObject();
  ScoreManager& next = scene_->CreateObject("ScoreManager2").AddComponent<ScoreManager>();
  EXPECT_EQ(ScoreManager::Singelton, &next);
  Frames(1);
  EXPECT_FALSE(previous);
  // The removed one's end does not unregister its successor.
  EXPECT_EQ(ScoreManager::Singelton, &next);
}

TEST_F(ScoringLifecycle, ADisabledComponentHearsNothing) {
  scoring_->SetEnabled(false);
  const std::vector<Item*> pieces = Pieces({1, 1, 1});
  ItemEvents::RaiseCombineFound(Match(pieces));
  ItemEvents::RaiseItemsDestroyed(pieces);
  GTI gti;
  gti.data.nlsc = 7;
  engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, gti);
  EXPECT_EQ(scoring_->GetSequenceCount(), 0);
  EXPECT_EQ(scoring_->destroyCount, 0);
  EXPECT_EQ(scoring_->normalCandyScore, 1);

  // Raising the same gti again now changes the value from 1 to 7, which shows that the silence
  // above came from the disabled state and not from an event that carries nothing.
  scoring_->SetEnabled(true);
  engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, gti);
  EXPECT_EQ(scoring_->normalCandyScore, 7);
}

TEST_F(ScoringLifecycle, TableInfoSetsThePieceValues) {
  // Three different values, so a mix-up between the fields would show.
  GTI gti;
  gti.data.nlsc = 2;
  gti.data.spsc = 6;
  gti.data.scc = 3;
  engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, gti);
  EXPECT_EQ(scoring_->normalCandyScore, 2);
  EXPECT_EQ(scoring_->specialCandyScore, 6);
  EXPECT_EQ(scoring_->specialCandyColor, 3);
}

TEST_F(ScoringLifecycle, TheSequenceParticleFollowsTheBoardPivotInFront) {
  FieldBoard& field = scene_->CreateObject("Board").AddComponent<FieldBoard>();
  engine::GameObject& pivot = scene_->CreateObject("Pivot");
  pivot.transform().SetPosition({1.5f, -2, 4});
  field.pivot = &pivot;
  CandyBoard& board = *objects_.candyBoard;
  // The scene's own field is swapped out just for the call and put back before the check, so
  // nothing later in the test works on this bare FieldBoard, which never had CreateField called.
  FieldBoard* before = board.field;
  board.field = &field;
  scoring_->OnCameraPosChanged();
  board.field = before;
  // x and y come from the pivot, but its depth of 4 is dropped for a fixed z of 30.
  EXPECT_EQ(scoring_->sequence5Particle->transform().position(), (engine::Vec3{1.5f, -2, 30}));
}

}  // namespace
}  // namespace duomatch
