// Destruction of pieces: the refusal rules, the effect sequence and its waits on a
// virtual clock, the last stage, conversion, the soft removal, and the destroy pipeline's
// bunches, delays and callback timing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/game_properties.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/event.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "items/combine.h"
#include "items/destroying_pipeline.h"
#include "items/item.h"
#include "scene/match_templates.h"
#include "scoring/score_manager.h"
#include "support/piece_board.h"

namespace duomatch {
namespace {

using testing::PieceBoard;

// The frame step of 0.01 s is half a physics step of 0.02 s, so timings measured here fall on
// multiples of 0.01 s, and work tied to a physics step may come a frame or two later.
constexpr double kDt = 0.01;

class DestructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host gets a pointer to the fixture's own properties, so a test can still change game
    // after this set-up, as the special colour cases do.
    b.s.host.game = &game;
    scoring = &b.s.scene.CreateObject("ScoreManager").AddComponent<ScoreManager>();
    // A resting 3 x 3 board without entry squares, so that emptied squares stay empty.
    b.Build({"0 1 2", "1 2 3", "2 3 0"});
  }

  // Scoring as it stands after `matches` matches of the turn; `colourCountedTwice`
  // makes the piece's colour count for more than one match.
  void SetTurn(int matches, const Item& piece, bool colourCountedTwice) {
    // Only the number of entries stands for the matches made, so blank combines are enough.
    // Assigning replaces what an earlier call left.
    scoring->sequence.assign(static_cast<std::size_t>(matches), Combine());
    if (colourCountedTwice)
      scoring->combineColors.at(static_cast<std::size_t>(piece.color())) = 2;
  }

  // Seconds from now until the piece's effect reports its end, or -1.
  double EffectLength(Item& piece) {
    // Times are taken relative to this moment, because building the board may already have moved
    // the clock.
    const double start = b.time();
    double ended = -1;
    // The subscription must be in place before the request and ends with this method, since its
    // callback writes to a local variable.
    engine::ScopedSubscription sub(ScoreManager::OnPostItemsDestroyed,
                                   [&] { ended = b.time() - start; });
    piece.DestroyItem(true, true, nullptr, false);
    // If no end is reported within 3 s, ended keeps its -1. Zero could not serve as that mark,
    // since it would read as an effect that ended at once.
    b.RunUntil([&] { return ended >= 0; }, 3, kDt);
    return ended;
  }

  PieceBoard b;
  GameProperties game;
  ScoreManager* scoring = nullptr;
};

// Refusals.

struct RequestCase {
  const char* name;
  // Puts the piece into the state under test just before the request. It also gets the board, for
  // a case that needs a second piece.
  std::function<void(PieceBoard&, Item&)> prepare;
  // When true, another piece is passed as the third argument of the request, which can change the
  // answer: a piece waiting to fall is refused without one and accepted with one.
  bool withCause;
  bool accepted;
  bool destroyNextAfter;  // the flags are left as they were only where a case says so
};

// The shared fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in that base a second time.
class DestroyRequestTest : public DestructionTest,
                           public ::testing::WithParamInterface<RequestCase> {};

TEST_P(DestroyRequestTest, RequestIsAcceptedOrRefused) {
  const RequestCase& c = GetParam();
  Item& piece = b.PieceAt(1, 1);
  Item& other = b.PieceAt(0, 0);
  // Set beforehand so that the two kinds of refusal can be told apart: one clears this flag, the
  // other leaves it standing.
  piece.destroyNext = true;
  c.prepare(b, piece);
  piece.DestroyItem(true, true, c.withCause ? &other : nullptr, false);
  // No frame has run since the request, so acceptance, both flags and the sound must all be
  // settled inside the call itself.
  EXPECT_EQ(piece.destroying, c.accepted);
  EXPECT_EQ(piece.destroycoroutineStarted, c.accepted);
  EXPECT_EQ(piece.destroyNext, c.destroyNextAfter);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDestroy), c.accepted ? 1 : 0);
}

