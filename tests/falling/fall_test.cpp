// Falls on small boards: where pieces come to rest, what the board hears, the path, the
// fall task's rules (claiming, spacing, pauses, teleports) and refills at any frame rate.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/event.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "items/item.h"
#include "support/piece_board.h"

namespace duomatch {
namespace {

using testing::PieceBoard;

// Frame length of a 60 fps run, in seconds. Tests that look at the state after a fixed number of
// frames depend on it, such as the twelve sampled frames of the held-falls test.
constexpr double k60 = 1.0 / 60.0;

// Drops z on purpose: a resting piece is drawn 0.2 in front of its square, so a full 3D comparison
// with the square's position would fail even when the piece sits exactly on it.
engine::Vec2 Pos(const engine::Component& c) {
  return c.transform().position().xy();
}

void ExpectNear(engine::Vec3 actual, engine::Vec3 expected) {
  EXPECT_LT(engine::Distance(actual, expected), 1e-4f)
      << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
      << expected.y << ", " << expected.z << ")";
}

// Gives rows the form that Colours returns, so {"12", "34"} becomes "12/34". The separator depends
// on the text so far being non-empty, so an empty first row would leave no slash behind.
std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows)
    out += (out.empty() ? "" : "/") + row;
  return out;
}

// Counts a piece's reports and passes them on to the board.
struct CountingListener : OnFallListener {
  explicit CountingListener(FieldBoard& b) : board(b) {}
  void OnFallStarted(BoardPiece* item) override {
    // Counts first, then forwards. A test puts this listener in the piece's fallListener, so
    // without the forwarding the board would not hear of this piece and its falling state and
    // match searches would go wrong.
    ++starts;
    board.OnFallStarted(item);
  }
  void OnFallStopped(BoardPiece* item) override {
    ++stops;
    board.OnFallStopped(item);
  }
  FieldBoard& board;
  int starts = 0;
  int stops = 0;
};

// Everything the board announced about falls, in order.
struct FallNotes {
  // The subscription captures this, so the object must stay where it was made. The event is a
  // static of FieldBoard, not tied to one board, so create the notes just before the falls that a
  // test wants to record.
  FallNotes()
      : sub(FieldBoard::OnCandiesFallingStateChanged, [this](bool f) { notes.push_back(f); }) {}
  // Declared before sub, so the vector exists before the callback can run and is still there while
  // the subscription is being destroyed.
  std::vector<bool> notes;
  engine::ScopedSubscription sub;
};

// A level of single-character cells: a digit is a piece of that colour, '.' an empty
// square, '#' a hole. With `entryTopRow` the first row is made of entry squares.
struct Grid {
  std::vector<std::string> rows;
  bool entryTopRow = false;
};

// Turns each character into one token of a level row and separates the tokens with spaces. With
// entryTopRow, a first row "1." becomes "E1 E0", and the second square is emptied after the build.
void BuildGrid(PieceBoard& b, const Grid& grid) {
  std::vector<std::string> level;
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    std::string line;
    for (char c : grid.rows[r]) {
      if (!line.empty())
        line += ' ';
      if (grid.entryTopRow && r == 0)
        line += 'E';
      // An empty square is first built with a piece of colour 0, which the second pass removes.
      line += c == '.' ? '0' : c;
    }
    level.push_back(line);
  }
  b.Build(level);
  // Clearing needs the built squares, so it is a pass of its own after Build. No frame runs in
  // between, so nothing has fallen yet when a test gets the board.
  for (std::size_t r = 0; r < grid.rows.size(); ++r) {
    for (std::size_t c = 0; c < grid.rows[r].size(); ++c) {
      if (grid.rows[r][c] == '.')
        b.Clear(static_cast<int>(c), static_cast<int>(r));
    }
  }
}

// Settling.

struct SettleCase {
  const char* name;
  Grid before;
  std::string after;  // BoardScene::Colours form: rows joined by '/'
};

