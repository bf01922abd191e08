/*
 * Checks how a piece is prepared when it becomes active, how its protection flag is cleared over
 * time, which steps its per-frame update runs, and when it receives a plus-five marker. Most tests
 * take a piece from the fixture's pool, set its fields by hand and advance the scene's clock, on
 * which the timed behaviour depends. Preparation resets many of those fields, so tests set them
 * after the piece is active unless the reset itself is being tested. Where the state of the game
 * matters, a FakeMatch is installed through Item::SetMatchView before the piece is created or
 * taken.
 */
#include "items/item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "items/color_component.h"
#include "items_fixture.h"

namespace duomatch {
namespace {

using testing::FakeMatch;
using testing::PoolScene;

class ItemTest : public PoolScene {};

TEST_F(ItemTest, FirstCreationFindsItsPartsAndNamesItself) {
  Item& piece = TakePiece();
  EXPECT_EQ(piece.instanceID, piece.instanceId());
  EXPECT_EQ(piece.gameObject().name(), "item NONE" + std::to_string(piece.instanceID));
  ASSERT_NE(piece.itemAnimTransform, nullptr);
  EXPECT_EQ(piece.itemAnimTransform->gameObject().name(), "Sprite");
  EXPECT_NE(piece.colorableComponent, nullptr);
  ASSERT_NE(piece.anim, nullptr);
  // The animator sits on the "Sprite" child and not on the piece's own object, so animation moves
  // the picture and leaves the piece's transform to the board.
  EXPECT_EQ(&piece.anim->gameObject(), &piece.itemAnimTransform->gameObject());
  EXPECT_TRUE(piece.Explodable());
  EXPECT_EQ(piece.GetTopItemInterface(), dynamic_cast<IItemInterface*>(&piece));
  // The picture, and the colour-0 overlay although it is hidden.
  EXPECT_EQ(piece.sprRenderer().size(), 2u);
}

// A board piece of another class than Item.
class OtherPiece : public BoardPiece {
 public:
  std::int32_t color() const override { return 0; }
  void SetColor(std::int32_t) override {}
  void GenColor() override {}
  void SetJustCreatedItem(bool value) override { justCreatedItem = value; }
  bool Explodable() const override { return false; }
  BoardPieceInterface* GetTopItemInterface() const override { return nullptr; }
  void InitItem() override {}
  void CheckPlusFive() override {}
  engine::SpriteRenderer* GetSpriteRenderer() override { return nullptr; }
  void ChangeSpecialHolderColor(engine::Color) override {}
};

TEST_F(ItemTest, AsItemFindsThePieceBehindTheBoardsView) {
  Item& piece = TakePiece();
  BoardPiece* view = &piece;
  EXPECT_EQ(AsItem(view), &piece);
  EXPECT_EQ(AsItem(static_cast<const BoardPiece*>(view)), &piece);
  EXPECT_EQ(AsItem(static_cast<BoardPiece*>(nullptr)), nullptr);
  // Null entries keep their place in the result, so indexes still line up with the input.
  EXPECT_EQ(AsItems({view, nullptr, view}), (std::vector<Item*>{&piece, nullptr, &piece}));
#ifndef NDEBUG
  // The check for a piece of a foreign class is expected only in builds without NDEBUG; callers
  // must not count on the exception elsewhere.
  OtherPiece& other = scene_.CreateObject("other").AddComponent<OtherPiece>();
  EXPECT_THROW(AsItem(&other), std::logic_error);
#endif
}

TEST_F(ItemTest, TakenAgainThePieceIsPreparedAfresh) {
  Item& piece = TakePiece();
  FieldBoard& board = scene_.CreateObject("board").AddComponent<FieldBoard>();
  Square& square = scene_.CreateObject("sq").AddComponent<Square>();
  // Every value from here on differs from what preparation should leave behind, so a reset that is
  // dropped shows up below.
  piece.destroying = piece.falling = piece.destroyNext = piece.tutorialItem = true;
  piece.dragThis = piece.globalExplEffect = true;
  piece.destroycoroutineStarted = true;
  piece.previousSquare = &square;
  piece.marmaladeTarget = &piece;
  piece.switchDirection = {1, 0, 0};
  piece.fallingID = 1;
  piece.canBePooled = false;
  piece.currentType = ItemsTypes::PACKAGE;
  piece.itemAnimTransform->localScale = {0.2f, 0.2f, 1};
  piece.itemAnimTransform->localEulerAngles = {0, 0, 45};
  for (auto* r : piece.sprRenderer())
    r->SetEnabled(false);
  piece.field = &board;
  piece.anim->SetTrigger("disappear");

  // Going inactive and active again is enough to prepare the piece; the pool is not involved.
  piece.gameObject().SetActive(false);
  piece.gameObject().SetActive(true);

  EXPECT_FALSE(piece.destroying || piece.falling || piece.destroyNext || piece.tutorialItem);
  EXPECT_FALSE(piece.dragThis || piece.globalExplEffect || piece.destroycoroutineStarted);
  EXPECT_EQ(piece.previousSquare, nullptr);
  EXPECT_EQ(piece.marmaladeTarget, nullptr);
  EXPECT_EQ(piece.switchDirection, engine::Vec3::Zero());
  EXPECT_EQ(piece.fallingID, 0);
  EXPECT_TRUE(piece.canBePooled);
  // debugType is brought in line with currentType, which itself survives, and the idle animation
  // is chosen from the same kind.
  EXPECT_EQ(piece.debugType, ItemsTypes::PACKAGE);
  EXPECT_EQ(piece.itemAnimTransform->localScale, engine::Vec3::One());
  EXPECT_EQ(piece.itemAnimTransform->localEulerAngles, engine::Vec3::Zero());
  for (auto* r : piece.sprRenderer())
    EXPECT_TRUE(r->enabled());
  EXPECT_FALSE(piece.anim->IsTriggerSet("disappear"));
  EXPECT_TRUE(piece.anim->GetBool("package_idle"));
  EXPECT_TRUE(piece.anim->enabled());
  // Not the preparation's business: the board sets these when it places the piece.
  EXPECT_EQ(piece.field, &board);
}

TEST_F(ItemTest, PutAwayMidAnimationIsPreparedAgainAfterATenth) {
  Item& piece = TakePiece();
  engine::Transform* sprite = piece.transform().Find("Sprite");
  ASSERT_NE(sprite, nullptr);
  // Leaves the sprite off its resting place, as an animation cut short would.
  sprite->localPosition = {0.3f, 0.1f, 0};
  pool_->PutBack(piece.gameObject());
  ASSERT_EQ(&TakePiece(), &piece);

  // The first preparation has already put the sprite back, but the animator stays off until the
  // delayed second one.
  EXPECT_FALSE(piece.anim->enabled());
  EXPECT_EQ(piece.anim->runtimeAnimatorController, "default");
  EXPECT_EQ(sprite->localPosition, engine::Vec3::Zero());
  // Used as a probe: preparation clears this flag, so it stays true until the second preparation
  // runs.
  piece.destroying = true;
  Run(0.05);
  EXPECT_FALSE(piece.anim->enabled());
  EXPECT_TRUE(piece.destroying);
  // 0.05 + 0.07 = 0.12 s in all, just past the tenth of a second.
  Run(0.07);
  EXPECT_TRUE(piece.anim->enabled());
  EXPECT_FALSE(piece.destroying);  // the second preparation ran
}

TEST_F(ItemTest, PieceWithoutAnimatorCannotBePrepared) {
  engine::GameObject& obj = scene_.CreateObject("bare");
  obj.SetActive(false);
  Item& piece = obj.AddComponent<ItemSimple>();
  obj.SetActive(true);  // the engine logs the failed enable
  // Enabling only logs the failure, while a direct call lets the exception reach the caller.
  EXPECT_THROW(piece.InitItem(), std::logic_error);
}

// Time from setting the protection flag until the tick clears it, with the flag set
// `offset` seconds after the piece was prepared (ticks at 0.3, 0.6, ...).
double ProtectedFor(PoolScene& fixture, Item& piece, double offset) {
  constexpr double dt = 0.01;
  fixture.Run(offset, dt);
  piece.dontDestroyForThisCombine = true;
  double held = 0;
  // The 2 s limit turns a flag that is never cleared into a failed comparison instead of an
  // endless loop.
  while (piece.dontDestroyForThisCombine && held < 2.0) {
    fixture.Run(dt, dt);
    held += dt;
  }
  return held;
}

// A tick that finds the flag set holds it for another 0.5 s and then clears it. Set at 0.31, it is
// first seen at 0.6 and cleared at 1.1, which is 0.79 s. Set at 0.29, it is seen at 0.3 and
// cleared at 0.8, which is 0.51 s.
struct ProtectionCase {
  const char* name;
  double offset;
  double expected;
};

class ProtectionTest : public PoolScene, public ::testing::WithParamInterface<ProtectionCase> {};

TEST_P(ProtectionTest, ClearedByTheTick) {
  Item& piece = TakePiece();
  // The tolerance is one and a half frames of 0.01 s, since clearing can only be noticed at a
  // frame's end.
  EXPECT_NEAR(ProtectedFor(*this, piece, GetParam().offset), GetParam().expected, 0.015);
}

INSTANTIATE_TEST_SUITE_P(ProtectionTick, ProtectionTest,
                         ::testing::Values(ProtectionCase{"JustAfterATick", 0.31, 0.79},
                                           ProtectionCase{"JustBeforeATick", 0.29, 0.51}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each piece looks at its protection on its own phase, counted from when it was
// prepared; the looks of pieces in another scene follow that scene's frames.
TEST_F(ItemTest, PiecesLookAtTheirProtectionOnTheirOwnPhases) {
  constexpr double dt = 0.01;
  // The three pieces are prepared at 0, 0.05 and 0.17 s of this scene's time, and the flags are
  // set at 0.31.
  Item& first = TakePiece();
  Run(0.05, dt);
  Item& second = TakePiece();
  Run(0.12, dt);
  Item& third = TakePiece();
  engine::Scene other;
  ObjectPooler& otherPool = BuildPool(other, settings_);
  Item& elsewhere = *otherPool.GetPooledObject("Item", nullptr, true, false)->GetComponent<Item>();
  Run(0.14, dt);  // 0.31 s after the first piece was prepared
  // 29 frames bring the other scene to 0.29 s, so its clock differs from the first scene's 0.31.
  for (int frame = 0; frame < 29; ++frame)
    other.Tick(dt);
  std::vector<Item*> pieces = {&first, &second, &third, &elsewhere};
  for (Item* piece : pieces)
    piece->dontDestroyForThisCombine = true;
  // Looks after the flags were set: at 0.6, 0.35 and 0.47, and at 0.3 of the other
  // scene's time, 0.29 then.
  std::vector<double> held(pieces.size(), -1);
  // Both scenes advance in step, so one frame count measures the time since the flags were set in
  // either. 100 frames make 1 s, beyond the longest expected hold of 0.79.
  for (int frame = 1; frame <= 100; ++frame) {
    scene_.Tick(dt);
    other.Tick(dt);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      // Only the first frame without the flag is recorded. A piece that never loses it keeps -1
      // and fails the comparison.
      if (held[i] < 0 && !pieces[i]->dontDestroyForThisCombine)
        held[i] = frame * dt;
    }
  }
  // Each value is the first look after the flags were set, plus the 0.5 s hold, minus the time of
  // setting. For the second piece that is 0.35 + 0.5 - 0.31 = 0.54.
  const std::vector<double> expected = {0.79, 0.54, 0.66, 0.51};
  for (std::size_t i = 0; i < pieces.size(); ++i)
    EXPECT_NEAR(held[i], expected[i], 0.015) << "piece " << i;
}

TEST_F(ItemTest, PieceProtectedWhenPreparedHoldsAtOnce) {
  Item& piece = TakePiece();
  pool_->PutBack(piece.gameObject());
  piece.dontDestroyForThisCombine = true;  // left set when it was put away
  // Time spent in the pool does not count towards the hold.
  Run(0.2);
  Item& again = TakePiece();
  ASSERT_EQ(&again, &piece);
  double held = 0;
  while (piece.dontDestroyForThisCombine && held < 2.0) {
    Run(0.01);
    held += 0.01;
  }
  // A piece that is already protected when prepared does not wait 0.3 s for its first look, so it
  // is held for 0.5 s and not 0.8.
  EXPECT_NEAR(held, 0.5, 0.015);
  // The tick goes on from the end of the hold: looks at +0.3, +0.6, ...
  EXPECT_NEAR(ProtectedFor(*this, piece, 0.31), 0.79, 0.015);
}

TEST_F(ItemTest, ProtectionTickStopsInThePool) {
  Item& piece = TakePiece();
  Run(0.1);
  pool_->PutBack(piece.gameObject());
  piece.dontDestroyForThisCombine = true;
  // A running tick would clear the flag after at most 0.3 + 0.5 = 0.8 s, so a full second is long
  // enough to expose one.
  Run(1.0);
  EXPECT_TRUE(piece.dontDestroyForThisCombine);
}

TEST_F(ItemTest, PreparedTwiceKeepsOneTick) {
  Item& piece = TakePiece();
  // Puts the two preparations out of phase. A leftover first tick would clear the flag after about
  // 0.64 s, well outside the tolerance around 0.79.
  Run(0.15);
  piece.InitItem();
  // The tick restarted at 0.15: set just after its first check at 0.45, the flag lasts
  // until 0.45 + 0.3 + 0.5. A second tick left running from 0 would clear it at 1.1.
  EXPECT_NEAR(ProtectedFor(*this, piece, 0.31), 0.79, 0.015);
}

// Records which steps of the per-frame update ran.
class RecordingItem : public ItemSimple {
 public:
  // The overrides only note their names and do not call the base steps, so one step cannot change
  // the conditions for the next.
  std::vector<std::string> steps;
  void ConvertToDebugType() override { steps.push_back("kind"); }
  void UpdateDrag() override { steps.push_back("drag"); }
  void CheckSquareBelow() override { steps.push_back("below"); }
};

// The conditions that decide which steps run. The kind step needs an edited kind and works outside
// a match too; dragging needs a match without a cascade; looking below needs a match in play on
// the piece's own board, and a piece that rests on a square.
struct StepCase {
  const char* name;
  bool withMatch;
  GameState status;
  bool cascade;
  bool sameBoard;
  bool falling;
  bool onSquare;
  bool dragged;
  bool kindEdited;
  ItemsTypes kind;
  std::vector<std::string> expected;
};

class FrameStepTest : public PoolScene, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FrameStepTest, RunsTheStepsThatApplyInOrder) {
  const StepCase& c = GetParam();
  FieldBoard& board = scene_.CreateObject("board").AddComponent<FieldBoard>();
  FieldBoard& other = scene_.CreateObject("other").AddComponent<FieldBoard>();
  Square& square = scene_.CreateObject("sq").AddComponent<Square>();
  FakeMatch match;
  match.status = c.status;
  match.cascade = c.cascade;
  match.board = &board;
  if (c.withMatch)
    Item::SetMatchView(&match);

