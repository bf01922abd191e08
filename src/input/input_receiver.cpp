/*
 * Turns pointer presses and releases into drag state on the touched piece. HandleInput first looks
 * at the match: a leave request drops the drag; otherwise the pointer counts only while the match
 * is Playing and the exit dialog is hidden. OnPointerDown finds the piece through TouchedPiece and
 * may start its drag, and OnPointerUp or DropDrag ends it on the piece remembered in
 * lastTouchedItem.
 */
#include "input/input_receiver.h"

#include "board/square.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/physics2d.h"
#include "engine/scene.h"
#include "engine/text_format.h"
#include "items/item.h"
#include "items/match_port.h"

namespace duomatch {

void InputReceiver::HandleInput() {
  // Without a current match both branches below are skipped, and only the back key is still
  // handled.
  const MatchPort* controller = MatchPort::Current.get();
  const engine::InputState& input = scene().input();
  if (controller != nullptr && controller->leaveRequested()) {
    // Leaving the table ends the local turns: a drag begun earlier is dropped too.
    DropDrag();
  } else if (controller != nullptr && controller->gameStatus() == GameState::Playing &&
             !ExitDialogShown()) {
    // If one frame reports both a press and a release, only the press is handled.
    if (input.pointerDown())
      OnPointerDown(*controller);
    else if (input.pointerUp())
      OnPointerUp();
  }
  if (input.GetKeyUp(kBackKey))
    OnBackPressed.Raise();
}

bool InputReceiver::ExitDialogShown() const {
  const engine::Canvas* canvas = exit_canvas.get();
  return canvas != nullptr && canvas->enabled();
}

Item* InputReceiver::TouchedPiece() const {
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr)
    return nullptr;
  const engine::Vec2 screen = scene().input().pointerPosition();
  const engine::Vec3 world = camera->ScreenToWorldPoint(engine::Vec3(screen.x, screen.y, 0));
  const engine::Collider2D* hit = engine::Physics2D::OverlapPoint(world.xy(), kItemLayer);
  // A collider on the layer without a piece is not something to drag.
  return hit != nullptr ? hit->gameObject().GetComponent<Item>() : nullptr;
}

void InputReceiver::OnPointerDown(const MatchPort& controller) {
  Item* piece = TouchedPiece();
  if (piece == nullptr)
    return;
  lastTouchedItem = piece;
  if (controller.DragBlocked() || controller.gameStatus() != GameState::Playing)
    return;
  // Raised before the square and Combinable tests, so a touch on a piece that cannot move raises
  // it too.
  OnStartPlay.Raise();
  const Square* square = piece->square;
  if (square == nullptr || !square->GetSubSquare()->CanGoOut() || !piece->Combinable)
    return;
  piece->StartDrag();
  // Start point and offset are set together, so no offset from an earlier drag carries over into
  // this one.
  piece->mousePos = piece->GetMousePosition();
  piece->deltaPos = engine::Vec3::Zero();
  if (!inputStarted) {
    CustomLog::Log(engine::Format("Swipe Started on {0},{1}", square->row, square->col),
                   LogType::debug);
  }
  inputStarted = true;
}

void InputReceiver::DropDrag() {
  // HandleInput calls this on every frame while the leave request stands; the dragThis test leaves
  // the piece alone once its drag is dropped.
  if (Item* piece = lastTouchedItem.get(); piece != nullptr && piece->dragThis) {
    piece->dragThis = false;
    piece->switchDirection = engine::Vec3::Zero();
  }
  inputStarted = false;
}

void InputReceiver::OnPointerUp() {
  if (Item* piece = lastTouchedItem.get()) {
    // Worked out before the resets below, which would erase both inputs. A zero switchDirection on
    // a piece still being dragged means the release came before a direction was set; the square is
    // tested because the log line prints its row and column.
    const bool undecided = piece->switchDirection == engine::Vec3::Zero() && piece->dragThis;
    if (undecided && piece->square != nullptr) {
      CustomLog::Log(
          engine::Format("Item {0},{1} swipe Unregistered due to {2}", piece->square->row,
                         piece->square->col, piece->deltaPos.Magnitude()),
          LogType::debug);
    }
    piece->dragThis = false;
    piece->switchDirection = engine::Vec3::Zero();
  }
  inputStarted = false;
}

}  // namespace duomatch