class SettleTest : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleTest, PiecesComeToRestInTheLowestFreeSquares) {
  PieceBoard b;
  BuildGrid(b, GetParam().before);
  // A new board can count as at rest before its first resting check has started any fall. Asking
  // for more than 0.1 s, about six frames, keeps the test from passing on the untouched board.
  ASSERT_TRUE(b.RunUntil([&] { return b.AtRest() && b.time() > 0.1; }, 10, k60));
  // The condition is never true, so this simply runs 0.2 s more. A landed piece waits a moment
  // before it snaps onto its square, and the exact position check below needs that snap to be
  // over.
  b.RunUntil([] { return false; }, 0.2, k60);
  EXPECT_EQ(b.s.Colours(), GetParam().after);
  // Every piece sits on its own square, exactly at the square's position.
  for (Item* piece : b.ActivePieces()) {
    ASSERT_NE(piece->square, nullptr);
    EXPECT_EQ(piece->square->item(), piece);
    EXPECT_LT(engine::Distance(Pos(*piece), Pos(*piece->square)), 1e-4f);
  }
}

// A refill shows as colour 4. In RefillsAbovePiecesThatFell the 1 drops from row 1 to row 3 and
// three new pieces fill rows 0 to 2, giving 4/4/4/1. In HoleStopsTheFall the 1 stays above the
// hole while the 2 drops from row 2 to row 4.
INSTANTIATE_TEST_SUITE_P(
    Columns, SettleTest,
    ::testing::Values(
        SettleCase{"GapsCloseKeepingOrder", {{"1", ".", "2", ".", "."}}, "./././1/2"},
        SettleCase{"HoleStopsTheFall", {{"1", "#", "2", ".", "."}}, "1/#/././2"},
        SettleCase{"FullColumnStays", {{"1", "2", "3"}}, "1/2/3"},
        SettleCase{"EmptyColumnRefillsWithPlaceholders", {{".", ".", ".", "."}, true}, "4/4/4/4"},
        SettleCase{"RefillsAbovePiecesThatFell", {{".", "1", ".", "."}, true}, "4/4/4/1"},
        SettleCase{"ColumnsFallApart", {{"1.", ".2", ".."}}, "../../12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FallTest, EmptyWireCageTakesTheFallAndHoldsThePieceUntilCut) {
  PieceBoard b;
  // Column: an entry square, a piece, a wire cage whose piece is gone, two empty squares.
  b.Build({"E1", "2", "W", "0", "0"});
  for (int row = 2; row < 5; ++row)
    b.Clear(0, row);
  ASSERT_EQ(b.At(0, 2).type, SquareTypes::WireBlock);
  // The cage accepts a piece but does not let it out, which is why the squares under it stay empty
  // until it is cut.
  ASSERT_FALSE(b.At(0, 2).CanGoOut());
  // Used twice, so the 0.1 s minimum counts from the start of each call rather than from the start
  // of the board. A failed ASSERT inside leaves only this lambda; the test itself goes on.
  const auto settle = [&b] {
    const double start = b.time();
    ASSERT_TRUE(b.RunUntil([&] { return b.AtRest() && b.time() > start + 0.1; }, 10, k60));
    b.RunUntil([] { return false; }, 0.2, k60);
    for (Item* piece : b.ActivePieces()) {
      ASSERT_NE(piece->square, nullptr);
      EXPECT_EQ(piece->square->item(), piece);
      EXPECT_LT(engine::Distance(Pos(*piece), Pos(*piece->square)), 1e-4f)
          << "piece drawn away from square " << piece->square->col << "," << piece->square->row;
    }
  };
  settle();
  // The cage takes the piece above it and keeps it; below it nothing waits for a refill.
  EXPECT_EQ(b.s.Colours(), "4/1/2/./.");
  // Rows 3 and 4 are empty here, yet they are not listed: no piece can reach them past the closed
  // cage, so they must not count as squares waiting to be filled.
  EXPECT_TRUE(b.board().GetEmptySquares().empty());

  // Cut, the cage lets the piece fall on, and the column refills behind it.
  b.At(0, 2).DestroyBlock(false);
  ASSERT_EQ(b.At(0, 2).type, SquareTypes::EmptySquare);
  settle();
  // The 2 falls from the cage in row 2 to row 4, the 1 follows to row 3, and three new pieces fill
  // rows 0 to 2.
  EXPECT_EQ(b.s.Colours(), "4/4/4/1/2");
  EXPECT_TRUE(b.board().GetEmptySquares().empty());
}

TEST(FallTest, StraightDropIsOneFallAlongEverySquarePassed) {
  PieceBoard b;
  BuildGrid(b, {{"1", ".", "."}});
  Item& piece = b.PieceAt(0, 0);
  CountingListener listener(b.board());
  piece.fallListener = &listener;
  FallNotes notes;

  // The resting check of the first frame hands the piece the lowest square.
  b.Frame(k60);
  // The piece belongs to its target square from the start of the fall, not from the landing.
  // previousSquare keeps where it came from, and the path is built from there.
  EXPECT_EQ(piece.square, &b.At(0, 2));
  EXPECT_EQ(piece.previousSquare, &b.At(0, 0));
  EXPECT_TRUE(piece.falling);
  EXPECT_EQ(listener.starts, 1);
  // One waypoint per square from where it stood to where it goes.
  std::vector<Square*> path;
  for (const Waypoint& w : piece.GenerateWaypoints(b.At(0, 2)))
    path.push_back(w.square);
  EXPECT_EQ(path, (std::vector<Square*>{&b.At(0, 0), &b.At(0, 1), &b.At(0, 2)}));

  ASSERT_TRUE(b.RunUntil([&] { return !piece.falling; }, 3, k60));
  EXPECT_EQ(listener.stops, 1);
  EXPECT_EQ(b.s.host.findMatchesCalls, 1);
  EXPECT_EQ(notes.notes, (std::vector<bool>{true, false}));
  EXPECT_TRUE(piece.anim->IsTriggerSet("stop"));
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDrop), 1);

  // It rests waitAfterFall, then snaps onto its square (drawn 0.2 towards the viewer).
  const engine::Vec3 target = b.At(0, 2).transform().position() - engine::Vec3{0, 0, 0.2f};
  // Landing and snapping are two steps: the piece has already reported its stop but is still off
  // its final position. The two frames added to the rest time below leave room for the snap.
  EXPECT_GT(engine::Distance(piece.transform().position(), target), 1e-4f);
  b.RunUntil([] { return false; }, b.view.rest + 2 * k60, k60);
  ExpectNear(piece.transform().position(), target);
  EXPECT_EQ(listener.starts, 1);
  EXPECT_EQ(listener.stops, 1);
}

