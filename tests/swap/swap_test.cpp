#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "clock/turn_timer.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "items/item.h"
#include "items/item_swap.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "scoring/score_manager.h"
#include "support/swap_fixture.h"
#include "ui/nudge_controller.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::Vec3;
using testing::MoveReport;
using ::testing::UnorderedElementsAreArray;

// kSwapBoard in square-number order.
constexpr const char* kSwapBoardString = "1231001023233132";

struct Cell {
  int col = 0;
  int row = 0;
};

class SwapTest : public testing::SwapFixture {
 protected:
  void SetUp() override {
    SwapFixture::SetUp();
    StartBoard();
  }
  // The finger moved by `finger` (world units, y up) after touching the piece: input
  // starts the drag and the drag step hands the offset (start minus now) over.
  void Drag(Item& piece, Vec3 finger) {
    piece.StartDrag();
    // The pointer stays put in these tests, so later drag steps measure no offset.
    piece.mousePos = piece.GetMousePosition();
    piece.SwitchDirection(-finger);
  }
  GameState status() const { return controller().gameStatus(); }
  bool Finished() const { return status() == GameState::UserTurnFinished; }
  // The text of the bottom nudge's "Wrong Move" part while it is shown, else "".
  std::string WrongMoveNudge() const {
    const NudgeController* nudges = objects_.uiManager->nudgeController.get();
    if (nudges == nullptr)
      throw std::logic_error("the scene has no nudge controller");
    const engine::GameObject* part = nudges->textOnly.get();
    const engine::TextLabel* label = nudges->wrongText.get();
    if (part == nullptr || label == nullptr || !part->activeSelf())
      return "";
    return label->text;
  }
  Vec3 Nearer(Vec3 p, float depth) const { return p - Vec3(0, 0, depth); }
  double Now() const { return scene_->time(); }

  std::vector<std::vector<Item*>> destroyedBatches;
  engine::ScopedSubscription destroyed{
      ScoreManager::OnItemsDestroyed,
      [this](const std::vector<Item*>& items) { destroyedBatches.push_back(items); }};
};

// The drag offset picks the partner by its larger component, opposite to the offset
// (offset = start minus now); anything else drops the attempt and unblocks dragging.
TEST_F(SwapTest, DragOffsetChoosesThePartnerOrDropsTheAttempt) {
  struct Case {
    const char* name;
    Cell piece;
    Vec3 finger;
    std::optional<Cell> partner;
    Vec3 direction;
    bool lockPartner = false;
  };
  const Case cases[] = {
      {"an offset of 0.1 is not enough", {1, 1}, {0.1f, 0, 0}, std::nullopt, {}},
      {"0.11 to the right", {1, 1}, {0.11f, 0, 0}, Cell{2, 1}, {-1, 0, 0}},
      {"to the left", {1, 1}, {-0.5f, 0, 0}, Cell{0, 1}, {1, 0, 0}},
      {"downwards", {1, 1}, {0, -0.5f, 0}, Cell{1, 2}, {0, 1, 0}},
      {"upwards", {1, 2}, {0, 0.5f, 0}, Cell{1, 1}, {0, -1, 0}},
      {"diagonal", {1, 1}, {0.3f, 0.3f, 0}, std::nullopt, {}},
      {"off the right edge", {3, 1}, {0.5f, 0, 0}, std::nullopt, {}},
      {"off the top edge", {1, 0}, {0, 0.5f, 0}, std::nullopt, {}},
      {"towards a square that cannot be left", {1, 1}, {0.5f, 0, 0}, std::nullopt, {}, true},
  };
  for (const Case& c : cases) {
    FreshBoard();
    if (c.lockPartner)
      SquareAt(2, 1).canMoveOut = false;
    Item& piece = PieceAt(c.piece.col, c.piece.row);
    Item* partner = c.partner ? &PieceAt(c.partner->col, c.partner->row) : nullptr;
    const int unblocks = DebugLines("Find Matches false Drag");
    Drag(piece, c.finger);

    EXPECT_EQ(piece.deltaPos, -c.finger) << c.name;
    if (partner != nullptr) {
      EXPECT_EQ(piece.switchDirection, c.direction) << c.name;
      EXPECT_TRUE(controller().DragBlocked()) << c.name;
      EXPECT_EQ(piece.neighborSquare, &SquareAt(c.partner->col, c.partner->row)) << c.name;
      EXPECT_EQ(piece.switchItem, partner) << c.name;
      // The swap task exchanged the pieces at once.
      EXPECT_EQ(SquareAt(c.partner->col, c.partner->row).item(), &piece) << c.name;
      EXPECT_EQ(SquareAt(c.piece.col, c.piece.row).item(), partner) << c.name;
      continue;
    }
    const bool belowThreshold = c.finger.Magnitude() <= 0.1f;
    // Below the threshold the drag goes on; otherwise the attempt is reset.
    EXPECT_EQ(piece.dragThis, belowThreshold) << c.name;
    EXPECT_EQ(piece.switchDirection, Vec3::Zero()) << c.name;
    EXPECT_EQ(piece.neighborSquare, nullptr) << c.name;
    EXPECT_EQ(piece.switchItem, nullptr) << c.name;
    EXPECT_FALSE(controller().DragBlocked()) << c.name;
    EXPECT_EQ(DebugLines("Find Matches false Drag"), unblocks + (belowThreshold ? 0 : 1)) << c.name;
    EXPECT_EQ(SquareAt(c.piece.col, c.piece.row).item(), &piece) << c.name;
    Frames(30);
    EXPECT_TRUE(MoveReports().empty()) << c.name;
    EXPECT_EQ(status(), GameState::Playing) << c.name;
  }
}

