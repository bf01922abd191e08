// Selections over the board, the line search, moving a resting piece on, and the copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/long_destroyable.h"
#include "board/square.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "items/color_component.h"
#include "items/item.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

// Square numbers of the pieces' squares, sorted: the group order is not defined.
std::vector<int> SquaresOf(const std::vector<BoardPiece*>& items) {
  std::vector<int> out;
  for (const BoardPiece* piece : items) {
    // Squares are numbered row by row from 0: column 2 of row 1 on a three-column board is 2 + 3 *
    // 1 = 5. A piece listed twice gives its number twice, so repeats show in the result.
    out.push_back(piece->square->col + piece->square->GetField()->maxCols() * piece->square->row);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<int> Numbers(const std::vector<Square*>& squares) {
  std::vector<int> out;
  for (const Square* s : squares) {
    // A null square becomes -1. Unlike SquaresOf this keeps the order it was given, so the tests
    // that use it check the order as well.
    out.push_back(s == nullptr ? -1 : s->col + s->GetField()->maxCols() * s->row);
  }
  return out;
}

TEST(GetItemsTest, FiltersSpecialMarkedAndDestroyingPieces) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 1 2", "3 # 0"}));
  // Squares 0, 1 and 2 each get one reason to be left out: a special type, a special type to come,
  // and a destruction under way. The first flag drops the first two and the last flag the third,
  // so both together leave 3 and 5. Square 4 is a hole and has no piece to list.
  s.At(0, 0).item()->currentType = ItemsTypes::PACKAGE;
  s.At(1, 0).item()->nextType = ItemsTypes::VERTICAL_STRIPED;
  s.At(2, 0).item()->destroying = true;
  EXPECT_EQ(SquaresOf(board.GetItems()), (std::vector<int>{0, 1, 2, 3, 5}));
  EXPECT_EQ(SquaresOf(board.GetItems(true, nullptr, true)), (std::vector<int>{3, 5}));
  EXPECT_EQ(SquaresOf(board.GetItems(false, nullptr, true)), (std::vector<int>{0, 1, 3, 5}));
  const std::vector<BoardPiece*> except{s.At(0, 1).item()};
  EXPECT_EQ(SquaresOf(board.GetItems(false, &except, false)), (std::vector<int>{0, 1, 2, 5}));
  // A piece named by two squares is listed once.
  s.At(2, 1).SetItem(s.At(0, 1).item());
  // Five squares name a piece, but (2, 1) now names the one from square 3, which leaves four
  // different pieces.
  EXPECT_EQ(board.GetItems().size(), 4u);
  EXPECT_EQ(SquaresOf(board.GetItemsByColor(3)), (std::vector<int>{3}));
  // Square 1 is not listed: its special type is still the next one, not the current one.
  EXPECT_EQ(SquaresOf(board.GetAllExtaItems()), (std::vector<int>{0}));
}

TEST(GetEmptySquaresTest, OnlySquaresAFedChainWillRefill) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"E E E 0", "0 U 0 0", "0 0 # 0", "0 0 0 0"}));
  for (Square* sq : board.squaresArray) {
    // Entry squares keep their pieces, because emptying one brings a placeholder in at once. That
    // is why none of them is in the expected list.
    if (!sq->isEnterPoint) {
      sq->SetItem(nullptr);
    }
  }
  // Column 0 is fed; column 1 is behind an undestroyable block; column 2 is split by a
  // hole; column 3 has no entry square.
  EXPECT_EQ(Numbers(board.GetEmptySquares()), (std::vector<int>{4, 6, 8, 12}));
}