// The rows give three outcomes. An accepted request keeps destroyNext. Refusals for falling,
// protection or a piece that cannot explode clear it. Refusals for an ingredient that still has a
// square below, or for an inactive piece, leave it set. The last argument turns each name into the
// test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, DestroyRequestTest,
    ::testing::Values(
        RequestCase{"RestingPiece", [](PieceBoard&, Item&) {}, false, true, true},
        RequestCase{"WaitingToFall", [](PieceBoard&, Item& p) { p.needFall = true; }, false, false,
                    false},
        RequestCase{"WaitingToFallWithACause", [](PieceBoard&, Item& p) { p.needFall = true; },
                    true, true, true},
        RequestCase{"ProtectedForTheCombine",
                    [](PieceBoard&, Item& p) { p.dontDestroyForThisCombine = true; }, false, false,
                    false},
        RequestCase{"ProtectedForTheMove",
                    [](PieceBoard&, Item& p) { p.dontDestroyOnThisMove = true; }, false, false,
                    false},
        RequestCase{"ProtectedWithAnActiveMarmaladeTarget",
                    [](PieceBoard& b, Item& p) {
                      // The same flag as in the case before, which alone means refusal; the target
                      // set next is what turns the answer round.
                      p.dontDestroyOnThisMove = true;
                      p.marmaladeTarget = &b.PieceAt(2, 2);
                    },
                    false, true, true},
        RequestCase{"NotExplodableEvenWithACause",
                    [](PieceBoard&, Item& p) { p.SetExplodable(false); }, true, false, false},
        RequestCase{
            "IngredientWithASquareBelow",
            [](PieceBoard&, Item& p) { p.currentType = p.debugType = ItemsTypes::INGREDIENT; },
            false, false, true},
        RequestCase{"InactivePiece", [](PieceBoard&, Item& p) { p.gameObject().SetActive(false); },
                    false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepted counterpart of the refused ingredient above: column 1, row 2 is the bottom of a
// board with three rows, whereas the refused one stood in row 1 with a square under it.
TEST_F(DestructionTest, IngredientAtTheBottomOfItsChainIsDestroyed) {
  Item& piece = b.PieceAt(1, 2);
  piece.currentType = piece.debugType = ItemsTypes::INGREDIENT;
  piece.DestroyItem(true, true, nullptr, false);
  EXPECT_TRUE(piece.destroying);
}

// A piece may be asked several times while its effect runs, but it must play and report its end
// once. With destroying cleared, destroycoroutineStarted is the flag still set from the first
// request, so it has to hold off the third.
TEST_F(DestructionTest, SecondRequestStartsNoSecondTask) {
  Item& piece = b.PieceAt(1, 1);
  piece.DestroyItem(true, true, nullptr, false);
  piece.DestroyItem(true, true, nullptr, false);
  // The resolution loop's retry: the flag cleared, the request made again.
  piece.destroying = false;
  piece.DestroyItem(false, true, nullptr, false);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDestroy), 1);
  int ends = 0;
  engine::ScopedSubscription sub(ScoreManager::OnPostItemsDestroyed, [&] { ++ends; });
  // The condition never holds, so the full 2 s pass. Stopping at the first end would hide a second
  // one that came later.
  b.RunUntil([] { return false; }, 2, kDt);
  EXPECT_EQ(ends, 1);
}

// A wired square absorbs a request: one layer goes and the piece stays with all its destruction
// flags cleared, ready for a later request. This board is built without the shared fixture and so
// has no scoring component.
TEST(WireDestructionTest, WireTakesTheDamageAndThePieceStays) {
  PieceBoard b;
  b.Build({"0 1", "W2 3"});
  Item& piece = b.PieceAt(0, 1);
  ASSERT_EQ(b.At(0, 1).type, SquareTypes::WireBlock);
  // Read before the request, because the layer is taken off during the call and the check below
  // compares against one less.
  const std::size_t layers = b.At(0, 1).subSquares.size();
  piece.destroyNext = true;
  piece.DestroyItem(true, true, nullptr, false);
  EXPECT_FALSE(piece.destroying || piece.destroyNext || piece.destroycoroutineStarted);
  EXPECT_EQ(b.At(0, 1).subSquares.size(), layers - 1);
  EXPECT_EQ(b.At(0, 1).item(), &piece);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDestroy), 0);
}

// The effect sequence and its waits.

struct EffectCase {
  const char* name;
  // The length given to the scoring's sequence. It picks the wait, and from 4 upwards the star
  // sound is expected too.
  int matches;
  bool colourCountedTwice;
  bool specialColour;
  // Expected time from the request to the reported end of the effect. The piece itself leaves the
  // board slightly later.
  double seconds;
};