TEST(FallTest, PieceClaimsTheSquareAheadWithoutStopping) {
  PieceBoard b;
  BuildGrid(b, {{"1", ".", "2", "3"}});
  Item& piece = b.PieceAt(0, 0);
  CountingListener listener(b.board());
  piece.fallListener = &listener;
  const float row0 = Pos(b.At(0, 0)).y;
  const float step = b.board().squareHeight;

  // Past half of its only step, the square after its target empties.
  ASSERT_TRUE(b.RunUntil([&] { return Pos(piece).y < row0 - 0.55f * step; }, 2, k60));
  // The next three checks prove that the frame loop stopped in the wanted window: the piece is
  // between 0.5 and 0.9 of its step and still owns row 1. Row numbers grow downwards while y
  // shrinks.
  ASSERT_EQ(piece.square, &b.At(0, 1));
  ASSERT_LT(Pos(piece).y, row0 - 0.5f * step);
  ASSERT_GT(Pos(piece).y, row0 - 0.9f * step);
  b.Clear(0, 2);
  b.Frame(k60);
  // The claim moves the piece's ownership on to row 2 and frees row 1 in the same frame. The
  // single start and stop checked below show that it did not land in between.
  EXPECT_EQ(piece.square, &b.At(0, 2));
  EXPECT_EQ(b.At(0, 1).item(), nullptr);

  ASSERT_TRUE(b.RunUntil([&] { return b.AtRest(); }, 3, k60));
  b.RunUntil([] { return false; }, 0.1, k60);
  EXPECT_EQ(listener.starts, 1);
  EXPECT_EQ(listener.stops, 1);
  EXPECT_EQ(b.s.Colours(), "././1/3");
  EXPECT_LT(engine::Distance(Pos(piece), Pos(b.At(0, 2))), 1e-4f);
}

