/*
 * Plays touches, drags, releases and the back key into the match scene and checks what the
 * InputReceiver records, announces and passes to the touched piece. A test places the finger in
 * world units, the fixture converts that to screen points through the main camera, and nothing is
 * handled until Run advances the scene by a frame. A drag past the threshold blocks further
 * dragging and starts a swap, whose outcome is read from the move reports and the game status. The
 * receiver belongs to the scene, so it is looked up again whenever the board is rebuilt.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "board/square.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "input/input_receiver.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "support/swap_fixture.h"

namespace duomatch {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::MoveReport;

// Adds finger helpers, touch conditions and event counters to the swap fixture. Positions are
// given as (column, row).
class InputTest : public testing::SwapFixture {
 protected:
  void SetUp() override {
    SwapFixture::SetUp();
    // The lookup needs the scene that the base SetUp has built.
    receiver = SceneReceiver();
    StartBoard();
  }
  // Hides the base version in order to fetch the receiver again, since the old pointer belongs to
  // the previous scene, and to restart the startPlays count. backPresses is not reset here.
  void FreshBoard(std::int32_t nt = 0) {
    SwapFixture::FreshBoard(nt);
    startPlays = 0;
    receiver = SceneReceiver();
  }

  // The match scene's one receiver.
  InputReceiver* SceneReceiver() const {
    InputReceiver* found = scene_->FindObjectOfType<InputReceiver>();
    if (found == nullptr)
      throw std::logic_error("the match scene has no touch input");
    return found;
  }
  Vec2 ScreenOf(Vec3 world) const { return engine::Camera::Main()->WorldToScreenPoint(world).xy(); }
  // The distance between the centres of two neighbouring squares, so drags can be given as a share
  // of a square whatever the board's scale.
  float SquareWidth() const {
    return SquareAt(1, 0).transform().position().x - SquareAt(0, 0).transform().position().x;
  }
  // The finger goes down on the piece's centre.
  void Touch(const Item& piece) {
    // Remembered because the piece follows the finger: later offsets must count from where the
    // finger went down, not from where the piece is now.
    touchedAt = piece.transform().position();
    scene_->input().PressPointer(ScreenOf(touchedAt));
  }
  // The finger moves to `offset` (world units, y up) from where it went down.
  void MoveFinger(Vec3 offset) { scene_->input().MovePointer(ScreenOf(touchedAt + offset)); }
  // Releases at the point where the finger went down, not where it last moved.
  void Lift() { scene_->input().ReleasePointer(ScreenOf(touchedAt)); }
  bool Finished() const { return controller().gameStatus() == GameState::UserTurnFinished; }

  enum class Condition {
    OwnTurn,
    OpponentsTurn,
    DragBlocked,
    Placeholder,
    LockedSquare,
    ExitDialog
  };
  // Brings about `condition` for a touch on `piece` (3, 1).
  void Arrange(Condition condition, Item& piece) {
    switch (condition) {
      case Condition::OwnTurn:
        break;
      case Condition::OpponentsTurn:
        TurnTo(1);
        break;
      case Condition::DragBlocked:
        controller().SetDragBlocked(true);
        break;
      case Condition::Placeholder:
        piece.MakePlaceholder();
        break;
      case Condition::LockedSquare:
        SquareAt(3, 1).canMoveOut = false;
        break;
      case Condition::ExitDialog:
        // Without the dialog the case would silently test an ordinary touch, so its absence
        // throws.
        if (engine::Canvas* dialog = receiver->exit_canvas.get())
          dialog->SetEnabled(true);
        else
          throw std::logic_error("the match scene has no exit dialog");
        break;
    }
  }

  InputReceiver* receiver = nullptr;
  Vec3 touchedAt;
  int startPlays = 0;
  // OnStartPlay is reached through the class, not through one receiver, so this subscription goes
  // on counting after FreshBoard changes the scene. Being scoped, it ends with the fixture that
  // its lambda points to.
  engine::ScopedSubscription startPlay{InputReceiver::OnStartPlay, [this] { ++startPlays; }};
  int backPresses = 0;
  engine::ScopedSubscription back{InputReceiver::OnBackPressed, [this] { ++backPresses; }};
};

// Down on a piece, 0.6 of a square towards a neighbour, up: the swap plays out the same
// and ends exactly on its targets whatever the frame length.
TEST_F(InputTest, TouchDragAndReleaseSwapsAtTwoFrameLengths) {
  struct Case {
    const char* name;
    double dt;
    int col;
    int row;
    float towardsX;  // -1 left, +1 right
    MoveReport report;
  };
  // The two swaps are each played at two frame lengths with the same expected report. The piece
  // from (3, 1) goes left and matches; the one from (0, 2) goes right and does not.
  const Case cases[] = {
      {"match, 60 frames a second", 1.0 / 60, 3, 1, -1, {6, 7}},
      {"match, 24 frames a second", 1.0 / 24, 3, 1, -1, {6, 7}},
      {"no match, 60 frames a second", 1.0 / 60, 0, 2, 1, {8, 9}},
      {"no match, 24 frames a second", 1.0 / 24, 0, 2, 1, {8, 9}},
  };
  for (const Case& c : cases) {
    FreshBoard();
    Item& piece = PieceAt(c.col, c.row);
    Item& partner = PieceAt(c.col + static_cast<int>(c.towardsX), c.row);
    const Vec3 pieceStart = piece.transform().position();
    // The log line names the row before the column, so (3, 1) appears as "1,3". The count from
    // before the touch is kept, so lines logged earlier do not matter.
    const int startLines =
        DebugLines("Swipe Started on " + std::to_string(c.row) + "," + std::to_string(c.col));
    Touch(piece);
    Run(1, c.dt);
    EXPECT_TRUE(piece.dragThis) << c.name;
    EXPECT_EQ(receiver->lastTouchedItem.get(), &piece) << c.name;
    EXPECT_EQ(startPlays, 1) << c.name;
    EXPECT_EQ(DebugLines("Swipe Started on " + std::to_string(c.row) + "," + std::to_string(c.col)),
              startLines + 1)
        << c.name;

    // 0.6 of a square is past the drag threshold, so one frame is enough to choose the partner and
    // block further dragging.
    MoveFinger({0.6f * SquareWidth() * c.towardsX, 0, 0});
    Run(1, c.dt);
    EXPECT_TRUE(controller().DragBlocked()) << c.name;
    EXPECT_EQ(piece.switchItem, &partner) << c.name;
    // Lifting ends the drag but not the swap, which runs on by itself until the turn is finished.
    Lift();
    Run(1, c.dt);
    EXPECT_FALSE(piece.dragThis) << c.name;
    EXPECT_FALSE(receiver->inputStarted) << c.name;

    ASSERT_TRUE(RunUntil([this] { return Finished(); }, c.dt)) << c.name;
    EXPECT_EQ(MoveReports(), (std::vector<MoveReport>{c.report})) << c.name;
    // The report's first number is the dragged piece's final square. For (0, 2) it is 8, the
    // square it started on, so the swap was taken back and both pieces must be home. For (3, 1) it
    // is 6, a new square, so the partner must now rest where the piece began.
    const bool committed = c.report.first != Number(c.col, c.row);
    if (committed) {
      EXPECT_EQ(partner.transform().position(), pieceStart) << c.name;
    } else {
      EXPECT_EQ(piece.transform().position(), pieceStart) << c.name;
      EXPECT_EQ(partner.transform().position(), RestOn(c.col + 1, c.row)) << c.name;
    }
  }
}

// Touches that start no drag: what each still records and announces.
TEST_F(InputTest, TouchesThatStartNoDrag) {
  struct Case {
    const char* name;
    Condition condition;
    bool recordsThePiece;
    int startPlays;
  };
  // The expectations show how far each touch gets. The opponent's turn and the exit dialog stop it
  // before the piece is recorded, a blocked drag stops it after recording but before OnStartPlay,
  // and a placeholder or locked square stops just the drag itself.
  const Case cases[] = {
      {"during the opponent's turn", Condition::OpponentsTurn, false, 0},
      {"while dragging is blocked", Condition::DragBlocked, true, 0},
      {"on a piece waiting for its colour", Condition::Placeholder, true, 1},
      {"on a square that cannot be left", Condition::LockedSquare, true, 1},
      {"while the exit dialog is shown", Condition::ExitDialog, false, 0},
  };
  for (const Case& c : cases) {
    FreshBoard();
    startPlays = 0;
    Item& piece = PieceAt(3, 1);
    Arrange(c.condition, piece);
    // Read after Arrange, so the state that the condition itself sets up is not taken for a change
    // caused by the touch.
    const GameState status = controller().gameStatus();
    const bool blocked = controller().DragBlocked();
    Touch(piece);
    Run(1, 1.0 / 60);
    MoveFinger({-0.6f * SquareWidth(), 0, 0});
    Run(1, 1.0 / 60);
    EXPECT_FALSE(piece.dragThis) << c.name;
    EXPECT_EQ(receiver->lastTouchedItem.get(), c.recordsThePiece ? &piece : nullptr) << c.name;
    EXPECT_EQ(startPlays, c.startPlays) << c.name;
    Lift();
    // Half a second of frames gives a swap started by mistake time to show up in the reports.
    Run(30, 1.0 / 60);
    EXPECT_TRUE(MoveReports().empty()) << c.name;
    EXPECT_EQ(controller().gameStatus(), status) << c.name;
    EXPECT_EQ(controller().DragBlocked(), blocked) << c.name;
    EXPECT_EQ(SquareAt(3, 1).item(), &piece) << c.name;
  }
}

TEST_F(InputTest, TouchOnNothingKeepsTheLastTouchedPiece) {
  Item& piece = PieceAt(0, 0);
  Touch(piece);
  Run(1, 1.0 / 60);
  Lift();
  Run(1, 1.0 / 60);
  ASSERT_EQ(receiver->lastTouchedItem.get(), &piece);
  // The first touch has already raised OnStartPlay, so the count is compared with this value and
  // not with zero.
  const int plays = startPlays;

  scene_->input().PressPointer({1, 1});  // the screen's corner, far from the board
  Run(1, 1.0 / 60);
  EXPECT_EQ(receiver->lastTouchedItem.get(), &piece);
  EXPECT_EQ(startPlays, plays);
  EXPECT_FALSE(piece.dragThis);
}

TEST_F(InputTest, ReleaseBeforeTheThresholdUnregistersTheSwipe) {
  Item& piece = PieceAt(3, 1);
  Touch(piece);
  Run(1, 1.0 / 60);
  // 0.05 world units is short of the threshold: the piece is being dragged, but no swap has begun
  // and dragging is not blocked.
  MoveFinger({-0.05f, 0, 0});
  Run(1, 1.0 / 60);
  ASSERT_TRUE(piece.dragThis);
  EXPECT_FALSE(controller().DragBlocked());
  Lift();
  Run(1, 1.0 / 60);
  // The offset as measured through the camera: 0.05 up to float rounding.
  EXPECT_NEAR(piece.deltaPos.Magnitude(), 0.05f, 1e-5f);
  EXPECT_EQ(DebugLines("Item 1,3 swipe Unregistered due to 0.0"), 1);
  EXPECT_FALSE(piece.dragThis);
  Run(30, 1.0 / 60);
  EXPECT_TRUE(MoveReports().empty());
  EXPECT_EQ(SquareAt(3, 1).item(), &piece);
}

// While FindMatchesStarted is set, a drag past the threshold is put off, not dropped. Once the
// flag clears, the next frame starts the swap without any new finger movement.
TEST_F(InputTest, DragWaitsWhileACascadeRuns) {
  Item& piece = PieceAt(0, 2);
  Touch(piece);
  Run(1, 1.0 / 60);
  controller().FindMatchesStarted = true;
  MoveFinger({0.6f * SquareWidth(), 0, 0});
  Run(3, 1.0 / 60);
  EXPECT_EQ(piece.switchDirection, Vec3::Zero());
  EXPECT_FALSE(controller().DragBlocked());
  controller().FindMatchesStarted = false;
  Run(1, 1.0 / 60);
  // The direction has the opposite sign to the movement: the finger went right, and x is -1.
  EXPECT_EQ(piece.switchDirection, Vec3(-1, 0, 0));
  EXPECT_TRUE(controller().DragBlocked());
}

// A new touch while a swap still moves only records its piece; its release clears that
// piece's drag, not the moving one's swap.
TEST_F(InputTest, TouchDuringARunningSwapOnlyRecordsThePiece) {
  Item& moving = PieceAt(0, 2);
  Touch(moving);
  Run(1, 1.0 / 60);
  MoveFinger({0.6f * SquareWidth(), 0, 0});
  Run(1, 1.0 / 60);
  Lift();
  Run(1, 1.0 / 60);
  // The first swap must still be under way here, or the second touch would start an ordinary drag.
  ASSERT_TRUE(controller().DragBlocked());
  const int plays = startPlays;

  Item& other = PieceAt(3, 3);
  Touch(other);
  Run(1, 1.0 / 60);
  EXPECT_EQ(receiver->lastTouchedItem.get(), &other);
  EXPECT_FALSE(other.dragThis);
  EXPECT_EQ(startPlays, plays);
  Lift();
  ASSERT_TRUE(RunUntil([this] { return Finished(); }));
  // Just the first swap is reported; the touch on (3, 3) has moved nothing.
  EXPECT_EQ(MoveReports(), (std::vector<MoveReport>{{8, 9}}));
  EXPECT_EQ(SquareAt(3, 3).item(), &other);
}

// The finger is lifted only after the committed swap set UserTurnFinished: the release is
// not handled, so the dragged piece keeps its direction into the next own turn, where its
// first touch swaps nothing and its release clears the direction for the second. A pair
// of striped pieces commits without destroying anything, so the board is at rest at once
// and the next turn can start.
TEST_F(InputTest, ReleaseAfterTheMoveEndedIsHandledInTheNextOwnTurn) {
  Item& bomb = PieceAt(0, 2);
  Item& partner = PieceAt(1, 2);
  bomb.currentType = bomb.debugType = ItemsTypes::VERTICAL_STRIPED;
  partner.currentType = partner.debugType = ItemsTypes::HORIZONTAL_STRIPED;
  Touch(bomb);
  Run(1, 1.0 / 60);
  MoveFinger({0.6f * SquareWidth(), 0, 0});
  // The finger stays down for the whole swap, so the game reaches UserTurnFinished before the
  // release is seen.
  ASSERT_TRUE(RunUntil([this] { return Finished(); }));
  Lift();
  Run(1, 1.0 / 60);
  EXPECT_TRUE(bomb.dragThis);
  EXPECT_EQ(bomb.switchDirection, Vec3(-1, 0, 0));
  // The bomb has changed squares, so the swap was committed and not taken back.
  ASSERT_EQ(bomb.square, &SquareAt(1, 2));
  ASSERT_FALSE(controller().DragBlocked());

  TurnTo(0);
  ASSERT_EQ(controller().gameStatus(), GameState::Playing);
  Touch(bomb);
  Run(1, 1.0 / 60);
  // The direction left over from the last turn is still set, so this drag must not start a swap
  // even though it passes the threshold. The release that follows is handled in the player's own
  // turn and clears it.
  MoveFinger({0.6f * SquareWidth(), 0, 0});
  Run(5, 1.0 / 60);
  EXPECT_FALSE(controller().DragBlocked()) << "a kept direction must not start a swap";
  Lift();
  Run(1, 1.0 / 60);
  EXPECT_FALSE(bomb.dragThis);
  EXPECT_EQ(bomb.switchDirection, Vec3::Zero());

  Touch(bomb);
  Run(1, 1.0 / 60);
  // The swap put the partner on (0, 2), so the second touch drags left to reach it.
  MoveFinger({-0.6f * SquareWidth(), 0, 0});
  Run(1, 1.0 / 60);
  EXPECT_TRUE(controller().DragBlocked());
  EXPECT_EQ(bomb.switchItem, &partner);
}

// The back key is announced on release and in each of these conditions, including the opponent's
// turn and the open exit dialog, which hold back touches.
TEST_F(InputTest, BackKeyIsPassedOnWhenReleasedInEveryStatus) {
  for (Condition condition :
       {Condition::OwnTurn, Condition::OpponentsTurn, Condition::ExitDialog}) {
    SCOPED_TRACE(static_cast<int>(condition));
    FreshBoard();
    // FreshBoard leaves this counter alone, so it is cleared for each condition.
    backPresses = 0;
    Arrange(condition, PieceAt(3, 1));
    scene_->input().PressKey(engine::InputState::kEscape);
    Run(1, 1.0 / 60);
    EXPECT_EQ(backPresses, 0) << "raised on the press";
    scene_->input().ReleaseKey(engine::InputState::kEscape);
    Run(1, 1.0 / 60);
    EXPECT_EQ(backPresses, 1);
    // A further frame without key input must not announce the same release again.
    Run(1, 1.0 / 60);
    EXPECT_EQ(backPresses, 1);
  }
}

}  // namespace
}  // namespace duomatch