class EffectLengthTest : public DestructionTest,
                         public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectLengthTest, EffectLastsAsTheTurnsScoringSays) {
  const EffectCase& c = GetParam();
  Item& piece = b.PieceAt(1, 1);
  SetTurn(c.matches, piece, c.colourCountedTwice);
  // The level text uses only the digits 0 to 3, so 7 matches no piece and keeps the special
  // colour's extra wait out of the other cases.
  game.specialCandyColor = c.specialColour ? piece.color() : 7;
  EXPECT_NEAR(EffectLength(piece), c.seconds, 1e-6);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kStar), c.matches >= 4 ? 1 : 0);
}

// The shortest effect is 0.35 s. A third match, or a colour counted twice, brings it to 0.65 s,
// and a fourth or later match to 1.05 s, where a colour counted twice adds nothing more. The
// special colour adds 0.15 s to each of these: 0.35 + 0.15 = 0.5, 0.65 + 0.15 = 0.8 and 1.05 +
// 0.15 = 1.2.
INSTANTIATE_TEST_SUITE_P(
    Waits, EffectLengthTest,
    ::testing::Values(EffectCase{"FirstMatch", 1, false, false, 0.35},
                      EffectCase{"SecondMatch", 2, false, false, 0.35},
                      EffectCase{"ColourCountedTwice", 1, true, false, 0.65},
                      EffectCase{"ThirdMatch", 3, false, false, 0.65},
                      EffectCase{"FourthMatch", 4, false, false, 1.05},
                      EffectCase{"SixthMatchColourTwice", 6, true, false, 1.05},
                      EffectCase{"SpecialColour", 1, false, true, 0.5},
                      EffectCase{"SpecialColourThirdMatch", 3, false, true, 0.8},
                      EffectCase{"SpecialColourFourthMatch", 4, false, true, 1.2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DestructionTest, PlainPieceLeavesOnePhysicsStepAfterItsEffect) {
  Item& piece = b.PieceAt(1, 1);
  SetTurn(1, piece, false);
  // Stands for this one piece still being destroyed; the check for 0 below shows that the end of
  // the effect counts it off.
  scoring->destroyCount = 1;
  int ends = 0;
  engine::ScopedSubscription sub(ScoreManager::OnPostItemsDestroyed, [&] { ++ends; });
  const double start = b.time();
  piece.DestroyItem(true, true, nullptr, false);
  EXPECT_TRUE(piece.anim->IsTriggerSet("destroy"));

  b.RunUntil([&] { return ends > 0; }, 1, kDt);
  EXPECT_NEAR(b.time() - start, 0.35, 1e-6);
  // The end is reported while the piece is still active on its square, so listeners run before the
  // board changes.
  EXPECT_EQ(b.At(1, 1).item(), &piece);
  EXPECT_TRUE(piece.gameObject().activeInHierarchy());
  EXPECT_EQ(scoring->destroyCount, 0);

  // The next physics step starts after the next frame (steps are 0.02 s, frames 0.01 s).
  b.RunUntil([&] { return !piece.gameObject().activeInHierarchy(); }, 0.1, kDt);
  // The latest allowed moment is 0.35 + 0.02 + 0.01 = 0.38 s: the effect, one whole physics step
  // and one frame.
  EXPECT_LE(b.time() - start, 0.35 + 0.02 + kDt + 1e-6);
  EXPECT_FALSE(piece.gameObject().activeInHierarchy());
  EXPECT_NE(b.At(1, 1).item(), &piece);  // the piece above may already have taken it
  EXPECT_EQ(piece.square, nullptr);
  EXPECT_EQ(piece.previousSquare, nullptr);
  EXPECT_EQ(piece.nextType, ItemsTypes::NONE);
  // Still one: leaving the board must not report a second end.
  EXPECT_EQ(ends, 1);
}

TEST_F(DestructionTest, LineEffectsPlayForTheMiddlePieceOfARun) {
  Item& piece = b.PieceAt(1, 1);
  SetTurn(3, piece, false);
  // The piece's id in this list is what asks for the horizontal effect. The vertical list is left
  // alone, so no vertical effect may appear.
  scoring->horizontalIDs = {piece.instanceID};
  // The effect belongs at the piece's x and y but at depth 1, whatever the piece's own depth is.
  const engine::Vec3 at{piece.transform().position().x, piece.transform().position().y, 1};
  piece.DestroyItem(true, true, nullptr, false);

  int horizontal = 0;
  int vertical = 0;
  for (const ObjectPooler::PooledObject& entry : ObjectPooler::Instance()->pooledObjects) {
    const engine::GameObject* effect = entry.object.get();
    // The pool also keeps entries that are not in use, or whose object is gone; only effects now
    // showing may be counted.
    if (effect == nullptr || !effect->activeInHierarchy())
      continue;
    // A comparison adds 1 when true and 0 when false, so these sums count the effects by key.
    horizontal += entry.key == kZipLineHorizontalName;
    vertical += entry.key == kZipLineName;
    if (entry.key == kZipLineHorizontalName) {
      EXPECT_LT(engine::Distance(effect->transform().position(), at), 1e-4f);
      EXPECT_FALSE(effect->transform().GetChild(0)->gameObject().activeSelf());
    }
  }
  EXPECT_EQ(horizontal, 1);
  EXPECT_EQ(vertical, 0);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kColorBombExpl), 1);
}