TEST(GetEmptySquaresTest, AnEntrySquareBelowOrBeyondAHoleFeedsNothing) {
  BoardScene s;
  // Column 0 flows down, column 1 up. In each, the square past the hole finds its entry
  // square through the hole, and its chain runs on through another entry square
  // further down; nothing can ever fall into it.
  FieldBoard& board = s.Build(LevelFromRows({"E0 ^", "# ^E", "0 ^", "E0 #^", "0 ^E"}));
  for (Square* sq : board.squaresArray) {
    if (!sq->isEnterPoint) {
      sq->SetItem(nullptr);
    }
  }
  // These four checks make sure the trap is set: both squares do name an entry square. A search
  // that relied on that link alone would list squares 4 and 5 as well.
  ASSERT_TRUE(s.At(0, 2).linkedEnterSquare);
  ASSERT_TRUE(s.At(0, 2).enterSquare->isEnterPoint);
  ASSERT_TRUE(s.At(1, 2).linkedEnterSquare);
  ASSERT_TRUE(s.At(1, 2).enterSquare->isEnterPoint);
  // Only the squares below an entry square of their own chain wait: (1, 0) and (0, 4).
  EXPECT_EQ(Numbers(board.GetEmptySquares()), (std::vector<int>{1, 8}));
}

TEST(FindMatchesAroundTest, GroupOfSameColouredRestingPieces) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"1 1 0", "1 0 0", "2 1 1"}));
  Square& corner = s.At(0, 0);
  // The group bends around the corner, to square 1 on the right and square 3 below. The two pieces
  // of colour 1 in the last row do not touch it.
  EXPECT_EQ(SquaresOf(corner.FindMatchesAround(FindSeparating::NONE, 3)),
            (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(corner.FindMatchesAround(FindSeparating::HORIZONTAL, 4).empty());
  EXPECT_EQ(SquaresOf(s.At(2, 2).FindMatchesAround(FindSeparating::VERTICAL, 2)),
            (std::vector<int>{7, 8}));
  // Found pieces are remembered twice each by the board.
  EXPECT_EQ(board.countedSquares.size(), 2u * 3 + 2u * 3 + 2u * 2);
}

TEST(FindMatchesAroundTest, PieceThatCannotMatchEndsOrPreventsTheGroup) {
  struct Case {
    const char* name;
    std::function<void(BoardScene&)> change;
    std::vector<int> group;
  };
  const std::vector<Case> cases = {
      {"Placeholder", [](BoardScene& s) { s.At(0, 0).item()->Combinable = false; }, {}},
      {"FallingNeighbour", [](BoardScene& s) { s.At(1, 0).item()->falling = true; }, {0, 3, 6}},
      {"DestroyingNeighbour",
       [](BoardScene& s) { s.At(0, 1).item()->destroying = true; },
       {0, 1, 2}},
      {"ColourBomb",
       [](BoardScene& s) { s.At(1, 0).item()->currentType = ItemsTypes::MULTICOLOR; },
       {0, 3, 6}},
      {"Ingredient",
       [](BoardScene& s) { s.At(0, 1).item()->currentType = ItemsTypes::INGREDIENT; },
       {0, 1, 2}},
      {"OnlyFallingWithoutJustCreated", [](BoardScene& s) { s.host.onlyFallingSearch = true; }, {}},
  };
  for (const Case& c : cases) {
    // The changes are not undone, so each case needs a board of its own.
    BoardScene s;
    // Colour 1 forms an angle with its corner at (0, 0): squares 0, 1, 2 along the top and 0, 3, 6
    // down the side. Spoiling 1 or 3 also cuts off the piece behind it, so the other arm remains,
    // still 3 long. Spoiling the corner itself leaves nothing.
    s.Build(LevelFromRows({"1 1 1", "1 0 2", "1 2 0"}));
    c.change(s);
    EXPECT_EQ(SquaresOf(s.At(0, 0).FindMatchesAround(FindSeparating::NONE, 3)), c.group) << c.name;
  }
}

TEST(FindMatchesAroundTest, RestrictionsSeparateGroups) {
  BoardScene s;
  // Three pieces of one colour lie side by side, but the first has another direction mark than the
  // other two. The row therefore splits into one and two, and a search for 3 from the first piece
  // finds nothing.
  s.Build(LevelFromRows({"v1 ^1 ^1"}));
  EXPECT_TRUE(s.At(0, 0).FindMatchesAround(FindSeparating::NONE, 3).empty());
  EXPECT_EQ(SquaresOf(s.At(1, 0).FindMatchesAround(FindSeparating::NONE, 2)),
            (std::vector<int>{1, 2}));
}

TEST(GetMatchesTest, EveryGroupOnceColumnByColumn) {
  BoardScene s;
  // Column 0 is walked first and gives the top row, then the 2s below it; column 1 gives the 3s, a
  // group of four that turns the corner to square 11. The two 0s at squares 5 and 8 are too few.
  // The order of the groups is checked, the order within a group is not.
  FieldBoard& board = s.Build(LevelFromRows({"1 1 1", "2 3 0", "2 3 0", "2 3 3"}));
  const std::vector<std::vector<BoardPiece*>> groups = board.GetMatches(FindSeparating::NONE, 3);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(SquaresOf(groups[0]), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SquaresOf(groups[1]), (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(SquaresOf(groups[2]), (std::vector<int>{4, 7, 10, 11}));
}

TEST(RandomSelectionTest, RandomItemsAreDistinctPlainPieces) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 1 2", "3 0 1"}));
  s.At(0, 0).item()->currentType = ItemsTypes::PACKAGE;
  // Square 0 is special, which leaves five plain pieces. A negative count gives none, and 9 gives
  // the five there are.
  for (int count : {-1, 0, 3, 5, 9}) {
    const std::vector<BoardPiece*> picked = board.GetRandomItems(count);
    EXPECT_EQ(picked.size(), static_cast<std::size_t>(std::clamp(count, 0, 5)));
    std::vector<int> squares = SquaresOf(picked);
    // SquaresOf returns sorted numbers, so a piece picked twice would stand next to itself.
    EXPECT_EQ(std::adjacent_find(squares.begin(), squares.end()), squares.end());
    EXPECT_EQ(std::find(squares.begin(), squares.end(), 0), squares.end());
  }
}

TEST(RandomSelectionTest, SimpleRowIsOneRowOfFreeSquaresBetweenFreeSquares) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 0 0 0", "0 0 S 0", "0 0 0 0", "0 0 0 0"}));
  // The row is drawn at random, so several draws are made and either answer is accepted. Rows 0
  // and 3 lie at the border and are not among the answers.
  for (int draw = 0; draw < 10; ++draw) {
    const std::vector<Square*> row = board.GetSimpleItemsInRow(2);
    ASSERT_EQ(row.size(), 2u);
    const std::vector<int> numbers = Numbers(row);
    // Row 1 is missing its solid square; row 2 has the solid above its third square.
    EXPECT_TRUE(numbers == (std::vector<int>{4, 5}) || numbers == (std::vector<int>{8, 9}))
        << numbers[0] << "," << numbers[1];
  }
  BoardScene flat;
  FieldBoard& one = flat.Build(LevelFromRows({"0 0 0"}));
  // A single row has no row above or below it, so there is nothing to draw from and the call
  // throws.
  EXPECT_THROW(one.GetSimpleItemsInRow(2), std::out_of_range);
}

TEST(NeighbourhoodTest, SquaresAroundRepeatAtTheBorder) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 0 0", "0 0 0", "0 0 0"}));
  EXPECT_EQ(Numbers(board.GetSquaresAroundSquare(s.At(1, 1))),
            (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // Positions outside the grid are clamped to it. Around (0, 0) the columns -1, 0, 1 become 0, 0,
  // 1, and so do the rows, which gives 0, 0, 1 twice and then 3, 3, 4. The square itself is part
  // of the result.
  EXPECT_EQ(Numbers(board.GetSquaresAroundSquare(s.At(0, 0))),
            (std::vector<int>{0, 0, 1, 0, 0, 1, 3, 3, 4}));
}

TEST(NeighbourhoodTest, PiecesAroundAreFoundByLineCasts) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0 1 2", "3 # 0", "1 2 3"}));
  s.Run(0.02);
  const std::vector<BoardPiece*> around = board.GetItemsAround8(s.At(0, 1));
  // Positions (-1, 0) .. (1, 2) clamped: the pieces at 0, 0, 1, 3, 3, hole (the cast from
  // the centre to the hole finds the centre's piece), 6, 6, 7.
  EXPECT_EQ(SquaresOf(around), (std::vector<int>{0, 0, 1, 3, 3, 3, 6, 6, 7}));
  // The larger query returns one entry more than the smaller one, even though the centre's piece
  // is already in the smaller list through clamping and the hole.
  EXPECT_EQ(board.GetItemsAround9(s.At(0, 1)).size(), around.size() + 1);
}

TEST(NeighbourhoodTest, DestroyItemsAroundAsksForPiecesAndDamagesSquares) {
  BoardScene s;
  RecordingPieceActions actions;
  FieldBoard& board = s.Build(LevelFromRows({"S 1 2", "3 0 0", "1 2 3"}));
  s.Run(0.02);
  BoardPiece* cause = s.At(2, 2).item();
  board.DestroyItemsAround(s.At(1, 1), cause);
  // The list has ten entries with the centre's piece, 4, three times. Square 0 is solid and adds
  // no piece of its own; as with the hole in the test above, the cast towards it ends at the
  // centre's piece.
  EXPECT_EQ(SquaresOf(actions.destroyed), (std::vector<int>{1, 2, 3, 4, 4, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(std::all_of(actions.causes.begin(), actions.causes.end(),
                          [cause](const BoardPiece* c) { return c == cause; }));
  // The solid block is damaged directly, without a piece to ask: its one layer is gone.
  EXPECT_TRUE(s.At(0, 0).subSquares.empty());
}

TEST(ColumnAndOrderQueriesTest, TopSquareBottomOrderAndLonelyPieces) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"E S E #", "E 0 W #", "0 # 0 0"}));
  // The solid block at (1, 0) and the holes above (3, 2) are passed over. Columns outside 0 to 3
  // give null instead of failing.
  EXPECT_EQ(board.GetTopSquareInCol(1), &s.At(1, 1));
  EXPECT_EQ(board.GetTopSquareInCol(2), &s.At(2, 0));
  EXPECT_EQ(board.GetTopSquareInCol(3), &s.At(3, 2));
  EXPECT_EQ(board.GetTopSquareInCol(4), nullptr);
  EXPECT_EQ(board.GetTopSquareInCol(-1), nullptr);
  // The wire cage and the piece with no open neighbour.
  s.At(1, 1).SetItem(nullptr);
  BoardScene island;
  FieldBoard& alone = island.Build(LevelFromRows({"0 #", "# 0"}));
  // The two pieces touch only at a corner, which does not count as a neighbour.
  EXPECT_EQ(SquaresOf(alone.GetLonelyItemsOrCage()), (std::vector<int>{0, 3}));
  EXPECT_EQ(SquaresOf(board.GetLonelyItemsOrCage()), (std::vector<int>{6}));
  // Chains bottom up, in the order they are listed (a chain listed twice gives its
  // pieces twice; the holes above (3, 2) head nothing, so it heads its own chain once),
  // each piece numbered by its place in its chain.
  std::vector<int> ordered;
  for (const BoardPiece* piece : board.GetItemsFromBottomOrder()) {
    ordered.push_back(piece->square->col + 4 * piece->square->row);
  }
  EXPECT_EQ(ordered, (std::vector<int>{8, 4, 0, 10, 6, 2, 8, 4, 11}));
  // Counted from 0 at the bottom: in column 0 square 8 is 0, square 4 is 1 and square 0 is 2. The
  // shorter chain that starts at square 4 gives its two pieces the same numbers, so listing them
  // again changes nothing.
  EXPECT_EQ(s.At(0, 0).item()->orderInSequence, 2);
  EXPECT_EQ(s.At(2, 1).item()->orderInSequence, 1);
}

