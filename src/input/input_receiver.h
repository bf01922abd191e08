#pragma once
// Touch input: once per frame, during the local turn, a new touch on a piece starts its
// drag (the piece then measures the drag and starts the swap) and the release ends it;
// the back key's release is passed on in every status. Once the player has chosen to
// leave the table no touch is taken. Main thread only.

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class Canvas;
}

class MatchPort;
class Item;

class InputReceiver : public engine::Component {
 public:
  // Collider layer of the pieces.
  static constexpr const char* kItemLayer = "Item";
  // The back key (Android's back key arrives as Escape).
  static constexpr const char* kBackKey = "Escape";

  // A touch on a piece was accepted; nothing in the module subscribes.
  static inline engine::Event<InputReceiver> OnStartPlay;
  // The back key was released; the exit dialog listens.
  static inline engine::Event<InputReceiver> OnBackPressed;

  // The exit dialog's canvas; touches are ignored while it is enabled. None: never.
  engine::ObjectRef<engine::Canvas> exit_canvas;
  // A drag was started by the current touch (the start line is logged once per touch).
  bool inputStarted = false;
  // The piece hit by the last touch, whether or not a drag started on it; never cleared.
  engine::ObjectRef<Item> lastTouchedItem;

  void HandleInput();

 protected:
  void Update() override { HandleInput(); }

 private:
  bool ExitDialogShown() const;
  void OnPointerDown(const MatchPort& controller);
  void OnPointerUp();
  void DropDrag();
  // The piece under the pointer, or nullptr.
  Item* TouchedPiece() const;
};

}  // namespace duomatch
