// Special pieces placed by a level, played on a real board: what striped pieces, packages
// and colour bombs take with them, and that the turn's activity still ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "engine/event.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "scoring/score_manager.h"
#include "support/swap_fixture.h"

namespace duomatch {
namespace {

// Swapping (3, 1) with (2, 1) makes 0 0 0 in row 1; no run at the start.
const std::vector<std::string> kBoard = {"12312", "00103", "23231", "31322"};

class SpecialPiecesTest : public testing::SwapFixture {
 protected:
  // kBoard with a piece of `kind` on (col, row), on the local turn.
  void StartWith(ItemsTypes kind, int kindCol, int kindRow) {
    NewScene();
    nlohmann::json table = testing::TableInfo();
    table["data"]["boardInfo"] =
        testing::EditedLevel(kBoard, [=](nlohmann::json& sq, int col, int row) {
          if (col == kindCol && row == kindRow)
            sq["item"]["ItemType"] = static_cast<int>(kind);
        });
    StartTable(table);
    TurnTo(0);
  }
  bool AtRest() const {
    const ScoreManager* scoring = ScoreManager::Singelton;
    return controller().gameStatus() == GameState::UserTurnFinished &&
           !controller().FindMatchesStarted && !controller().DragBlocked() && scoring != nullptr &&
           scoring->IsBoardStable();
  }
  int PiecesOfColour(std::int32_t colour) const {
    int count = 0;
    for (const BoardPiece* piece : board()->GetItems())
      count += piece->currentType != ItemsTypes::MULTICOLOR && piece->color() == colour ? 1 : 0;
    return count;
  }

  int plainEffectsEnded = 0;
  engine::ScopedSubscription ended{ScoreManager::OnPostItemsDestroyed,
                                   [this] { ++plainEffectsEnded; }};
};

TEST_F(SpecialPiecesTest, StripedPiecesAndPackagesTakeTheirLineOrSquareAlong) {
  struct Case {
    const char* name;
    ItemsTypes kind;
    int plainPiecesDestroyed;
  };
  // The run (0, 1), (1, 1), (2, 1) holds the special piece in its middle.
  const Case cases[] = {
      {"horizontal stripes: row 1", ItemsTypes::HORIZONTAL_STRIPED, 2 + 2},
      {"vertical stripes: column 1", ItemsTypes::VERTICAL_STRIPED, 2 + 3},
      {"package: the 3 x 3 around it", ItemsTypes::PACKAGE, 2 + 6},
      {"time bomb: nothing more", ItemsTypes::TimeBomb, 2},
  };
  for (const Case& c : cases) {
    StartWith(c.kind, 1, 1);
    ASSERT_EQ(PieceAt(1, 1).currentType, c.kind) << c.name;
    plainEffectsEnded = 0;
    PieceAt(3, 1).AutomatedMoveSwitchDirection(true, 1);
    ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900)) << c.name;
    EXPECT_EQ(plainEffectsEnded, c.plainPiecesDestroyed) << c.name;
    EXPECT_NE(board()->GetSquare(1, 1)->item(), nullptr) << c.name;  // refilled
    EXPECT_EQ(board()->GetSquare(1, 1)->item()->currentType, ItemsTypes::NONE) << c.name;
  }
}

TEST_F(SpecialPiecesTest, IngredientAtTheEndOfItsChainIsCollectedByTheCascade) {
  StartWith(ItemsTypes::INGREDIENT, 4, 3);  // the bottom row: no square after it
  Item& ingredient = PieceAt(4, 3);
  ASSERT_EQ(ingredient.currentType, ItemsTypes::INGREDIENT);
  PieceAt(3, 1).AutomatedMoveSwitchDirection(true, 1);
  ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900));
  EXPECT_FALSE(ingredient.gameObject().activeInHierarchy());
  ASSERT_NE(board()->GetSquare(4, 3)->item(), nullptr);  // the column came down after it
  EXPECT_EQ(board()->GetSquare(4, 3)->item()->currentType, ItemsTypes::NONE);
}

TEST_F(SpecialPiecesTest, IngredientWithASquareAfterItStays) {
  StartWith(ItemsTypes::INGREDIENT, 4, 2);
  Item& ingredient = PieceAt(4, 2);
  PieceAt(3, 1).AutomatedMoveSwitchDirection(true, 1);
  ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900));
  EXPECT_EQ(board()->GetSquare(4, 2)->item(), &ingredient);
}

TEST_F(SpecialPiecesTest, ColourBombTakesEveryPieceOfItsPartnersColour) {
  // The bomb on (4, 1) swaps with the colour-0 piece on (3, 1).
  StartWith(ItemsTypes::MULTICOLOR, 4, 1);
  const int zeros = PiecesOfColour(0);
  ASSERT_EQ(zeros, 3);
  Item& bomb = PieceAt(4, 1);
  const std::int32_t scoreBefore = ScoreManager::Singelton->myLocalScore;
  bomb.AutomatedMoveSwitchDirection(true, 1);
  ASSERT_TRUE(RunUntil([this] { return AtRest(); }, 1.0 / 60, 900));
  EXPECT_EQ(plainEffectsEnded, zeros);
  EXPECT_EQ(PiecesOfColour(0), 0);
  EXPECT_FALSE(bomb.gameObject().activeInHierarchy());
  // The pieces it took score like a match's.
  EXPECT_GT(ScoreManager::Singelton->myLocalScore, scoreBefore);
  EXPECT_EQ(MoveReports().size(), 1u);
}

}  // namespace
}  // namespace duomatch