TEST(CheckFallOutTest, RestingPieceMovesToTheFarthestEmptySquare) {
  BoardScene s;
  RecordingPieceActions actions;
  s.Build(LevelFromRows({"E1", "2", "3", "0"}));
  BoardPiece* top = s.At(0, 1).item();
  // Two squares in a row are emptied, so that a piece which stopped at the first free one would be
  // caught.
  s.At(0, 2).SetItem(nullptr);
  s.At(0, 3).SetItem(nullptr);
  s.At(0, 1).CheckFallOut();
  EXPECT_EQ(s.At(0, 1).item(), nullptr);
  EXPECT_EQ(s.At(0, 3).item(), top);
  EXPECT_EQ(top->square, &s.At(0, 3));
  EXPECT_EQ(top->previousSquare, &s.At(0, 1));
  // The square changes hands at once, while the piece itself still has to travel; the flag and the
  // recorded fall stand for that motion.
  EXPECT_TRUE(top->needFall);
  ASSERT_EQ(actions.falls.size(), 1u);
  // The path names each square on the way, beginning with the one the piece leaves.
  EXPECT_EQ(actions.falls[0].path, (std::vector<Square*>{&s.At(0, 1), &s.At(0, 2), &s.At(0, 3)}));
}

TEST(CheckFallOutTest, EntrySquareRefillsWhenItsPieceMovesOn) {
  BoardScene s;
  RecordingPieceActions actions;
  s.Build(LevelFromRows({"E1", "2"}));
  BoardPiece* first = s.At(0, 0).item();
  s.At(0, 1).SetItem(nullptr);
  s.At(0, 0).CheckFallOut();
  EXPECT_EQ(s.At(0, 1).item(), first);
  ASSERT_NE(s.At(0, 0).item(), nullptr);
  // The colour tells the refill from the old piece, which now belongs to the square below.
  EXPECT_EQ(s.At(0, 0).item()->color(), kPlaceholderColor);
  EXPECT_EQ(actions.falls.size(), 2u);  // the refill falls in, the old piece moves on
}