// A swap that forms a match is committed after the 0.2 s movement: the move is reported
// with the dragged piece's new square first and counted, the matched pieces go to
// scoring and are destroyed, and dragging stays blocked for the cascade.
TEST_F(SwapTest, SwapWithAMatchIsCommitted) {
  struct Case {
    const char* name;
    Cell dragged;
    Vec3 finger;
    Cell partner;
    MoveReport report;
    bool draggedStays;
  };
  const Case cases[] = {
      {"the dragged piece completes the run", {3, 1}, {-0.5f, 0, 0}, {2, 1}, {6, 7}, false},
      {"the partner completes the run", {2, 1}, {0.5f, 0, 0}, {3, 1}, {7, 6}, true},
  };
  for (const Case& c : cases) {
    FreshBoard();
    destroyedBatches.clear();
    // The three pieces of colour 0 in row 1 after the exchange, by their squares now.
    const std::vector<Item*> matched = {&PieceAt(0, 1), &PieceAt(1, 1), &PieceAt(3, 1)};
    Item& dragged = PieceAt(c.dragged.col, c.dragged.row);
    Item& partner = PieceAt(c.partner.col, c.partner.row);
    const Vec3 startPos = dragged.transform().position();
    const Vec3 squareB = SquareAt(c.partner.col, c.partner.row).transform().position();
    const std::int32_t moves = player(0)->moveCount();
    const double start = Now();
    Drag(dragged, c.finger);

    ASSERT_TRUE(RunUntil([this] { return Finished(); })) << c.name;
    EXPECT_GE(Now() - start, 0.2 - 1e-6) << c.name;
    EXPECT_EQ(MoveReports(), (std::vector<MoveReport>{c.report})) << c.name;
    EXPECT_EQ(player(0)->moveCount(), moves + 1) << c.name;
    EXPECT_EQ(controller().lastDraggedItem.get(), &dragged) << c.name;
    EXPECT_EQ(controller().lastSwitchedItem.get(), &partner) << c.name;
    ASSERT_EQ(destroyedBatches.size(), 1u) << c.name;
    EXPECT_THAT(destroyedBatches[0], UnorderedElementsAreArray(matched)) << c.name;
    EXPECT_EQ(sounds_.Count(engine::sound_roles::kWrongMatch), 0) << c.name;
    EXPECT_EQ(WrongMoveNudge(), "") << c.name;
    // The movement ended exactly on its targets.
    EXPECT_EQ(dragged.square, &SquareAt(c.partner.col, c.partner.row)) << c.name;
    EXPECT_EQ(partner.square, &SquareAt(c.dragged.col, c.dragged.row)) << c.name;
    if (c.draggedStays) {
      EXPECT_EQ(dragged.transform().position(), Nearer(squareB, 0.3f)) << c.name;
      EXPECT_EQ(dragged.neighborSquare, &SquareAt(c.partner.col, c.partner.row)) << c.name;
      EXPECT_EQ(dragged.switchItem, &partner) << c.name;
      EXPECT_EQ(dragged.switchDirection, Vec3(-1, 0, 0)) << c.name;
    } else {
      EXPECT_EQ(partner.transform().position(), startPos) << c.name;
    }

    ASSERT_TRUE(RunUntil([&] {
      for (const Item* piece : matched) {
        if (!piece->destroying && piece->square != nullptr)
          return false;
      }
      return true;
    })) << c.name
        << ": the matched pieces were not handed to destruction";
    EXPECT_TRUE(controller().DragBlocked()) << c.name;
  }
}