// Protection is looked at again when the effect ends, not only when the request is made. The piece
// then stays on its square with its flags cleared, so that it can be asked again.
TEST_F(DestructionTest, ProtectionSetDuringTheEffectKeepsThePiece) {
  for (const bool forTheMove : {false, true}) {
    SCOPED_TRACE(forTheMove ? "protected for the move" : "protected for the combine");
    // Each round uses a different corner of the top row, so what the first round did to its piece
    // cannot affect the second.
    Item& piece = b.PieceAt(forTheMove ? 0 : 2, 0);
    piece.DestroyItem(true, true, nullptr, false);
    // 0.2 s is past the request but well short of 0.35 s, the shortest effect listed above, so the
    // flag arrives while the effect is still running.
    b.RunUntil([] { return false; }, 0.2, kDt);
    (forTheMove ? piece.dontDestroyOnThisMove : piece.dontDestroyForThisCombine) = true;
    // Together with the 0.2 s already spent this allows 0.6 s, which is more than the effect and
    // the physics step after it need.
    b.RunUntil([&] { return !piece.destroycoroutineStarted; }, 0.4, kDt);
    EXPECT_FALSE(piece.destroying || piece.destroyNext || piece.destroycoroutineStarted);
    EXPECT_TRUE(piece.gameObject().activeInHierarchy());
    EXPECT_EQ(piece.square->item(), &piece);
  }
}

// With no scoring in the scene there is no turn to read, so the wait falls back to the shortest.
// The time is taken when the piece goes inactive, which includes the physics step: 0.37 s, give or
// take 0.02 s.
TEST(NoScoringTest, WithoutAScoringComponentTheEffectIsTheShortOne) {
  PieceBoard b;
  b.Build({"0 1", "2 3"});
  Item& piece = b.PieceAt(0, 1);
  const double start = b.time();
  piece.DestroyItem(true, true, nullptr, false);
  ASSERT_TRUE(b.RunUntil([&] { return !piece.gameObject().activeInHierarchy(); }, 1, kDt));
  EXPECT_NEAR(b.time() - start, 0.35 + 0.02, 0.02);
}

TEST_F(DestructionTest, PieceDestroyedMidFallLeavesTheFallingCount) {
  // Emptying the two squares below leaves the top piece of column 0 with room to fall.
  b.Clear(0, 2);
  b.Clear(0, 1);
  Item& piece = b.PieceAt(0, 0);
  b.RunUntil([&] { return piece.falling; }, 0.1, kDt);
  ASSERT_TRUE(piece.falling);
  std::vector<bool> notes;
  // Subscribed only once the piece is falling, so the start of the fall is not noted and the one
  // expected note is its end.
  engine::ScopedSubscription sub(FieldBoard::OnCandiesFallingStateChanged,
                                 [&](bool f) { notes.push_back(f); });
  piece.DestroyItem(false, false, nullptr, false);
  ASSERT_TRUE(b.RunUntil([&] { return !piece.gameObject().activeInHierarchy(); }, 1, kDt));
  EXPECT_TRUE(b.board().fallingCandies.empty());
  // The braces make a list with one element that is false, not an empty vector, so exactly one
  // change must have been reported.
  EXPECT_EQ(notes, std::vector<bool>{false});
}

TEST_F(DestructionTest, PlusFiveMarkerGoesWithThePieceInTimedPlay) {
  b.view.limit = LIMIT::TIME;
  Item& piece = b.PieceAt(1, 1);
  engine::GameObject& marker = b.s.scene.CreateObject("PlusFive", &piece.gameObject());
  // A reference object can still be asked after its target is destroyed, which the plain reference
  // cannot. It shows that the marker itself is gone and not merely forgotten by the piece.
  const engine::ObjectRef<engine::GameObject> markerRef(&marker);
  piece.plusTimeObj = markerRef;
  piece.DestroyItem(true, true, nullptr, false);
  b.RunUntil([] { return false; }, 0.5, kDt);
  EXPECT_FALSE(piece.plusTimeObj);
  EXPECT_FALSE(markerRef);
}