  engine::GameObject& obj = scene_.CreateObject("piece");
  obj.SetActive(false);
  obj.AddComponent<engine::Animator>();
  auto& piece = obj.AddComponent<RecordingItem>();
  // Set before activation, so that preparation copies it to debugType and the two differ only
  // where a case edits the kind.
  piece.currentType = c.kind;
  obj.SetActive(true);
  piece.field = c.sameBoard ? &board : &other;
  // Set after activation, because preparation clears falling and dragThis.
  piece.falling = c.falling;
  piece.square = c.onSquare ? &square : nullptr;
  piece.dragThis = c.dragged;
  // Makes debugType differ from currentType, which is what calls for the kind step. An INGREDIENT
  // piece ignores the difference.
  if (c.kindEdited)
    piece.debugType = ItemsTypes::SPIRAL;

  scene_.Tick(0.01);
  EXPECT_EQ(piece.steps, c.expected);
  // The colour view is refreshed in every case, even those where no step runs.
  EXPECT_EQ(piece.COLORView, piece.color());
}

using S = std::vector<std::string>;
constexpr auto P = GameState::Playing;
constexpr auto N = ItemsTypes::NONE;
INSTANTIATE_TEST_SUITE_P(
    PerFrameStep, FrameStepTest,
    ::testing::Values(
        StepCase{"AllStepsInOrder", true, P, false, true, false, true, true, true, N,
                 S{"kind", "drag", "below"}},
        StepCase{"RestingOnly", true, P, false, true, false, true, false, false, N, S{"below"}},
        StepCase{"NoDragDuringCascade", true, P, true, true, false, true, true, false, N,
                 S{"below"}},
        StepCase{"FallingDoesNotCheckBelow", true, P, false, true, true, true, false, false, N,
                 S{}},
        StepCase{"WithoutSquare", true, P, false, true, false, false, false, false, N, S{}},
        StepCase{"RegenLevel", true, GameState::RegenLevel, false, true, false, true, false, false,
                 N, S{}},
        StepCase{"OtherBoard", true, P, false, false, false, true, false, false, N, S{}},
        StepCase{"IngredientKeepsItsKind", true, P, false, true, false, true, false, true,
                 ItemsTypes::INGREDIENT, S{"below"}},
        StepCase{"OutsideAMatchOnlyTheKindCheck", false, P, false, true, false, true, true, true, N,
                 S{"kind"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The plus-five marker: one draw per call in time-limit play, none in move-limited play.
struct PlusFiveCase {
  const char* name;
  LIMIT limit;
  GameState status;
  ItemsTypes kind;
  int range;  // 0: no draw
  // Separate from the range because a special piece still uses up a draw although it can never get
  // a marker.
  bool markerPossible;
};

class PlusFiveTest : public PoolScene, public ::testing::WithParamInterface<PlusFiveCase> {
 protected:
  PlusFiveTest() : PoolScene(Settings()) {}
  static SceneSettings Settings() {
    SceneSettings s = testing::SmallPoolSettings();
    // The test takes 40 pieces and returns none, so the pool holds that many.
    s.pieces = {40, true};
    s.plusFiveSpawnAmount = 3;
    return s;
  }
};

TEST_P(PlusFiveTest, DrawsAndPlacesMarkersUpToTheSpawnAmount) {
  const PlusFiveCase& c = GetParam();
  FakeMatch match;
  match.limit = c.limit;
  match.status = c.status;
  Item::SetMatchView(&match);
  Square& square = scene_.CreateObject("sq").AddComponent<Square>();

  constexpr std::uint64_t kSeed = 99;
  // The shared generator and the reference start from the same seed, and the reference repeats
  // only the expected draws. Taking a piece must therefore draw nothing, or the two sequences
  // drift apart.
  engine::Rng().Seed(kSeed);
  engine::Random reference(kSeed);
  int expectedMarkers = 0;
  for (int i = 0; i < 40; ++i) {
    Item& piece = TakePiece();
    piece.currentType = c.kind;
    piece.square = &square;
    piece.CheckPlusFive();
    // With range 0 the reference draws nothing either. Otherwise the number 1 wins, a chance of
    // one in 30 while playing and one in 5 while preparing.
    const bool drawn = c.range > 0 && reference.Range(0, c.range) == 1;
    // The limit of three is applied after the draw, so pieces beyond it still draw and keep the
    // sequence in step.
    const bool expectMarker = c.markerPossible && drawn && expectedMarkers < 3;
    expectedMarkers += expectMarker ? 1 : 0;
    ASSERT_EQ(static_cast<bool>(piece.plusTimeObj), expectMarker) << "piece " << i;
    if (expectMarker) {
      EXPECT_EQ(piece.plusTimeObj->parent(), &piece.gameObject());
      EXPECT_TRUE(piece.plusTimeObj->activeInHierarchy());
      auto* marker = piece.plusTimeObj->GetComponent<engine::SpriteRenderer>();
      ASSERT_NE(marker, nullptr);
      EXPECT_GT(marker->sortingOrder, piece.GetSpriteRenderer()->sortingOrder);
    }
  }
  // Both devices must draw the same numbers: nothing more was drawn than expected.
  EXPECT_EQ(engine::Rng().Next(), reference.Next());
  // Makes sure that this case really reaches the limit; with range 30, 40 pieces may well produce
  // fewer than three markers.
  if (c.markerPossible && c.range == 5) {
    EXPECT_EQ(expectedMarkers, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CheckPlusFive, PlusFiveTest,
    ::testing::Values(PlusFiveCase{"MovesNeverDraws", LIMIT::MOVES, P, N, 0, false},
                      PlusFiveCase{"TimeWhilePlaying", LIMIT::TIME, P, N, 30, true},
                      PlusFiveCase{"TimeWhilePreparing", LIMIT::TIME, GameState::PrepareGame, N, 5,
                                   true},
                      PlusFiveCase{"SpecialPieceDrawsButGetsNone", LIMIT::TIME,
                                   GameState::PrepareGame, ItemsTypes::PACKAGE, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemTest, OnlyMarkersOfPiecesOnTheBoardAndNotBeingDestroyedCount) {
  FakeMatch match;
  match.limit = LIMIT::TIME;
  match.status = GameState::PrepareGame;
  Item::SetMatchView(&match);
  Square& square = scene_.CreateObject("sq").AddComponent<Square>();
  Item& marked = TakePiece();
  // Given a square and a marker by hand, so that this piece counts as one marker on the board
  // without any draw.
  marked.square = &square;
  marked.plusTimeObj = &scene_.CreateObject("marker", &marked.gameObject());
  Item& piece = TakePiece();
  piece.square = &square;
  // A limit of one, which the marked piece already uses up.
  piece.SpawnAmount.SpawnAmount = 1;
  // Draws 0..4: 50 calls without a 1 are beyond any seed we use.
  const auto tryMarker = [&piece] {
    for (int i = 0; i < 50 && !piece.plusTimeObj; ++i)
      piece.CheckPlusFive();
    return static_cast<bool>(piece.plusTimeObj);
  };
  EXPECT_FALSE(tryMarker());
  // The marker still exists, but its piece no longer counts once it is being destroyed, which
  // frees the place for the other one.
  marked.destroying = true;
  EXPECT_TRUE(tryMarker());
}

TEST_F(ItemTest, JustCreatedMovesSpritesToTheMaskLayer) {
  Item& piece = TakePiece();
  piece.SetJustCreatedItem(true);
  EXPECT_TRUE(piece.JustCreatedItem());
  // The list includes the hidden colour-0 overlay, so that sprite has to change layer along with
  // the picture.
  for (auto* r : piece.sprRenderer())
    EXPECT_EQ(r->sortingLayerName, "Item mask");
  piece.SetJustCreatedItem(false);
  for (auto* r : piece.sprRenderer())
    EXPECT_EQ(r->sortingLayerName, "Default");
}

}  // namespace
}  // namespace duomatch