// Each movement lasts 0.2 s of game time: not sooner, not later.
TEST_F(SwapTest, MovementThereLastsAFifthOfASecond) {
  Item& dragged = PieceAt(3, 1);
  const Vec3 target = Nearer(SquareAt(2, 1).transform().position(), 0.3f);
  const double start = Now();
  Drag(dragged, {-0.5f, 0, 0});
  ASSERT_TRUE(RunUntil([&] { return dragged.transform().position() == target; }, 0.01, 100));
  const double took = Now() - start;
  EXPECT_GE(took, 0.2 - 1e-6);
  // Moves happen on fixed steps of 0.02 s: the one at or after 0.2 s lands.
  EXPECT_LE(took, 0.2 + 0.02 + 1e-6);
}

// A swap without a match moves there in 0.2 s and back in 0.2 s, then is reported with
// the dragged piece's own square first and counted; the refused sound plays and the
// local player sees the nudge.
TEST_F(SwapTest, SwapWithoutAMatchIsUndone) {
  Item& dragged = PieceAt(0, 2);
  Item& partner = PieceAt(1, 2);
  const Vec3 startPos = dragged.transform().position();
  const Vec3 squareB = SquareAt(1, 2).transform().position();
  const std::int32_t moves = player(0)->moveCount();
  const double start = Now();
  Drag(dragged, {0.5f, 0, 0});

  ASSERT_TRUE(RunUntil([&] { return dragged.transform().position() == Nearer(squareB, 0.3f); }));
  EXPECT_GE(Now() - start, 0.2 - 1e-6);
  EXPECT_EQ(partner.transform().position(), startPos);
  EXPECT_EQ(status(), GameState::Playing);

  ASSERT_TRUE(RunUntil([this] { return Finished(); }));
  EXPECT_GE(Now() - start, 0.4 - 1e-6);
  EXPECT_EQ(MoveReports(), (std::vector<MoveReport>{{8, 9}}));
  EXPECT_EQ(player(0)->moveCount(), moves + 1);
  EXPECT_EQ(sounds_.Count(engine::sound_roles::kWrongMatch), 1);
  EXPECT_EQ(WrongMoveNudge(), "Wrong Move");
  EXPECT_TRUE(destroyedBatches.empty());

  EXPECT_EQ(SquareAt(0, 2).item(), &dragged);
  EXPECT_EQ(SquareAt(1, 2).item(), &partner);
  EXPECT_EQ(dragged.square, &SquareAt(0, 2));
  EXPECT_EQ(partner.square, &SquareAt(1, 2));
  EXPECT_EQ(dragged.transform().position(), startPos);
  EXPECT_EQ(partner.transform().position(), RestOn(1, 2));
  EXPECT_FALSE(controller().DragBlocked());
  EXPECT_FALSE(dragged.dragThis);
  EXPECT_EQ(dragged.switchDirection, Vec3::Zero());
  EXPECT_EQ(dragged.neighborSquare, nullptr);
  EXPECT_EQ(dragged.switchItem, nullptr);
}

