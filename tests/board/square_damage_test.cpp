// Damage to square layers (DestroyBlock) and the board's fade.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "items/color_component.h"
#include "items/item.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

// Lists the type names of a square's layers in stack order, separated by spaces. A square without
// layers gives an empty string, which the tests below use to mean that everything is broken.
std::string Types(const Square& square) {
  std::string out;
  for (const auto& layer : square.subSquares) {
    out += (out.empty() ? "" : " ") + std::string(SquareTypeName(layer->type));
  }
  return out;
}

class SquareDamageTest : public ::testing::Test {
 protected:
  // Waits until the removed layer's picture has left.
  void WaitForLayerRemoval() { s.Run(0.4); }
  // GoogleTest creates a new fixture object for each test, so scene, host counters and board start
  // fresh every time.
  BoardScene s;
};

TEST_F(SquareDamageTest, LayersGoOneAtATime) {
  s.Build(LevelFromRows({"0"}, [](nlohmann::json& sq, int, int) {
    sq["block"] = static_cast<int>(SquareTypes::SolidBlock);
    sq["blockLayer"] = 2;
  }));
  Square& square = s.At(0, 0);
  square.DestroyBlock(false);
  EXPECT_EQ(Types(square), "SolidBlock");
  EXPECT_EQ(square.type, SquareTypes::SolidBlock);
  EXPECT_EQ(s.host.layerBreakSounds, 1);
  EXPECT_TRUE(square.LayerRemovalRunning());
  // While the removed picture travels, the next layer stays.
  square.DestroyBlock(false);
  EXPECT_EQ(Types(square), "SolidBlock");
  // The second hit is heard although it takes no layer, so the sound count can run ahead of the
  // number of layers removed.
  EXPECT_EQ(s.host.layerBreakSounds, 2);
  WaitForLayerRemoval();
  EXPECT_FALSE(square.LayerRemovalRunning());
  EXPECT_EQ(s.scene.Find("LayerBreak"), nullptr);
  // With the first removal finished, this third hit takes the last layer. The square's type then
  // falls back to EmptySquare and pieces may use it again.
  square.DestroyBlock(false);
  EXPECT_EQ(Types(square), "");
  EXPECT_EQ(square.type, SquareTypes::EmptySquare);
  EXPECT_TRUE(square.IsFree());
}

TEST_F(SquareDamageTest, RemovedPictureTravelsDownAndIsDestroyed) {
  s.Build(LevelFromRows({"S"}));
  s.At(0, 0).DestroyBlock(false);
  // The removed layer's picture is an object of its own, found by name. The pointer may be used
  // until the removal ends; after that the test looks the name up again instead of touching it.
  engine::GameObject* picture = s.scene.Find("LayerBreak");
  ASSERT_NE(picture, nullptr);
  const float startY = picture->transform().position().y;
  s.Run(0.1);
  EXPECT_LT(picture->transform().position().y, startY);
  EXPECT_EQ(picture->GetComponent<engine::SpriteRenderer>()->sprite, "SolidBlock_0");
  WaitForLayerRemoval();
  EXPECT_EQ(s.scene.Find("LayerBreak"), nullptr);
}

TEST_F(SquareDamageTest, JellyAndUndestroyableLayersStay) {
  s.Build(LevelFromRows({"J U"}));
  // Even the forced form, with true, leaves both layers in place, and neither call plays a break
  // sound.
  s.At(0, 0).DestroyBlock(true);
  s.At(1, 0).DestroyBlock(true);
  EXPECT_EQ(Types(s.At(0, 0)), "JellyBlock");
  EXPECT_EQ(Types(s.At(1, 0)), "UndestrBlock");
  EXPECT_EQ(s.host.layerBreakSounds, 0);
}