// Conversion.

class ConversionTest : public DestructionTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it builds the board this fixture extends. The entry added
    // next starts with no ready objects and may grow, so its first piece is made when a conversion
    // asks for it.
    DestructionTest::SetUp();
    // The level's special kinds come from the pool by their kind's name.
    ObjectPooler::Instance()->itemsToPool.push_back(ObjectPoolItem{
        .objectToPool = ObjectTemplate{"PACKAGE",
                                       [](engine::Scene& scene) -> engine::GameObject& {
                                         engine::GameObject& object =
                                             BuildItemTemplate(scene, SceneSettings{});
                                         // An ordinary piece is built and then given its kind, so
                                         // what the pool hands out already carries it. Only
                                         // currentType is set here; the debugType the tests read
                                         // must be filled in elsewhere.
                                         object.GetComponent<Item>()->currentType =
                                             ItemsTypes::PACKAGE;
                                         return object;
                                       }},
        .poolName = "PACKAGE",
        .amountToPool = 0,
        .shouldExpand = true});
  }
};

// The conversion completes inside the call, with no frame run before the checks. The new piece
// takes over the square, position and colour, while the old one goes inactive with its pending
// kind cleared.
TEST_F(ConversionTest, SetTypeReplacesThePieceOnItsSquare) {
  b.s.host.status = GameState::Playing;
  Item& piece = b.PieceAt(1, 1);
  const std::int32_t colour = piece.color();
  Item* reported = nullptr;
  piece.nextType = ItemsTypes::PACKAGE;
  piece.ChangeType([&](Item* fresh) { reported = fresh; }, true, false);

  Item* fresh = AsItem(b.At(1, 1).item());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(reported, fresh);
  EXPECT_EQ(fresh->currentType, ItemsTypes::PACKAGE);
  EXPECT_EQ(fresh->debugType, ItemsTypes::PACKAGE);
  EXPECT_EQ(fresh->color(), colour);
  // The new piece starts out protected, so the combine that produced it does not destroy it as
  // well.
  EXPECT_TRUE(fresh->dontDestroyForThisCombine);
  EXPECT_LT(engine::Distance(fresh->transform().position(), b.At(1, 1).transform().position()),
            1e-4f);
  EXPECT_FALSE(piece.gameObject().activeInHierarchy());
  EXPECT_EQ(piece.nextType, ItemsTypes::NONE);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kAppearStipedColorBomb), 1);
}

TEST_F(ConversionTest, KindEditedInPlayConvertsThePiece) {
  Item& piece = b.PieceAt(2, 2);
  // Settled first: the edit is the notice that wakes the resting piece.
  b.RunUntil([] { return false; }, 0.2, kDt);
  // Without this check the test could pass on a piece that was still updating anyway, and would
  // not show that the edit wakes it.
  ASSERT_TRUE(piece.UpdateAsleep());
  piece.EditKind(ItemsTypes::PACKAGE);
  // One frame must be enough: the woken piece notices the changed kind in its next update and
  // converts.
  b.Frame(kDt);
  Item* fresh = AsItem(b.At(2, 2).item());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, &piece);
  EXPECT_EQ(fresh->currentType, ItemsTypes::PACKAGE);
  EXPECT_TRUE(fresh->dontDestroyForThisCombine);
  EXPECT_FALSE(piece.gameObject().activeInHierarchy());
}

// Here the conversion is reached through a destroy request instead of a direct call: nextType, set
// beforehand, makes the request leave a piece of that kind on the square.
TEST_F(ConversionTest, DestroyedPieceMarkedForAKindLeavesTheNewPieceBehind) {
  Item& piece = b.PieceAt(0, 1);
  piece.nextType = ItemsTypes::PACKAGE;
  piece.DestroyItem(true, true, nullptr, false);
  ASSERT_TRUE(b.RunUntil([&] { return !piece.gameObject().activeInHierarchy(); }, 1, kDt));
  Item* fresh = AsItem(b.At(0, 1).item());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->currentType, ItemsTypes::PACKAGE);
  // Not a plain piece: no effect sequence ran.
  EXPECT_FALSE(piece.anim->IsTriggerSet("destroy"));
}