// Validity with special pieces. Pairs without a match swap (0, 2) with (1, 2); pairs
// with one swap (3, 1) onto (2, 1). Every swap ends with the move reported; a committed
// swap that destroys nothing leaves dragging unblocked, as nothing will fall.
TEST_F(SwapTest, SpecialPairsFollowTheValidityRules) {
  struct Case {
    const char* name;
    ItemsTypes dragged;
    ItemsTypes partner;
    bool committed;
    bool withMatch = false;
    bool partnerWithBonus = true;
  };
  using T = ItemsTypes;
  const Case cases[] = {
      {"colour bomb with a plain piece", T::MULTICOLOR, T::NONE, true},
      {"plain piece with a colour bomb", T::NONE, T::MULTICOLOR, true},
      {"colour bomb with an ingredient", T::MULTICOLOR, T::INGREDIENT, false},
      {"spiral with a colour bomb", T::SPIRAL, T::MULTICOLOR, false},
      {"two time bombs without a match", T::TimeBomb, T::TimeBomb, false},
      {"two time bombs with a match", T::TimeBomb, T::TimeBomb, true, true},
      {"two striped pieces", T::VERTICAL_STRIPED, T::HORIZONTAL_STRIPED, true},
      {"striped piece with a plain one", T::VERTICAL_STRIPED, T::NONE, false},
      {"striped pair, one without bonuses", T::VERTICAL_STRIPED, T::HORIZONTAL_STRIPED, false,
       false, false},
  };
  for (const Case& c : cases) {
    FreshBoard();
    const Cell a = c.withMatch ? Cell{3, 1} : Cell{0, 2};
    const Cell b = c.withMatch ? Cell{2, 1} : Cell{1, 2};
    const Vec3 finger = c.withMatch ? Vec3(-0.5f, 0, 0) : Vec3(0.5f, 0, 0);
    Item& dragged = PieceAt(a.col, a.row);
    Item& partner = PieceAt(b.col, b.row);
    for (auto [piece, kind] : {std::pair{&dragged, c.dragged}, std::pair{&partner, c.partner}}) {
      piece->currentType = kind;
      piece->debugType = kind;  // a kind set by the level, not edited in play
    }
    partner.CombinableWithBonus = c.partnerWithBonus;
    destroyedBatches.clear();
    Drag(dragged, finger);

    ASSERT_TRUE(RunUntil([this] { return Finished(); })) << c.name;
    const MoveReport there{Number(b.col, b.row), Number(a.col, a.row)};
    const MoveReport back{Number(a.col, a.row), Number(b.col, b.row)};
    EXPECT_EQ(MoveReports(), (std::vector<MoveReport>{c.committed ? there : back})) << c.name;
    EXPECT_EQ(sounds_.Count(engine::sound_roles::kWrongMatch), c.committed ? 0 : 1) << c.name;
    EXPECT_EQ(SquareAt(b.col, b.row).item(), c.committed ? &dragged : &partner) << c.name;
    Frames(2);
    // A colour bomb takes every piece of its partner's colour.
    const bool bomb = c.dragged == T::MULTICOLOR || c.partner == T::MULTICOLOR;
    const bool destroys = c.withMatch || (c.committed && bomb);
    EXPECT_EQ(controller().DragBlocked(), destroys) << c.name;
    EXPECT_EQ(destroyedBatches.size(), destroys ? 1u : 0u) << c.name;
    EXPECT_FALSE(controller().StopFall()) << c.name;
  }
}

// Both pieces of a pair move, a colour bomb's partner too: the bomb takes it only once
// the movement has ended, so it must not stay drawn on the other square meanwhile.
TEST_F(SwapTest, ColourBombSwapMovesBothPiecesOntoTheirSquares) {
  Item& bomb = PieceAt(0, 2);
  Item& partner = PieceAt(1, 2);
  bomb.currentType = bomb.debugType = ItemsTypes::MULTICOLOR;
  Drag(bomb, {0.5f, 0, 0});
  ASSERT_TRUE(RunUntil([this] { return Finished(); }));
  EXPECT_EQ(bomb.transform().position(), Nearer(SquareAt(1, 2).transform().position(), 0.3f));
  EXPECT_EQ(partner.transform().position(), RestOn(0, 2));
  EXPECT_EQ(partner.square, &SquareAt(0, 2));
}

