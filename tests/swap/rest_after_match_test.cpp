// Swaps whose matches leave nothing to fall: the turn's activity still ends, dragging is
// free again and the board reads as stable for the event tasks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "scoring/score_manager.h"
#include "support/swap_fixture.h"

namespace duomatch {
namespace {

// Rows from the top; swapping (3, 0) with (2, 0) makes 0 0 0 in the top row, swapping
// (3, 1) with (2, 1) makes 0 0 0 in row 1.
const std::vector<std::string> kTopRunBoard = {"0010", "0010", "2323", "3132"};

using testing::EditedLevel;
using SquareEdit = testing::LevelSquareEdit;

class RestAfterMatchTest : public testing::SwapFixture {
 protected:
  void StartLevel(const std::string& level) {
    NewScene();
    nlohmann::json table = testing::TableInfo();
    table["data"]["boardInfo"] = level;
    StartTable(table);
    TurnTo(0);
  }
  // Swaps the piece on (col, row) with its left neighbour, as a replayed move does.
  void SwapLeft(int col, int row) { PieceAt(col, row).AutomatedMoveSwitchDirection(true, 1); }
  bool AtRest() const {
    const ScoreManager* scoring = ScoreManager::Singelton;
    return controller().gameStatus() == GameState::UserTurnFinished &&
           !controller().FindMatchesStarted && !controller().DragBlocked() && scoring != nullptr &&
           scoring->IsBoardStable();
  }
  int Pieces() const { return static_cast<int>(board()->GetItems().size()); }
};

TEST_F(RestAfterMatchTest, MatchWithNothingToFallEndsTheTurnsActivity) {
  struct Case {
    const char* name;
    int row;  // of the run the swap makes
    SquareEdit edit;
  };
  const Case cases[] = {
      {"no entry square, a run in the top row", 0,
       [](nlohmann::json& sq, int, int) { sq["enterSquare"] = false; }},
      {"a run below undestroyable blocks", 1,
       [](nlohmann::json& sq, int col, int row) {
         if (row == 0 && col < 3) {
           sq["block"] = static_cast<int>(SquareTypes::UndestrBlock);
           sq["enterSquare"] = false;
         }
       }},
      {"a run below holes", 1,
       [](nlohmann::json& sq, int col, int row) {
         if (row == 0 && col < 3)
           sq["block"] = static_cast<int>(SquareTypes::NONE);
       }},
  };
  for (const Case& c : cases) {
    StartLevel(EditedLevel(kTopRunBoard, c.edit));
    const int before = Pieces();
    SwapLeft(3, c.row);
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 600)) << c.name;
    EXPECT_EQ(Pieces(), before - 3) << c.name;
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(SquareAt(col, c.row).item(), nullptr) << c.name << ", column " << col;
    EXPECT_EQ(ScoreManager::Singelton->destroyCount, 0) << c.name;
  }
}

TEST_F(RestAfterMatchTest, PieceKeptByItsWireDoesNotHoldTheDestructionCount) {
  // The top row's run has its middle piece in a wire cage of one layer.
  StartLevel(EditedLevel(kTopRunBoard, [](nlohmann::json& sq, int col, int row) {
    if (col == 1 && row == 0)
      sq["block"] = static_cast<int>(SquareTypes::WireBlock);
  }));
  Item& caged = PieceAt(1, 0);
  SwapLeft(3, 0);
  ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900));
  EXPECT_EQ(SquareAt(1, 0).item(), &caged);
  EXPECT_EQ(SquareAt(1, 0).type, SquareTypes::EmptySquare);  // the wire took the damage
  EXPECT_EQ(ScoreManager::Singelton->destroyCount, 0);
}