TEST_F(SquareDamageTest, ProtectedLayerNeedsAForcedDestroy) {
  s.Build(LevelFromRows({"G"}));
  Square& square = s.At(0, 0);
  // The flag is set on the top layer, not on the square. It stops an ordinary hit, but a forced
  // one gets through.
  square.GetSubSquare()->cannotBeDestroy = true;
  square.DestroyBlock(false);
  EXPECT_EQ(Types(square), "SugarSquare");
  square.DestroyBlock(true);
  EXPECT_EQ(Types(square), "");
}

TEST_F(SquareDamageTest, SquareItselfCanRefuseDamage) {
  s.Build(LevelFromRows({"G"}));
  // Here the flag sits on the square itself and refuses even a forced hit, unlike the same flag on
  // a layer.
  s.At(0, 0).cannotBeDestroy = true;
  s.At(0, 0).DestroyBlock(true);
  EXPECT_EQ(Types(s.At(0, 0)), "SugarSquare");
}

TEST_F(SquareDamageTest, GuardKeepsTheFirstLoopCountForEver) {
  s.host.loopIterations = 2;
  s.Build(LevelFromRows({"G"}, [](nlohmann::json& sq, int, int) { sq["blockLayer"] = 3; }));
  Square& square = s.At(0, 0);
  square.DestroyBlock(false);
  // The first hit takes one of the three layers and stores the loop count, 2, in destroyIteration.
  // The stored value is what makes the square refuse the later hit.
  EXPECT_EQ(square.destroyIteration, 2);
  EXPECT_EQ(Types(square), "SugarSquare SugarSquare");
  // Waiting first rules out a running removal as the reason why the next hit takes nothing.
  WaitForLayerRemoval();
  s.host.loopIterations = 0;
  // The host is back at loop count 0, yet two layers remain: the square still holds the 2 from its
  // first hit.
  square.DestroyBlock(false);
  EXPECT_EQ(Types(square), "SugarSquare SugarSquare");
}

TEST_F(SquareDamageTest, OutsideALoopEveryCallDamages) {
  s.Build(LevelFromRows({"G"}, [](nlohmann::json& sq, int, int) { sq["blockLayer"] = 3; }));
  Square& square = s.At(0, 0);
  for (int n = 0; n < 3; ++n) {
    square.DestroyBlock(false);
    // A hit during a running removal would take no layer, so each of the three hits needs this
    // wait to remove one. No loop is running, so destroyIteration stays 0 and blocks none of them.
    WaitForLayerRemoval();
  }
  EXPECT_EQ(square.destroyIteration, 0);
  EXPECT_EQ(Types(square), "");
}

TEST_F(SquareDamageTest, DamageSpreadsToClosedNeighbours) {
  s.Build(LevelFromRows({"S 0 G", "0 S 0"}));
  // The square hit is a plain one in the top row, with a solid block to its left, another below it
  // and sugar to its right.
  s.At(1, 0).DestroyBlock(false);
  EXPECT_EQ(Types(s.At(0, 0)), "");             // solid beside: broken
  EXPECT_EQ(Types(s.At(1, 1)), "");             // solid below: broken
  EXPECT_EQ(Types(s.At(2, 0)), "SugarSquare");  // sugar can be entered: left alone
  // A closed square does not pass damage on.
  s.Build(LevelFromRows({"S S"}));
  s.At(0, 0).DestroyBlock(false);
  EXPECT_EQ(Types(s.At(1, 0)), "SolidBlock");
}

TEST_F(SquareDamageTest, SpiralPiecesAreDestroyedAndDamageSpreadsToThem) {
  // Records the pieces that are asked to be destroyed. The spiral is still on its square
  // afterwards, which is why the second half of the test can hit it again.
  RecordingPieceActions actions;
  s.Build(LevelFromRows({"0 0 0"}));
  BoardPiece* spiral = s.At(1, 0).item();
  spiral->currentType = ItemsTypes::SPIRAL;
  s.At(0, 0).DestroyBlock(false);
  EXPECT_EQ(actions.destroyed, (std::vector<BoardPiece*>{spiral}));
  // From a spiral square damage does not pass to another spiral.
  s.At(2, 0).item()->currentType = ItemsTypes::SPIRAL;
  // Clearing the list separates the two hits. The second must record the spiral on the square that
  // was hit and not the one beside it on (2, 0).
  actions.destroyed.clear();
  s.At(1, 0).DestroyBlock(false);
  EXPECT_EQ(actions.destroyed, (std::vector<BoardPiece*>{spiral}));
}