// The leading piece of a bonus pair (lower priority; the dragged piece on a tie) is drawn
// above the other.
TEST_F(SwapTest, BonusPairDrawsItsLeadingPieceOnTop) {
  struct Case {
    const char* name;
    ItemsTypes partnerKind;
    std::optional<std::int32_t> partnerPriority;
    int draggedOrder;  // -1: left as the board set it
    int partnerOrder;
  };
  const Case cases[] = {
      {"equal priorities", ItemsTypes::HORIZONTAL_STRIPED, std::nullopt, 3, -1},
      {"the partner leads", ItemsTypes::HORIZONTAL_STRIPED, 50, -1, 3},
      {"a plain partner is no bonus pair", ItemsTypes::NONE, 50, -1, -1},
  };
  for (const Case& c : cases) {
    FreshBoard();
    Item& dragged = PieceAt(0, 2);
    Item& partner = PieceAt(1, 2);
    dragged.currentType = dragged.debugType = ItemsTypes::VERTICAL_STRIPED;
    partner.currentType = partner.debugType = c.partnerKind;
    if (c.partnerPriority)
      partner.gameObject().AddComponent<ItemCombineBehaviour>().priority = *c.partnerPriority;
    Drag(dragged, {0.5f, 0, 0});
    // The exchange set the board's drawing order; the pair's comes on top of it.
    const int draggedBoardOrder = dragged.GetSpriteRenderer()->sortingOrder;
    const int partnerBoardOrder = partner.GetSpriteRenderer()->sortingOrder;
    ASSERT_TRUE(RunUntil([this] { return Finished(); })) << c.name;
    EXPECT_EQ(dragged.GetSpriteRenderer()->sortingOrder,
              c.draggedOrder < 0 ? draggedBoardOrder : c.draggedOrder)
        << c.name;
    EXPECT_EQ(partner.GetSpriteRenderer()->sortingOrder,
              c.partnerOrder < 0 ? partnerBoardOrder : c.partnerOrder)
        << c.name;
  }
}

// Pieces waiting for a next kind convert only while the local turn is being played. The
// conversion announces itself with its sound before it asks the pool for the new kind.
TEST_F(SwapTest, PendingKindsConvertOnlyWhilePlaying) {
  for (std::int32_t nt : {0, 1}) {
    FreshBoard(nt);
    const bool playing = status() == GameState::Playing;
    ASSERT_EQ(playing, nt == 0);
    PieceAt(2, 3).nextType = ItemsTypes::VERTICAL_STRIPED;
    PieceAt(1, 3).CheckAndChangeTypes();
    EXPECT_EQ(sounds_.Count(engine::sound_roles::kAppearStipedColorBomb), playing ? 1 : 0)
        << "turn of seat " << nt;
  }
}