TEST_F(RestAfterMatchTest, SpiralPieceInAWireTakesTheDamageOnce) {
  // The run's middle piece is a spiral in a wire cage, matched before any cascade ran:
  // the wire passes the piece's destruction to its square, whose damage destroys the
  // spiral, which the wire passes back again.
  StartLevel(EditedLevel(kTopRunBoard, [](nlohmann::json& sq, int col, int row) {
    if (col == 1 && row == 0) {
      sq["block"] = static_cast<int>(SquareTypes::WireBlock);
      sq["item"]["ItemType"] = static_cast<int>(ItemsTypes::SPIRAL);
    }
  }));
  ASSERT_EQ(controller().destLoopIterations, 0);
  Item& spiral = PieceAt(1, 0);
  ASSERT_EQ(spiral.currentType, ItemsTypes::SPIRAL);
  SwapLeft(3, 0);
  ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900));
  // The cage lost its one wire and the cascade came to rest.
  EXPECT_EQ(SquareAt(1, 0).type, SquareTypes::EmptySquare);
  EXPECT_TRUE(SquareAt(1, 0).subSquares.empty());
}

TEST_F(RestAfterMatchTest, RunOfPiecesHeldForGoodByWiresEndsTheCascade) {
  // Three pieces in wire cages of two layers. A square takes damage once in a match
  // after the first cascade, so each cage keeps its last wire and its piece for good.
  StartLevel(EditedLevel(kTopRunBoard, [](nlohmann::json& sq, int col, int row) {
    if (row == 1 && col < 3) {
      sq["block"] = static_cast<int>(SquareTypes::WireBlock);
      sq["blockLayer"] = 2;
    }
  }));
  controller().destLoopIterations = 1;  // an earlier cascade ran
  const std::vector<Item*> caged = {&PieceAt(0, 1), &PieceAt(1, 1), &PieceAt(3, 1)};
  // The caged piece on (2, 1) swaps out to the right (only the partner's square must
  // let its piece go).
  PieceAt(2, 1).AutomatedMoveSwitchDirection(true, -1);
  ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900));
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(SquareAt(col, 1).item(), caged[static_cast<std::size_t>(col)]) << col;
    EXPECT_EQ(SquareAt(col, 1).type, SquareTypes::WireBlock) << col;
  }
}

TEST_F(RestAfterMatchTest, CascadeRunEndingOnAnIngredientEndsTheCascade) {
  // No entry squares, and column 1 is a hole above row 3. The swap's run in column 0 goes;
  // the column comes down and row 3 reads 0 0 and the ingredient of colour 0, a run the
  // cascade finds. The ingredient leaves only from a square with no square after it, so it
  // stays when its run goes, nothing falls after, and the scoring must not wait for the
  // ingredient's effect. In the second board row 4 comes down as a run too: the
  // ingredient falls into the bottom row and is collected there.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool collected;
  };
  const Case cases[] = {
      {"the square after it stays full", {"0123", "3201", "1230", "1002", "3120"}, false},
      {"the square after it empties", {"0123", "3201", "1230", "1002", "3130"}, true},
  };
  constexpr int kIngredientCol = 2, kIngredientRow = 3;
  for (const Case& c : cases) {
    StartLevel(EditedLevel(c.rows, [](nlohmann::json& sq, int col, int row) {
      sq["enterSquare"] = false;
      if (col == 1 && row < kIngredientRow)
        sq["block"] = static_cast<int>(SquareTypes::NONE);
      if (col == kIngredientCol && row == kIngredientRow)
        sq["item"]["ItemType"] = static_cast<int>(ItemsTypes::INGREDIENT);
    }));
    Item& ingredient = PieceAt(kIngredientCol, kIngredientRow);
    ASSERT_EQ(ingredient.currentType, ItemsTypes::INGREDIENT) << c.name;
    SwapLeft(1, 4);
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900)) << c.name;
    EXPECT_EQ(ScoreManager::Singelton->destroyCount, 0) << c.name;
    const auto pieces = board()->GetItems();
    const bool ingredientLeft = std::any_of(pieces.begin(), pieces.end(), [](const auto* piece) {
      return piece->currentType == ItemsTypes::INGREDIENT;
    });
    EXPECT_EQ(ingredientLeft, !c.collected) << c.name;
    if (!c.collected) {
      EXPECT_EQ(SquareAt(kIngredientCol, kIngredientRow).item(), &ingredient) << c.name;
      EXPECT_FALSE(ingredient.destroying) << c.name;
    }
  }
}

}  // namespace
}  // namespace duomatch