TEST(FallTest, LastStopOfAWaveAsksForOneMatchSearch) {
  PieceBoard b;
  BuildGrid(b, {{"12", "..", ".."}});
  FallNotes notes;
  ASSERT_TRUE(b.RunUntil([&] { return b.AtRest() && b.time() > 0.1; }, 3, k60));
  // Both pieces start in the first frame; only the second stop ends the wave.
  EXPECT_EQ(notes.notes, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(b.s.host.findMatchesCalls, 1);
  EXPECT_TRUE(b.board().fallingCandies.empty());
}

// The path.

struct PathCase {
  const char* name;
  int targetRow;
  int previousRow;  // -1: none
  bool entryTopRow;
  std::vector<int> rows;  // squares of the path; empty: two waypoints without a square
};

class PathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathTest, GenerateWaypointsNeverGivesAnEmptyPath) {
  const PathCase& c = GetParam();
  PieceBoard b;
  BuildGrid(b, {{"1", "2", "3", "4"}, c.entryTopRow});
  Item& piece = b.PieceAt(0, 3);
  // Overrides what the build left behind, so that each case decides where the path begins. With no
  // previous square, the path starts at the column's entry square if it has one.
  piece.previousSquare = c.previousRow >= 0 ? &b.At(0, c.previousRow) : nullptr;
  Square& target = b.At(0, c.targetRow);
  const std::vector<Waypoint> path = piece.GenerateWaypoints(target);
  if (c.rows.empty()) {
    ASSERT_EQ(path.size(), 2u);
    // The fallback waypoints already carry the 0.2 offset of a drawn piece, while waypoints with a
    // square hold the square's own position. Code that reads a path must allow for both.
    const engine::Vec3 at = target.transform().position() - engine::Vec3{0, 0, 0.2f};
    for (const Waypoint& w : path) {
      EXPECT_EQ(w.destPosition, at);
      EXPECT_EQ(w.square, nullptr);
      EXPECT_FALSE(w.instant);
    }
    return;
  }
  std::vector<int> rows;
  for (const Waypoint& w : path) {
    ASSERT_NE(w.square, nullptr);
    EXPECT_EQ(w.destPosition, w.square->transform().position());
    rows.push_back(w.square->row);
  }
  EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathTest,
    ::testing::Values(PathCase{"FromThePreviousSquare", 3, 1, false, {1, 2, 3}},
                      PathCase{"FromTheEntrySquare", 2, -1, true, {0, 1, 2}},
                      PathCase{"EntrySquareItself", 0, -1, true, {}},
                      PathCase{"HeadOfAChainWithoutEntry", 0, -1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fall task's rules.

// Starts the piece on (0, fromRow) falling to (0, toRow) at once, as CheckFallOut does.
void Drop(PieceBoard& b, int fromRow, int toRow) {
  Item& piece = b.PieceAt(0, fromRow);
  piece.ReplaceCurrentSquareToFalling(b.At(0, toRow));
}

TEST(FallTest, WaypointsCloserThanAFifthAreSkipped) {
  PieceBoard b;
  BuildGrid(b, {{"1", "2"}});
  Item& piece = b.PieceAt(0, 1);
  const engine::Vec3 here = piece.transform().position();
  piece.needFall = true;
  // Adding 0.2 to z cancels the piece's drawing offset and puts the waypoints at the depth of a
  // square. They are then 0.1 and 0.15 away in the plane, both under the limit of 0.2.
  piece.StartFallingTo({Waypoint(here + engine::Vec3{0, 0.1f, 0.2f}, nullptr),
                        Waypoint(here + engine::Vec3{0.15f, 0, 0.2f}, nullptr)});
  b.Frame(k60);
  // Nothing to move for: it lands in its first frame, quietly (no long last step).
  EXPECT_FALSE(piece.falling);
  EXPECT_EQ(piece.transform().position(), here);
  EXPECT_EQ(b.sounds.Count(engine::sound_roles::kDrop), 0);
  b.RunUntil([] { return false; }, 0.1, k60);
  // The skipped path still decides where the piece ends: after the rest it snaps to the last
  // waypoint, 0.15 to the side, with its drawn depth unchanged.
  ExpectNear(piece.transform().position(), here + engine::Vec3{0.15f, 0, 0});
}

TEST(FallTest, SecondStartWhileFallingIsIgnored) {
  PieceBoard b;
  BuildGrid(b, {{"1", ".", "."}});
  Item& piece = b.PieceAt(0, 0);
  CountingListener listener(b.board());
  // Must be set before Drop, which starts the fall at once; otherwise the first start would go
  // uncounted.
  piece.fallListener = &listener;
  Drop(b, 0, 2);
  b.Frame(k60);
  // A resting check or a conversion asking again mid-fall.
  piece.StartFallingTo(piece.GenerateWaypoints(b.At(0, 2)));
  piece.StartFalling();
  ASSERT_TRUE(b.RunUntil([&] { return b.AtRest(); }, 3, k60));
  EXPECT_EQ(listener.starts, 1);
  EXPECT_EQ(listener.stops, 1);
}

TEST(FallTest, FallWithoutAPathIsRefused) {
  PieceBoard b;
  BuildGrid(b, {{"1", "2"}});
  Item& piece = b.PieceAt(0, 0);
  piece.needFall = true;
  EXPECT_THROW(piece.StartFallingTo({}), std::invalid_argument);
  // The refusal must come before any state changes, so the piece is neither marked as falling nor
  // given a fall number.
  EXPECT_FALSE(piece.falling);
  EXPECT_EQ(piece.fallingID, 0);
}

TEST(FallTest, UpperPieceHoldsWhileALowerFallingPieceIsJustAhead) {
  for (const bool lowerGoesFarther : {true, false}) {
    SCOPED_TRACE(lowerGoesFarther ? "lower piece bound farther down" : "lower piece bound nearer");
    PieceBoard b;
    BuildGrid(b, {{"1", "2", ".", ".", ".", "."}});
    Item& upper = b.PieceAt(0, 0);
    Item& lower = b.PieceAt(0, 1);
    // The lower piece starts half a square below the upper one.
    const engine::Vec3 start = upper.transform().position() - engine::Vec3{0, 0.6f, 0};
    lower.transform().SetPosition(start);
    // The targets are chosen so that neither piece wants the other's square. Bound for rows 5 and
    // 4, the lower piece stays ahead and the upper one waits; bound for rows 2 and 5, the upper
    // one does not wait.
    Drop(b, 1, lowerGoesFarther ? 5 : 2);
    Drop(b, 0, lowerGoesFarther ? 4 : 5);
    const engine::Vec3 upperStart = upper.transform().position();

    b.Frame(k60);  // both wait out the held-falls check, then start their step
    b.Frame(k60);
    if (lowerGoesFarther) {
      EXPECT_NE(lower.transform().position(), start);
      EXPECT_EQ(upper.transform().position(), upperStart);
    } else {
      EXPECT_NE(upper.transform().position(), upperStart);
    }
  }
}

TEST(FallTest, HeldFallsStopAndResumeWithoutAJumpInSpeed) {
  PieceBoard b;
  BuildGrid(b, {{"1", ".", ".", ".", ".", ".", ".", "."}});
  Item& piece = b.PieceAt(0, 0);
  Drop(b, 0, 7);
  std::vector<float> ys;
  for (int i = 0; i < 12; ++i) {
    b.Frame(k60);
    ys.push_back(Pos(piece).y);
  }
  // Distance covered in the last of the twelve frames, positive because y shrinks during a fall.
  // It serves as the speed just before the pause.
  const float before = ys[10] - ys[11];
  ASSERT_GT(before, 0);

  b.s.host.holdFalls = true;
  const float heldAt = Pos(piece).y;
  b.RunUntil([] { return false; }, 1.0, k60);
  // Exact equality is meant: a held piece does not creep at all, and it still counts as falling,
  // so the hold is not a landing.
  EXPECT_EQ(Pos(piece).y, heldAt);
  EXPECT_TRUE(piece.falling);

  b.s.host.holdFalls = false;
  b.Frame(k60);
  b.Frame(k60);
  const float y1 = Pos(piece).y;
  b.Frame(k60);
  const float after = y1 - Pos(piece).y;
  // Without the pause taken out, the curve would read a second later (speed 8, not ~5).
  EXPECT_NEAR(after, before, 0.25f * before);
  EXPECT_LE(heldAt - y1, 3 * before);
}

TEST(FallTest, TeleportTakesThePieceThroughAsANewFall) {
  PieceBoard b;
  // Links square (0, 1) to (2, 1). The holes above both squares keep other pieces out, and the
  // filled square below the entrance leaves the teleport as the only way to go.
  b.Build({"# 0 #", "0 0 0", "0 0 0"}, [](nlohmann::json& sq, int col, int row) {
    if (col == 0 && row == 1)
      sq["teleportCoordinatesLinked"] = {{"x", 2}, {"y", 1}};
  });
  b.Clear(2, 1);
  Item& piece = b.PieceAt(0, 1);
  CountingListener listener(b.board());
  piece.fallListener = &listener;
  FallNotes notes;
  Square& exit = b.At(2, 1);

  b.Frame(k60);
  ASSERT_EQ(piece.square, &exit);
  ASSERT_TRUE(b.RunUntil([&] { return listener.stops == 1; }, 1, k60));
  // Relocated one square before the exit, masked, and falling again.
  const engine::Vec3 exitAt = exit.transform().position();
  EXPECT_NEAR(Pos(piece).x, exitAt.x, 1e-4f);
  EXPECT_NEAR(Pos(piece).y, exitAt.y + b.board().squareHeight, 1e-4f);
  EXPECT_TRUE(piece.JustCreatedItem());
  // The second start is already counted when the first stop is seen, so the piece is never left
  // resting between the two halves of the teleport.
  EXPECT_EQ(listener.starts, 2);
  EXPECT_TRUE(piece.falling);

  ASSERT_TRUE(b.RunUntil([&] { return b.AtRest(); }, 2, k60));
  b.RunUntil([] { return false; }, 0.1, k60);
  EXPECT_EQ(listener.stops, 2);
  EXPECT_EQ(notes.notes, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(exit.item(), &piece);
  EXPECT_LT(engine::Distance(Pos(piece), exitAt.xy()), 1e-4f);
  EXPECT_FALSE(piece.JustCreatedItem());
}

TEST(FallTest, PieceThatLostItsSquareIsRemovedWhenItLands) {
  PieceBoard b;
  BuildGrid(b, {{"1", ".", "."}});
  Item& piece = b.PieceAt(0, 0);
  Drop(b, 0, 2);
  b.At(0, 2).SetItem(nullptr);  // taken from it while it falls
  ASSERT_TRUE(b.RunUntil([&] { return !piece.gameObject().activeInHierarchy(); }, 3, k60));
  EXPECT_EQ(piece.square, nullptr);
  EXPECT_TRUE(b.board().fallingCandies.empty());
}

// Refills at any frame rate.

struct Refill {
  std::string colours;
  std::size_t activePieces;
  bool settled;
  std::uint64_t trace;
};

// Empties every square of a 9 x 9 board with an entry row and lets it refill.
Refill RefillWholeBoard(double dt, std::uint64_t seed) {
  PieceBoard b;
  // The generator is shared by the whole program, so it is seeded before Build; any draw made
  // while building or refilling then repeats from run to run.
  engine::Rng().Seed(seed);
  std::vector<std::string> rows(9, "0 1 2 3 0 1 2 3 0");
  rows[0] = "E0 E1 E2 E3 E0 E1 E2 E3 E0";
  b.Build(rows);
  for (int row = 8; row >= 0; --row) {
    for (int col = 0; col < 9; ++col)
      b.Clear(col, row);
  }
  Refill out{};
  // A running hash of every piece's position, frame after frame.
  std::uint64_t h = 1469598103934665603ull;
  out.settled = b.RunUntil(
      [&] {
        // The stop condition also records: it hashes the pieces each time it is asked. The extra
        // 0.2 s after settling uses another condition and so adds nothing to the hash.
        for (Item* piece : b.ActivePieces()) {
          const engine::Vec3 p = piece->transform().position();
          for (float v : {p.x, p.y, p.z}) {
            std::uint32_t bits;
            // Hashes the raw bits of the float, so even the smallest rounding difference between
            // two runs changes the trace.
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
          }
        }
        // At rest alone is not enough, because the board could be quiet while squares are still
        // empty.
        return b.AtRest() && b.s.Colours().find('.') == std::string::npos;
      },
      20, dt);
  b.RunUntil([] { return false; }, 0.2, dt);
  out.colours = b.s.Colours();
  out.activePieces = b.ActivePieces().size();
  out.trace = h;
  return out;
}

class RefillTest : public ::testing::TestWithParam<int> {};

TEST_P(RefillTest, ColumnOfNineRefillsWithoutGapOrOverlap) {
  const double dt = 1.0 / GetParam();
  PieceBoard b;
  b.Build({"E1", "1", "1", "1", "1", "1", "1", "1", "1"});
  FallNotes notes;
  for (int row = 8; row >= 0; --row)
    b.Clear(0, row);
  ASSERT_TRUE(b.RunUntil([&] { return b.AtRest() && b.s.Colours().find('.') == std::string::npos; },
                         10, dt));
  b.RunUntil([] { return false; }, 0.2, dt);

  EXPECT_EQ(b.s.Colours(), "4/4/4/4/4/4/4/4/4");
  const std::vector<Item*> pieces = b.ActivePieces();
  EXPECT_EQ(pieces.size(), 9u);
  std::set<const Square*> squares;
  for (Item* piece : pieces) {
    ASSERT_NE(piece->square, nullptr);
    EXPECT_EQ(piece->square->item(), piece);
    squares.insert(piece->square);
    EXPECT_LT(engine::Distance(Pos(*piece), Pos(*piece->square)), 1e-4f);
    EXPECT_FALSE(piece->Combinable);
    EXPECT_FALSE(piece->JustCreatedItem());
  }
  // Nine pieces on nine different squares: together with the check that each square names its
  // piece, this rules out two pieces sharing a square.
  EXPECT_EQ(squares.size(), 9u);
  ASSERT_FALSE(notes.notes.empty());
  // Only the last note and at least one match search are checked, so the test does not depend on
  // how many waves a frame rate produces.
  EXPECT_FALSE(notes.notes.back());
  EXPECT_TRUE(b.board().fallingCandies.empty());
  EXPECT_GE(b.s.host.findMatchesCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, RefillTest, ::testing::Values(30, 60, 144),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

TEST(RefillDeterminismTest, SameBoardSeedAndFrameLengthGiveTheSameRun) {
  for (const double dt : {1.0 / 30, 1.0 / 144}) {
    const Refill first = RefillWholeBoard(dt, 5);
    const Refill second = RefillWholeBoard(dt, 5);
    ASSERT_TRUE(first.settled);
    EXPECT_EQ(first.colours, Joined(std::vector<std::string>(9, "444444444")));
    EXPECT_EQ(first.activePieces, 81u);
    // Runs are compared only at the same frame length; nothing here promises equal traces between
    // 30 and 144 fps.
    EXPECT_EQ(first.trace, second.trace);
    EXPECT_EQ(first.colours, second.colours);
  }
}

// Resting pieces wait for a notice rather than looking below in every frame. With resting
// off every piece looks every frame; the two runs must agree frame for frame.

struct BoardChange {
  // Counted from 0; the change is made just before the frame with this number runs.
  int frame;
  std::function<void(PieceBoard&)> change;
};

struct RestRunCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<BoardChange> changes;
  // A fixed count, so both runs hash the same number of frames. It must be long enough to settle
  // at the shortest frame: 300 frames at 144 fps are only about 2.1 s.
  int frames;
};

struct RestRun {
  std::uint64_t trace = 1469598103934665603ull;
  std::string colours;
  std::size_t pieces = 0;
  std::size_t resting = 0;
};

// The result depends on the order of the values, so both runs must visit pieces and fields in the
// same order. Overflow simply wraps, as the type is unsigned.
void Mix(std::uint64_t& h, std::uint32_t v) {
  h = (h ^ v) * 1099511628211ull;
}

RestRun RunBoard(const RestRunCase& c, double dt, bool resting) {
  PieceBoard b;
  // Set before Build so that the pieces live under the same rule from their first frame.
  b.s.scene.AllowResting(resting);
  engine::Rng().Seed(11);
  b.Build(c.rows);
  RestRun out;
  for (int frame = 0; frame < c.frames; ++frame) {
    for (const BoardChange& change : c.changes) {
      if (change.frame == frame)
        change.change(b);
    }
    b.Frame(dt);
    // Every piece's square, flags and position, frame after frame.
    for (Item* piece : b.ActivePieces()) {
      const Square* at = piece->square;
      // Packs the square into one number, unique while there are fewer than 64 rows: column 1, row
      // 3 gives 67. The largest on a 9 x 9 board is 520, so 9999 cannot be mistaken for a square.
      Mix(out.trace, at != nullptr ? static_cast<std::uint32_t>(at->col * 64 + at->row) : 9999u);
      Mix(out.trace, (piece->falling ? 1u : 0u) | (piece->needFall ? 2u : 0u));
      const engine::Vec3 p = piece->transform().position();
      for (float v : {p.x, p.y, p.z}) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Mix(out.trace, bits);
      }
    }
  }
  out.colours = b.s.Colours();
  for (Item* piece : b.ActivePieces()) {
    ++out.pieces;
    out.resting += piece->UpdateAsleep() ? 1 : 0;
  }
  return out;
}

void ClearAll(PieceBoard& b, int cols, int rows) {
  for (int row = rows - 1; row >= 0; --row) {
    for (int col = 0; col < cols; ++col)
      b.Clear(col, row);
  }
}

std::vector<std::string> Board9() {
  std::vector<std::string> rows(9, "0 1 2 3 0 1 2 3 0");
  rows[0] = "E0 E1 E2 E3 E0 E1 E2 E3 E0";
  return rows;
}

class RestRunTest : public ::testing::TestWithParam<RestRunCase> {};

TEST_P(RestRunTest, RestingGivesTheRunOfLookingEveryFrame) {
  for (const double dt : {k60, 1.0 / 30, 1.0 / 144}) {
    SCOPED_TRACE(dt);
    const RestRun polled = RunBoard(GetParam(), dt, false);
    const RestRun rested = RunBoard(GetParam(), dt, true);
    EXPECT_EQ(rested.trace, polled.trace);
    EXPECT_EQ(rested.colours, polled.colours);
    // Settled, every piece waits for a notice; looking every frame, none does.
    EXPECT_GT(rested.pieces, 0u);
    // Guards against an empty success: if resting never took place, the two traces would agree
    // without proving anything.
    EXPECT_EQ(rested.resting, rested.pieces);
    EXPECT_EQ(polled.resting, 0u);
  }
}

// The changes come both while pieces rest and while others are still moving. LayerBelowRemoved
// empties the bottom of column 0 first and takes the layer away 15 frames later, so the removal
// itself has to wake the pieces above.
INSTANTIATE_TEST_SUITE_P(
    Notices, RestRunTest,
    ::testing::Values(
        RestRunCase{"SquareBelowEmptied",
                    {"E1", "2", "3", "1", "2"},
                    {{20, [](PieceBoard& b) { b.Clear(0, 4); }},
                     {26, [](PieceBoard& b) { b.Clear(0, 2); }}},
                    300},
        RestRunCase{"PiecesTakenMidFall",
                    {"E1 2", "2 3", "3 1", "1 2", "2 3"},
                    {{10, [](PieceBoard& b) { b.Clear(0, 4); }},
                     {14, [](PieceBoard& b) { b.Clear(1, 3); }},
                     {15, [](PieceBoard& b) { b.Clear(0, 1); }}},
                    300},
        RestRunCase{"LayerBelowRemoved",
                    {"1 2", "2 3", "S S", "0 0"},
                    {{5, [](PieceBoard& b) { b.Clear(0, 3); }},
                     {20, [](PieceBoard& b) { b.At(0, 2).DestroyBlock(false); }},
                     {60, [](PieceBoard& b) { b.At(1, 2).DestroyBlock(false); }}},
                    300},
        RestRunCase{
            "HoleAndSideFlow",
            {"E1 E2 E3", "2 # 1", "3 0 >2", "1 2 3"},
            {{8, [](PieceBoard& b) { b.Clear(1, 3); }}, {9, [](PieceBoard& b) { b.Clear(2, 3); }}},
            300},
        RestRunCase{
            "WholeBoardEmptied", Board9(), {{3, [](PieceBoard& b) { ClearAll(b, 9, 9); }}}, 600}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duomatch