// One turn ends once. When the clock runs out while the pieces of a local swap still
// move, the time-out decides: the swap then puts its pieces back and reports and counts
// nothing. A swap that ends first is the move, and the clock does nothing after it. A
// reconnect notice from the host during the swap changes neither.
TEST_F(SwapTest, ATurnEndsOnceWhicheverOfTheClockAndTheSwapEndsItFirst) {
  struct Case {
    const char* name;
    Cell dragged;
    Vec3 finger;
    // Seconds left on the clock when the finger moves.
    float leftAtDrag;
    bool reconnectNotice;
    GameState end;
    std::size_t reports;
    bool boardKept;
  };
  const Case cases[] = {
      {"match, the clock runs out first",
       {3, 1},
       {-0.5f, 0, 0},
       0.1f,
       false,
       GameState::UserTurnTimeout,
       0,
       true},
      {"no match, the clock runs out first",
       {0, 2},
       {0.5f, 0, 0},
       0.3f,
       false,
       GameState::UserTurnTimeout,
       0,
       true},
      {"match, the swap ends first",
       {3, 1},
       {-0.5f, 0, 0},
       0.5f,
       false,
       GameState::UserTurnFinished,
       1,
       false},
      {"no match, the swap ends first",
       {0, 2},
       {0.5f, 0, 0},
       0.6f,
       false,
       GameState::UserTurnFinished,
       1,
       true},
      {"match, a reconnect notice during the swap",
       {3, 1},
       {-0.5f, 0, 0},
       5,
       true,
       GameState::UserTurnFinished,
       1,
       false},
  };
  for (const Case& c : cases) {
    FreshBoard();
    destroyedBatches.clear();
    const std::string colours = Colours();
    const std::int32_t moves = player(0)->moveCount();
    ASSERT_TRUE(
        RunUntil([&] { return objects_.turnTimer->turnTimeLimit <= c.leftAtDrag; }, 1.0 / 60, 1200))
        << c.name;
    Item& dragged = PieceAt(c.dragged.col, c.dragged.row);
    Drag(dragged, c.finger);
    if (c.reconnectNotice) {
      Run(3, 1.0 / 60);
      Listener()->ConnectionRetry(true);
    }
    Run(120, 1.0 / 60);

    EXPECT_EQ(controller().TurnStatus(), c.end) << c.name;
    EXPECT_EQ(MoveReports().size(), c.reports) << c.name;
    EXPECT_EQ(player(0)->moveCount(), moves + 1) << c.name;
    if (c.boardKept) {
      EXPECT_EQ(Colours(), colours) << c.name;
      EXPECT_EQ(dragged.square, &SquareAt(c.dragged.col, c.dragged.row)) << c.name;
      EXPECT_EQ(dragged.transform().position(), RestOn(c.dragged.col, c.dragged.row)) << c.name;
      EXPECT_FALSE(controller().DragBlocked()) << c.name;
      EXPECT_TRUE(destroyedBatches.empty()) << c.name;
    }
  }
}

// The opponent's swap comes with the move result and plays on the local board like a
// drag: the same partner, the same decision, nothing reported, no nudge.
TEST_F(SwapTest, OpponentsSwapIsReplayedFromTheMoveResult) {
  struct Case {
    const char* name;
    std::int32_t dragSq;
    std::int32_t swappedSq;
    bool committed;
  };
  const Case cases[] = {
      {"horizontal with a match", 7, 6, true},
      {"horizontal without a match", 8, 9, false},
      {"vertical without a match", 5, 9, false},
  };
  for (const Case& c : cases) {
    FreshBoard(1);
    ASSERT_EQ(status(), GameState::WaitingForNextTurn) << c.name;
    const std::int32_t cols = board()->maxCols();
    Item& dragged = PieceAt(c.dragSq % cols, c.dragSq / cols);
    Item& swapped = PieceAt(c.swappedSq % cols, c.swappedSq / cols);
    const std::int32_t moves = player(1)->moveCount();
    SendEvent(5024, nlohmann::json{{"data",
                                    {{"si", 1},
                                     {"dragSq", c.dragSq},
                                     {"swappedSq", c.swappedSq},
                                     {"bfs", kSwapBoardString}}}}
                        .dump());

    ASSERT_TRUE(RunUntil([this] { return Finished(); })) << c.name;
    EXPECT_EQ(controller().lastDraggedItem.get(), &dragged) << c.name;
    EXPECT_EQ(controller().lastSwitchedItem.get(), &swapped) << c.name;
    EXPECT_TRUE(MoveReports().empty()) << c.name;
    EXPECT_EQ(player(1)->moveCount(), moves) << c.name;
    EXPECT_EQ(WrongMoveNudge(), "") << c.name;
    EXPECT_EQ(sounds_.Count(engine::sound_roles::kWrongMatch), c.committed ? 0 : 1) << c.name;
    const Square& draggedFrom = SquareAt(c.dragSq % cols, c.dragSq / cols);
    const Square& swappedFrom = SquareAt(c.swappedSq % cols, c.swappedSq / cols);
    EXPECT_EQ(dragged.square, c.committed ? &swappedFrom : &draggedFrom) << c.name;
    if (!c.committed) {
      // Undone, the board is at rest: the move result goes on to its end.
      EXPECT_FALSE(controller().DragBlocked()) << c.name;
      EXPECT_TRUE(RunUntil([this] { return QueueIdle(); })) << c.name;
    }
  }
}

}  // namespace
}  // namespace duomatch