// Uses the plain fixture, which adds no entry for the kind. A failed conversion must not leave the
// old piece stuck on its square.
TEST_F(DestructionTest, ConversionThatFailsStillLetsThePieceGo) {
  // No pooled piece of the kind: the conversion ends with its error, the piece leaves.
  ObjectPooler& pool = *ObjectPooler::Instance();
  std::erase_if(pool.itemsToPool, [](const ObjectPoolItem& e) { return e.poolName == "PACKAGE"; });
  // Both lists have to be cleared: without its template the pool cannot make a new piece, but one
  // made earlier could still be handed out.
  std::erase_if(pool.pooledObjects,
                [](const ObjectPooler::PooledObject& e) { return e.key == "PACKAGE"; });
  Item& piece = b.PieceAt(0, 1);
  piece.nextType = ItemsTypes::PACKAGE;
  piece.DestroyItem(true, true, nullptr, false);
  ASSERT_TRUE(b.RunUntil([&] { return !piece.gameObject().activeInHierarchy(); }, 1, kDt));
  EXPECT_TRUE(b.s.logs.sink().Contains(engine::LogLevel::Error, "there is no PACKAGE in pool"));
  // Not compared with null, because the piece above in column 0 may already have dropped into the
  // square.
  EXPECT_NE(b.At(0, 1).item(), &piece);
}

// Soft removal.

TEST_F(DestructionTest, SmoothDestroyEmptiesTheSquareAfterHalfASecond) {
  Item& piece = b.PieceAt(2, 1);
  piece.currentType = piece.debugType = ItemsTypes::MULTICOLOR;
  piece.SmoothDestroy();
  EXPECT_TRUE(piece.anim->IsTriggerSet("destroy"));
  bool firework = false;
  for (const ObjectPooler::PooledObject& entry : ObjectPooler::Instance()->pooledObjects) {
    if (entry.key == kFireworkSplashMulticolorName && entry.object->activeInHierarchy())
      firework = true;
  }
  EXPECT_TRUE(firework);
  // The two runs bracket the half second: at 0.45 s the piece must still be on its square, at 0.55
  // s it must be gone.
  b.RunUntil([] { return false; }, 0.45, kDt);
  EXPECT_EQ(b.At(2, 1).item(), &piece);
  b.RunUntil([] { return false; }, 0.1, kDt);
  EXPECT_NE(b.At(2, 1).item(), &piece);
  EXPECT_FALSE(piece.gameObject().activeInHierarchy());
  // Going inactive is not enough; each renderer must be switched off as well.
  for (const engine::SpriteRenderer* r : piece.sprRenderer())
    EXPECT_FALSE(r->enabled());
}

// The destroy pipeline.

class PipelineTest : public DestructionTest {
 protected:
  // The frame in which each piece was first seen destroying.
  std::vector<std::uint64_t> RequestFrames(const std::vector<Item*>& pieces, double seconds) {
    // Zero means not seen yet, so a piece never requested keeps it. The test on zero below also
    // keeps later frames from overwriting the first sighting.
    std::vector<std::uint64_t> frames(pieces.size(), 0);
    b.RunUntil(
        [&] {
          for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (frames[i] == 0 && pieces[i]->destroying)
              frames[i] = b.s.scene.frameCount();
          }
          return false;
        },
        seconds, kDt);
    return frames;
  }
  // The pointers are taken at the moment of the call, from left to right, and go on naming the
  // same pieces if those move later.
  std::vector<Item*> Row(int row) {
    return {&b.PieceAt(0, row), &b.PieceAt(1, row), &b.PieceAt(2, row)};
  }
};

TEST_F(PipelineTest, BunchWithoutDelaysIsIssuedInOneFrameThenCalledBack) {
  std::vector<Item*> five = Row(0);
  five.push_back(&b.PieceAt(0, 1));
  five.push_back(&b.PieceAt(1, 1));
  std::uint64_t callbackFrame = 0;
  bool allDestroyingAtCallback = false;
  // Empty delays mean no waiting between requests, so all five and the callback must share one
  // frame. The callback also checks that it runs after the last request and not in the middle.
  b.pipeline->DestroyItems(five, {}, [&] {
    callbackFrame = b.s.scene.frameCount();
    allDestroyingAtCallback = true;
    for (const Item* p : five)
      allDestroyingAtCallback = allDestroyingAtCallback && p->destroying;
  });
  const std::vector<std::uint64_t> frames = RequestFrames(five, 0.1);
  for (std::uint64_t f : frames)
    EXPECT_EQ(f, callbackFrame);
  // If the pipeline did nothing, every frame number would be 0 and the comparisons above would
  // still pass; this check rules that out.
  EXPECT_NE(callbackFrame, 0u);
  EXPECT_TRUE(allDestroyingAtCallback);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDestroy), 5);
  EXPECT_TRUE(b.pipeline->pipeline.empty());
}