TEST(CheckFallOutTest, PieceNearItsCentreMovesOnAndOneFartherAwayWaits) {
  // A piece counts as settled within 0.3 of its square's centre.
  struct Case {
    float offset;
    bool movesOn;
  };
  // The square below is empty in each case, so the distance alone decides. The values 0.29 and
  // 0.31 enclose the limit from both sides.
  for (const Case c : {Case{0.0f, true}, Case{0.2f, true}, Case{0.29f, true}, Case{0.31f, false}}) {
    BoardScene s;
    RecordingPieceActions actions;
    s.Build(LevelFromRows({"1", "2"}));
    s.At(0, 1).SetItem(nullptr);
    BoardPiece* piece = s.At(0, 0).item();
    engine::Transform& t = piece->transform();
    t.SetPosition(t.position() + engine::Vec3{0, -c.offset, 0});
    s.At(0, 0).CheckFallOut();
    EXPECT_EQ(s.At(0, 1).item() == piece, c.movesOn) << c.offset;
    EXPECT_EQ(actions.falls.size(), c.movesOn ? 1u : 0u) << c.offset;
  }
}

TEST(CheckFallOutTest, NothingMovesWhenHeldOrBlockedOrAway) {
  struct Case {
    const char* name;
    std::function<void(BoardScene&)> change;
  };
  const std::vector<Case> cases = {
      {"FallsHeldBack", [](BoardScene& s) { s.host.holdFalls = true; }},
      {"PieceAwayFromTheCentre",
       [](BoardScene& s) {
         engine::Transform& t = s.At(0, 0).item()->transform();
         // A shift of 0.4 is beyond the 0.3 within which a piece counts as settled, here sideways
         // instead of downwards.
         t.SetPosition(t.position() + engine::Vec3{0.4f, 0, 0});
       }},
      {"NothingFreeBelow", [](BoardScene& s) { s.At(0, 1).SetItem(&s.TakePiece()); }},
  };
  for (const Case& c : cases) {
    BoardScene s;
    RecordingPieceActions actions;
    s.Build(LevelFromRows({"1", "2"}));
    s.At(0, 1).SetItem(nullptr);
    // Applied after the lower square is emptied, because one of the changes fills it again.
    c.change(s);
    BoardPiece* piece = s.At(0, 0).item();
    s.At(0, 0).CheckFallOut();
    EXPECT_EQ(s.At(0, 0).item(), piece) << c.name;
    EXPECT_TRUE(actions.falls.empty()) << c.name;
  }
  BoardScene caged;
  RecordingPieceActions actions;
  // The cage is part of the level text and not a change to a built board, so this case stands
  // outside the table.
  caged.Build(LevelFromRows({"W1", "2"}));
  caged.At(0, 1).SetItem(nullptr);
  caged.At(0, 0).CheckFallOut();
  EXPECT_NE(caged.At(0, 0).item(), nullptr);
}