TEST_F(SquareDamageTest, EmptyPlainSquareIsSetToNoneAndAnEntryRefills) {
  s.Build(LevelFromRows({"E", "0"}));
  s.At(0, 1).SetItem(nullptr);
  s.At(0, 1).DestroyBlock(false);
  EXPECT_EQ(s.At(0, 1).item(), nullptr);
  // On an entry square the same starts the refill.
  Square& entry = s.At(0, 0);
  entry.SetItem(nullptr);  // refills at once
  BoardPiece* refill = entry.item();
  ASSERT_NE(refill, nullptr);
  // Destroying the piece directly, without SetItem, empties the entry square without starting a
  // refill. That gives the hit below an empty entry square to work on, which the assertion after
  // the frame confirms.
  s.scene.Destroy(refill->gameObject());  // gone before the frame ends
  s.Run(0.02);
  ASSERT_EQ(entry.item(), nullptr);
  entry.DestroyBlock(false);
  ASSERT_NE(entry.item(), nullptr);
  EXPECT_EQ(entry.item()->color(), kPlaceholderColor);
}

TEST_F(SquareDamageTest, BrokenBigBlockFreesEverySquareItCovers) {
  // A 2 x 2 block anchored on (0, 0) over two entry squares; each of its squares can
  // break it.
  const auto entry = [](bool another) {
    // Describes one covered square. Each entry points back to the anchor (0, 0) through
    // originalPos, and anotherSquare is false on the anchor and true on the other three.
    return nlohmann::json{{"squareType", static_cast<int>(SquareTypes::BigBlock)},
                          {"anotherSquare", another},
                          {"originalPos", {{"x", 0}, {"y", 0}}},
                          {"size", {{"x", 2}, {"y", 2}}}};
  };
  // The block is broken once through its anchor and once through the opposite corner. Both must
  // free the same four squares, so the result may not depend on which square took the hit.
  for (const auto& [brokenCol, brokenRow] : {std::pair{0, 0}, {1, 1}}) {
    s.Build(
        LevelFromRows({"E0 E0 E1", "0 0 1", "1 1 0"}, [&](nlohmann::json& sq, int col, int row) {
          if (col < 2 && row < 2) {
            sq["blocks"] = {entry(col != 0 || row != 0)};
          }
        }));
    s.At(brokenCol, brokenRow).DestroyBlock(false);
    for (const auto& [col, row] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
      const Square& square = s.At(col, row);
      EXPECT_EQ(square.type, SquareTypes::EmptySquare) << col << "," << row;
      EXPECT_TRUE(square.subSquares.empty()) << col << "," << row;
      EXPECT_TRUE(square.IsFree()) << col << "," << row;
    }
    // The entry squares it covered refill at once.
    for (int col : {0, 1}) {
      ASSERT_NE(s.At(col, 0).item(), nullptr) << "broken on " << brokenCol << "," << brokenRow;
      EXPECT_EQ(s.At(col, 0).item()->color(), kPlaceholderColor);
    }
    // Lets the broken picture leave before the next pass builds a new board in the same scene.
    WaitForLayerRemoval();
  }
}

TEST_F(SquareDamageTest, BrokenWallOpensTheSquareBelowAtOnce) {
  s.Build(LevelFromRows({"E", "S", "0"}));
  EXPECT_TRUE(s.At(0, 2).IsHaveSolidAbove());
  // No frame runs between the hit and the checks, so the square below must see the opened wall
  // within the call itself.
  s.At(0, 1).DestroyBlock(false);
  EXPECT_FALSE(s.At(0, 2).IsHaveSolidAbove());
  EXPECT_TRUE(FieldBoard::IsPlayable(s.At(0, 2)));
}