TEST_F(PipelineTest, DelaysSpaceTheRequestsAndTheCallback) {
  const std::vector<Item*> three = Row(2);
  double callbackAt = -1;
  std::vector<double> requestedAt(3, -1);
  // A null entry means no wait at that point. Here 0.1 s comes before each request and a wait of
  // zero length comes after the last.
  Delays delays{.before = nullptr,
                .beforeevery = std::make_shared<WaitForSecCustom>(0.1),
                .afterevery = nullptr,
                .after = std::make_shared<WaitForSecCustom>(0)};
  b.pipeline->DestroyItems(three, delays, [&] { callbackAt = b.time(); });
  b.RunUntil(
      [&] {
        for (std::size_t i = 0; i < three.size(); ++i) {
          if (requestedAt[i] < 0 && three[i]->destroying)
            requestedAt[i] = b.time();
        }
        return callbackAt >= 0;
      },
      2, kDt);
  ASSERT_GE(callbackAt, 0);
  // Only a lower bound is checked, because a wait ends on a frame and may run slightly past its
  // 0.1 s.
  for (std::size_t i = 1; i < three.size(); ++i)
    EXPECT_GE(requestedAt[i] - requestedAt[i - 1], 0.1 - 1e-6);
  // A finished wait still hands back to the frame loop once.
  EXPECT_NEAR(callbackAt - requestedAt[2], kDt, 1e-6);
}

// A pass goes through the queue by position. With bunches 0, 1, 2 it issues 0 at place 0 and
// removes it, so 1 slides into place 0. Place 1 now holds 2, which is issued next. Bunch 1 is left
// for the pass one physics step later, which gives the order 0, 2, 1.
TEST_F(PipelineTest, BunchThatSlidesIntoAnIssuedPlaceWaitsForTheNextPass) {
  std::vector<int> order;
  std::vector<std::uint64_t> steps;
  for (int bunch = 0; bunch < 3; ++bunch) {
    // The bunch number is captured by value, because the loop variable is gone by the time the
    // callback runs.
    b.pipeline->DestroyItems({&b.PieceAt(bunch, 0)}, {}, [&, bunch] {
      order.push_back(bunch);
      steps.push_back(b.s.scene.fixedStepCount());
    });
  }
  b.RunUntil([&] { return order.size() == 3; }, 1, kDt);
  // Stops the test on a mismatch, since the lines below index three recorded steps.
  ASSERT_EQ(order, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(steps[0], steps[1]);
  EXPECT_EQ(steps[2], steps[0] + 1);
}

TEST_F(PipelineTest, PieceGoneBeforeItsTurnIsPassedOver) {
  Item& piece = b.PieceAt(1, 2);
  bool called = false;
  b.pipeline->DestroyItems({&piece}, {}, [&] { called = true; });
  // The piece is destroyed while its bunch is still queued. The bunch must skip it and still call
  // back, or a caller waiting on it would never go on.
  b.s.scene.Destroy(piece.gameObject());
  b.RunUntil([&] { return called; }, 0.2, kDt);
  EXPECT_TRUE(called);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDestroy), 0);
}

// A caller's wait on the pipeline, as the swap and the resolution loop make it.
struct PipelineWaiter : engine::Component {
  // The pieces are taken by value so that the coroutine owns its copy. The caller passes a
  // temporary list, and a reference to it would be invalid once the coroutine resumes after its
  // first wait.
  engine::Task Wait(std::vector<Item*> pieces) {
    co_await WaitWhileDestroyPipeline(pieces, {});
    // Read at the moment of resuming, before any further frame, to show that the requests came
    // before the caller went on.
    resumedDestroying = pieces.front()->destroying;
    resumed = true;
  }
  bool resumed = false;
  bool resumedDestroying = false;
};

TEST_F(PipelineTest, WaitingCallerGoesOnOnceTheRequestsAreIssued) {
  auto& waiter = b.s.scene.CreateObject("waiter").AddComponent<PipelineWaiter>();
  waiter.StartCoroutine(waiter.Wait(Row(1)));
  ASSERT_TRUE(b.RunUntil([&] { return waiter.resumed; }, 0.2, kDt));
  EXPECT_TRUE(waiter.resumedDestroying);
  // Long before the effects end.
  EXPECT_LT(b.time(), 0.1);
}