// A full board answers for all its resting pieces at once; the answer must not outlive
// a square that empties, whichever way it empties.
TEST(CheckFallOutTest, PieceMovesOnOnceAFullBoardHasAnEmptySquareAgain) {
  struct Case {
    const char* name;
    std::function<void(BoardScene&)> empty;
  };
  const std::vector<Case> cases = {
      {"PieceTakenOff", [](BoardScene& s) { s.At(0, 1).SetItem(nullptr); }},
      {"PieceFreed",
       [](BoardScene& s) {
         // The square is not touched here: the piece's object goes away by itself, and the board
         // has to notice that it is no longer full.
         s.scene.Destroy(s.At(0, 1).item()->gameObject());
         s.scene.Tick(0.01);
       }},
  };
  for (const Case& c : cases) {
    BoardScene s;
    RecordingPieceActions actions;
    FieldBoard& board = s.Build(LevelFromRows({"1", "2"}));
    BoardPiece* piece = s.At(0, 0).item();
    ASSERT_TRUE(board.EverySquareHoldsAPiece()) << c.name;
    // This call on a full board matters although nothing moves: it lets the board give its answer
    // for all pieces once, so that the second call would meet a stale one if it were kept.
    s.At(0, 0).CheckFallOut();
    EXPECT_EQ(s.At(0, 0).item(), piece) << c.name;
    c.empty(s);
    EXPECT_FALSE(board.EverySquareHoldsAPiece()) << c.name;
    s.At(0, 0).CheckFallOut();
    EXPECT_EQ(s.At(0, 1).item(), piece) << c.name;
  }
}

