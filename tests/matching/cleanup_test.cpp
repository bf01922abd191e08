// The start-up clean-up: matched pieces are recoloured until nothing matches, then the
// board is shown and the status moves on once no piece falls.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "items/combine_cleanup.h"
#include "items/item.h"
#include "match_board.h"

namespace duomatch::testing {
namespace {

// The hardest start: every row and column is a run, so all 81 pieces match at once.
const std::vector<std::string> kAllOneColour(9, "000000000");

// Runs a new scan, so it changes the manager's state. The scan stands left of `||` and is finished
// before match3Combines is read.
bool AnyMatch(MatchBoard& board) {
  return !board.manager.GetCombines(board.board(), false, ItemsTypes::NONE).empty() ||
         !board.manager.match3Combines.empty();
}

// Comparing with a one-element list also checks that the status was announced exactly once.
const std::vector<GameState> kWaitForPopup = {GameState::WaitForPopup};

TEST(Cleanup, BoardCreationStartsItAndAQuietBoardIsLeftAlone) {
  MatchBoard board;
  // Must be set before Build, because creating the board is what starts the clean-up.
  board.host.runCleanup = true;
  board.Build({"0101", "1010", "2323"});
  const std::string before = board.Colours();
  EXPECT_TRUE(board.host.statuses.empty());
  board.Frames(3);
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
  EXPECT_EQ(board.Colours(), before);
  // Further frames must not announce the status again.
  board.Frames(5);
  EXPECT_EQ(board.host.statuses.size(), 1u);
}

TEST(Cleanup, StatusWaitsForTheLastFall) {
  MatchBoard board;
  board.host.runCleanup = true;
  // The piece at column 1, row 1 starts out falling. Ten frames pass without a status, and
  // clearing its flag lets the status through.
  board.Build({"0101", "1a10", "2323"});
  board.Frames(10);
  EXPECT_TRUE(board.host.statuses.empty());
  board.PieceAt(1, 1).falling = false;
  board.Frames(2);
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
}

TEST(Cleanup, MatchedPiecesAreRecolouredUntilNoneMatch) {
  MatchBoard board;
  board.host.runCleanup = true;
  board.Build({"2221", "2010", "2101", "1010", "3330"});
  // Leaves room for several rounds, since a newly drawn colour can form another match.
  board.Frames(30);
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
  EXPECT_FALSE(AnyMatch(board));
  // Pieces outside the matches keep the level's colours.
  const std::string after = board.Colours();
  for (const auto& [col, row, colour] : std::vector<std::tuple<int, int, char>>{
           {3, 0, '1'}, {1, 1, '0'}, {3, 3, '0'}, {3, 4, '0'}}) {
    // Colours() joins the rows with a slash, so a row of four takes five characters: column 3, row
    // 4 is at index 23.
    EXPECT_EQ(after[static_cast<std::size_t>(row * 5 + col)], colour) << col << ", " << row;
  }
}

TEST(Cleanup, FullBoardOfOneColourEndsWithoutMatches) {
  MatchBoard board;
  board.host.runCleanup = true;
  board.Build(kAllOneColour);
  board.Frames(200);
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
  EXPECT_FALSE(AnyMatch(board));
}

TEST(Cleanup, SameSeedSameBoard) {
  std::string colours[2];
  for (std::string& out : colours) {
    MatchBoard board;
    // Seeding just before Build makes both rounds draw the same sequence; otherwise the second
    // board would go on from where the first one stopped.
    engine::Rng().Seed(42);
    board.host.runCleanup = true;
    board.Build(kAllOneColour);
    board.Frames(200);
    out = board.Colours();
  }
  EXPECT_EQ(colours[0], colours[1]);
}

TEST(Cleanup, PrePlacedPiecesKeepTheirColour) {
  MatchBoard board;
  // Columns 0 to 3 of the top row form a run of four. With columns 0 and 2 fixed, only 1 and 3 can
  // be recoloured to break it.
  board.Build({"22221", "01010", "10101"});
  board.PieceAt(0, 0).tutorialItem = true;
  board.PieceAt(2, 0).tutorialItem = true;
  // Started by hand because the pieces can be marked only once Build has made them. The callback
  // refers to `board` and runs in later frames, so the board must outlive them.
  StartDeleteMatches(board.board(), board.manager,
                     [&](GameState s) { board.host.statuses.push_back(s); });
  board.Frames(30);
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
  EXPECT_FALSE(AnyMatch(board));
  EXPECT_EQ(board.PieceAt(0, 0).color(), 2);
  EXPECT_EQ(board.PieceAt(2, 0).color(), 2);
}

// No piece of the run may change, so recolouring can never clear it. The clean-up has to give up
// and still announce the status, or the game would wait forever.
TEST(Cleanup, RunOfPrePlacedPiecesIsLeftWithAWarning) {
  MatchBoard board;
  board.Build({"2221", "0101", "1010"});
  for (int col = 0; col < 3; ++col) {
    board.PieceAt(col, 0).tutorialItem = true;
  }
  StartDeleteMatches(board.board(), board.manager,
                     [&](GameState s) { board.host.statuses.push_back(s); });
  board.Frames(10);
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
  EXPECT_EQ(board.Colours(), "2221/0101/1010");
  EXPECT_TRUE(board.logs.sink().Contains(engine::LogLevel::Warning, "pre-placed"));
}

TEST(Cleanup, HiddenPiecesAreShown) {
  MatchBoard board;
  board.Build({"0101", "1010", "2323"});
  Item& hidden = board.PieceAt(2, 1);
  // The board has no match, so the piece must be shown again even when nothing is recoloured.
  hidden.gameObject().SetActive(false);
  StartDeleteMatches(board.board(), board.manager,
                     [&](GameState s) { board.host.statuses.push_back(s); });
  board.Frames(3);
  EXPECT_TRUE(hidden.gameObject().activeSelf());
  EXPECT_EQ(board.host.statuses, kWaitForPopup);
}

TEST(Cleanup, RecolouringSkipsPrePlacedPieces) {
  MatchBoard board;
  board.Build({"0000", "0000"});
  board.PieceAt(1, 0).tutorialItem = true;
  // Calls the recolouring step directly, with no frames or scan. The first list mixes a pre-placed
  // piece with an ordinary one, so the skip must work per piece and not per list.
  std::vector<std::vector<Item*>> lists = {{&board.PieceAt(0, 0), &board.PieceAt(1, 0)},
                                           {&board.PieceAt(2, 0), &board.PieceAt(3, 0)}};
  // Recolour until every other piece has left colour 0 (each draw may give 0 again).
  for (int i = 0; i < 50; ++i) {
    ChangeFoundCombines(lists);
  }
  EXPECT_EQ(board.PieceAt(1, 0).color(), 0);
  int changed = 0;
  for (int col : {0, 2, 3}) {
    changed += board.PieceAt(col, 0).color() != 0 ? 1 : 0;
  }
  // One changed piece is enough, because the last draw of any piece may have given 0 again.
  EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace duomatch::testing