// The wait as a polled object (the form a bunch's own delays take): it and its renewed
// copy keep waiting until the bunch's requests are issued, and read the same bunch the
// pipeline marks as issued when its callback runs.
TEST_F(PipelineTest, PolledWaitAndItsRenewalEndWhenTheBunchIsIssued) {
  const std::vector<Item*> three = Row(0);
  // Creating the wait object is what queues the bunch. Renewing it must not queue the pieces
  // again, which the size of 1 below confirms.
  WaitWhileDestroyPipeline wait(three, {});
  const std::shared_ptr<CustomYieldInstruction> renewed = wait.Renew();
  ASSERT_EQ(b.pipeline->pipeline.size(), 1u);
  // Shared ownership keeps the bunch readable after the pipeline has dropped it from its queue.
  const std::shared_ptr<const DestroyBunch> queued = b.pipeline->pipeline.front();
  EXPECT_TRUE(wait.keepWaiting());
  EXPECT_TRUE(renewed->keepWaiting());
  EXPECT_FALSE(queued->issued);

  bool issuedAtCallback = false;
  // Declared before the call so that the callback can refer to it. The callback runs in a later
  // frame, when the assignment has long been made.
  std::shared_ptr<const DestroyBunch> second;
  second = b.pipeline->DestroyItems(Row(1), {}, [&] { issuedAtCallback = second->issued; });
  ASSERT_TRUE(b.RunUntil([&] { return !wait.keepWaiting(); }, 0.2, kDt));
  EXPECT_FALSE(renewed->keepWaiting());
  EXPECT_TRUE(wait.currentDestroyFinished());
  for (const Item* piece : three)
    EXPECT_TRUE(piece->destroying);
  ASSERT_TRUE(b.RunUntil([&] { return second->issued; }, 0.2, kDt));
  // The bunch is marked as issued before its callback runs, so a callback that asks its own bunch
  // gets true.
  EXPECT_TRUE(issuedAtCallback);
}

// Bunches handed over one after another, each released once issued (as the cascade's
// passes do): each waits for its own requests and runs its own callback once.
TEST_F(PipelineTest, BunchesHandedOverInTurnEachWaitAndCallBackOnce) {
  std::vector<int> calls(3, 0);
  for (int row = 0; row < 3; ++row) {
    const std::vector<Item*> pieces = Row(row);
    std::shared_ptr<const DestroyBunch> bunch =
        b.pipeline->DestroyItems(pieces, {}, [&calls, row] { ++calls[row]; });
    // Handing over only queues the bunch; the requests are made in later frames.
    EXPECT_FALSE(bunch->issued) << "row " << row;
    ASSERT_EQ(bunch->items.size(), pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
      EXPECT_EQ(bunch->items[i].get(), pieces[i]) << "row " << row;
    ASSERT_TRUE(b.RunUntil([&] { return bunch->issued; }, 0.2, kDt)) << "row " << row;
    for (const Item* piece : pieces)
      EXPECT_TRUE(piece->destroying) << "row " << row;
    // Gives up this test's hold on the finished bunch and runs a frame without it, so the next
    // bunch starts after the old one has been let go.
    bunch.reset();
    b.Frame(kDt);
  }
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 1}));
}

// The first pipeline keeps its place as the shared one. A later one removes only its own component
// and leaves its object alive.
TEST(PipelineSetupTest, SecondPipelineRemovesItselfAndNoPipelineCannotBeWaitedOn) {
  PieceBoard b;
  engine::GameObject& second = b.s.scene.CreateObject("second");
  second.AddComponent<DestroyingPipeline>();
  EXPECT_EQ(DestroyingPipeline::THIS.get(), b.pipeline);
  b.Frame(kDt);
  EXPECT_EQ(second.GetComponent<DestroyingPipeline>(), nullptr);
  EXPECT_TRUE(second.activeInHierarchy());
  b.s.scene.Destroy(b.pipeline->gameObject());
  b.Frame(kDt);
  EXPECT_EQ(DestroyingPipeline::THIS.get(), nullptr);
  // With no pipeline to issue the requests the wait could never end, so creating it must throw at
  // once.
  EXPECT_THROW(WaitWhileDestroyPipeline({}, {}), std::logic_error);
}

}  // namespace
}  // namespace duomatch