// A square remembers its piece as last resolved: the memory must not outlive the piece,
// and a square must not lose its piece when some other object is freed.
TEST(SquarePieceTest, NoneOnceThePieceIsFreedAndKeptThroughOtherFrees) {
  BoardScene s;
  s.Build(LevelFromRows({"1", "2"}));
  Square& top = s.At(0, 0);
  BoardPiece* piece = top.item();
  ASSERT_NE(piece, nullptr);
  // Frees an object that has nothing to do with the square. The square may have to look its piece
  // up again, but it must find the same one.
  s.scene.Destroy(s.scene.CreateObject("Other"));
  s.scene.Tick(0.01);
  EXPECT_EQ(top.item(), piece);
  s.scene.Destroy(piece->gameObject());
  s.scene.Tick(0.01);
  EXPECT_EQ(top.item(), nullptr);
  Item& next = s.TakePiece();
  // A square that has lost its piece this way must still accept a new one.
  top.SetItem(&next);
  EXPECT_EQ(top.item(), &next);
}

// A long destruction under the test's control: whether it can start and whether it has finished
// are plain fields, and the priority is fixed when it is made. The second part calls back at once,
// so no time has to pass.
class SlowDestruction : public engine::Component, public ILongDestroyable {
 public:
  explicit SlowDestruction(int priority) : priority_(priority) {}
  void SecondPartDestroyAnimation(std::function<void()> callback) override { callback(); }
  bool CanBeStarted() const override { return canStart; }
  bool IsAnimationFinished() const override { return finished; }
  std::int32_t GetPriority() const override { return priority_; }
  bool canStart = true;
  bool finished = false;

 private:
  int priority_;
};

TEST(DestroyingItemsTest, RunningLongDestructionsByPriority) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"0"}));
  EXPECT_FALSE(board.DestroyingItemsExist());
  // Created in the reverse order of their priorities, so that a list in creation order would fail.
  // The three below have priority 0 and would come first if their state did not keep them out.
  auto& late = s.scene.CreateObject("late").AddComponent<SlowDestruction>(5);
  auto& early = s.scene.CreateObject("early").AddComponent<SlowDestruction>(1);
  auto& done = s.scene.CreateObject("done").AddComponent<SlowDestruction>(0);
  auto& waiting = s.scene.CreateObject("waiting").AddComponent<SlowDestruction>(0);
  auto& hidden = s.scene.CreateObject("hidden").AddComponent<SlowDestruction>(0);
  done.finished = true;
  waiting.canStart = false;
  hidden.gameObject().SetActive(false);
  const std::vector<ILongDestroyable*> running = board.GetDestroyingItems();
  // A lower number comes first. Finished, not yet startable and inactive ones are left out.
  EXPECT_EQ(running, (std::vector<ILongDestroyable*>{&early, &late}));
  EXPECT_TRUE(board.DestroyingItemsExist());
}