// ---- Fade ----

TEST(BoardFadeTest, InstantChangeAlwaysLandsOnTransparent) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 S"}));
  // The requested 0.5 does not show up anywhere: with the instant flag set, target and current
  // alpha both become 0.
  board.SetAlpha(0.5f, true);
  EXPECT_FLOAT_EQ(board.targetColor.a, 0.0f);
  EXPECT_FLOAT_EQ(board.currentColor.a, 0.0f);
  EXPECT_FLOAT_EQ(s.At(0, 0).spriteRenderer->color.a, 0.0f);
  // The layer's picture is the one tinted on a layered square.
  EXPECT_FLOAT_EQ(s.At(1, 0).GetSubSquare()->spriteRenderer->color.a, 0.0f);
  EXPECT_FLOAT_EQ(s.At(1, 0).spriteRenderer->color.a, 1.0f);
  EXPECT_FLOAT_EQ(s.At(0, 0).item()->GetSpriteRenderer()->color.a, 0.0f);
}

TEST(BoardFadeTest, TintMovesTenPercentPerFrameTowardsTheTarget) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0"}));
  // An instant change gives a known start at alpha 0; the gradual change that follows moves
  // nothing until a frame runs.
  board.SetAlpha(0.0f, true);
  board.SetAlpha(1.0f, false);
  EXPECT_FLOAT_EQ(board.currentColor.a, 0.0f);
  s.scene.Tick(0.02);
  EXPECT_NEAR(board.currentColor.a, 0.1f, 1e-6f);
  s.scene.Tick(0.02);
  // Each frame closes a tenth of the gap that is left, not a tenth of the whole: 0 + 0.1 * 1 =
  // 0.1, then 0.1 + 0.1 * 0.9 = 0.19.
  EXPECT_NEAR(board.currentColor.a, 0.19f, 1e-6f);
  EXPECT_NEAR(s.At(0, 0).spriteRenderer->color.a, 0.19f, 1e-6f);
  s.Run(10.0);
  // The gap shrinks by a factor of 0.9 per frame, so about 88 frames bring it below this
  // tolerance.
  EXPECT_NEAR(board.currentColor.a, 1.0f, 1e-4f);
  // Once there, the board is no longer repainted.
  s.At(0, 0).spriteRenderer->color = engine::Color::Red();
  s.scene.Tick(0.02);
  EXPECT_EQ(s.At(0, 0).spriteRenderer->color, engine::Color::Red());
}

// The outline around the board's edge fades with the squares: a hidden board leaves no
// frame behind, and the outline comes back with the fade-in.
TEST(BoardFadeTest, TheOutlineIsHiddenAndShownWithTheBoard) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 0", "0 0"}));
  // The pieces are collected once, before any fade, and the same pointers are checked after each
  // change. This holds because the board is not rebuilt in between.
  std::vector<const engine::SpriteRenderer*> outline;
  for (const Square* square : board.squaresArray) {
    for (const engine::GameObject* child : square->gameObject().children()) {
      if (child->name() == "Border")
        outline.push_back(child->GetComponent<engine::SpriteRenderer>());
    }
  }
  // The exact count also stops the loops below from passing on an empty list.
  ASSERT_EQ(outline.size(), 8u);  // two sides of each corner square
  board.SetAlpha(0.0f, true);
  for (const engine::SpriteRenderer* piece : outline)
    EXPECT_FLOAT_EQ(piece->color.a, 0.0f);
  board.SetAlpha(1.0f, false);
  s.Run(10.0);
  for (const engine::SpriteRenderer* piece : outline)
    EXPECT_NEAR(piece->color.a, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace duomatch::testing