TEST(JustCreatedItemsTest, PiecesWaitingToFallIn) {
  BoardScene s;
  RecordingPieceActions actions;
  FieldBoard& board = s.Build(LevelFromRows({"E1 E2"}));
  s.At(0, 0).SetItem(nullptr);  // a placeholder falls in
  const std::vector<BoardPiece*> created = board.GetJustCreatedItems();
  // Square (1, 0) is an entry square too, but its piece came with the level and does not count as
  // just created.
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0], s.At(0, 0).item());
  // Once the piece is falling it no longer waits, and the list is empty again.
  created[0]->falling = true;
  EXPECT_TRUE(board.GetJustCreatedItems().empty());
}

TEST(DevelopmentAidsTest, MarmaladeGoesToTwoPlainPiecesThatWereNotPlaced) {
  BoardScene s;
  RecordingPieceActions actions;
  FieldBoard& board = s.Build(LevelFromRows({"0 1 2", "3 0 1"}));
  // Each piece of the top row is ruled out in its own way: placed by the tutorial, already
  // special, or being destroyed. That leaves squares 3, 4 and 5 for the two picks, whichever they
  // turn out to be.
  s.At(0, 0).item()->tutorialItem = true;
  s.At(1, 0).item()->currentType = ItemsTypes::PACKAGE;
  s.At(2, 0).item()->destroying = true;
  board.CreateMarmalade();
  std::vector<int> turned;
  for (const Square* sq : board.squaresArray) {
    // The pieces are marked through the type to come, so currentType would not show the choice.
    if (sq->item()->nextType == ItemsTypes::MARMALADE) {
      turned.push_back(sq->col + 3 * sq->row);
    }
  }
  ASSERT_EQ(turned.size(), 2u);
  for (int n : turned) {
    EXPECT_GE(n, 3);
  }
}

TEST(DevelopmentAidsTest, TestItemsPaintTheFourMiddleSquares) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows(std::vector<std::string>(6, "1 1 1 1 1 1")));
  board.CreateTestItems();
  // Rows are separated by slashes. The four squares are columns 3 and 4 of rows 3 and 4, painted
  // with colour 0 on a board that is otherwise all 1.
  EXPECT_EQ(s.Colours(), "111111/111111/111111/111001/111001/111111");
  BoardScene small;
  small.Build(LevelFromRows({"1 1", "1 1"}));
  small.board().CreateTestItems();  // outside the grid: nothing
  EXPECT_EQ(small.Colours(), "11/11");
}

TEST(DeepCopyTest, CopyHoldsCopiesOfTheSquares) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"E1 2", "3 #"}));
  FieldBoard& copy = board.DeepCopy();
  ASSERT_EQ(copy.squaresArray.size(), 4u);
  for (std::size_t n = 0; n < 4; ++n) {
    const Square* original = board.squaresArray[n];
    const Square* twin = copy.squaresArray[n];
    // Each square is a new object, but what it points to is not copied: the twin names the same
    // piece and the same next square as the original. Following nextSquare from the copy therefore
    // leads back into the original board.
    EXPECT_NE(twin, original);
    EXPECT_EQ(twin->col, original->col);
    EXPECT_EQ(twin->type, original->type);
    EXPECT_EQ(twin->item(), original->item());
    EXPECT_EQ(twin->nextSquare, original->nextSquare);
  }
  EXPECT_EQ(copy.fieldData, board.fieldData);
  EXPECT_EQ(copy.GetSquareSequence().size(), board.GetSquareSequence().size());
}

}  // namespace
}  // namespace duomatch::testing
