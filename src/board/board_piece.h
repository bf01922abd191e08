#pragma once
// The board's view of a piece: what squares and the board read and set of the piece on a
// square. The pieces' floor implements it (Item derives from it); the board knows no
// piece class beyond this one. The flags and links the board reads in its scans are plain
// fields, so that reading them costs no call.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "board/level_data.h"
#include "engine/component.h"
#include "engine/math.h"

namespace duomatch {

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine

class FieldBoard;
class OnFallListener;
class Square;

// Colours 0 to 3 are the piece colours; kPlaceholderColor is the colour of a piece
// waiting for the server's colour.
inline constexpr std::int32_t kPieceColors = 4;
inline constexpr std::int32_t kPlaceholderColor = 4;

// The piece-interface queries the board asks of a piece's top interface.
class BoardPieceInterface {
 public:
  virtual ~BoardPieceInterface() = default;
  virtual bool IsStaticOnStart() const = 0;
  // Drawing order of the piece's sprites.
  virtual void SetOrder(std::int32_t order) = 0;
};

class BoardPiece : public engine::Component {
 public:
  // Identity in scoring lists and logs; the object's instance id, taken at first creation.
  std::int32_t instanceID = 0;
  // Template value; false for a piece that may not match (a placeholder).
  bool Combinable = true;

  Square* square = nullptr;
  Square* previousSquare = nullptr;
  bool needFall = false;
  FieldBoard* field = nullptr;
  bool falling = false;
  bool destroying = false;
  // color() as the board scan reads it: kept equal by the piece's colour component, so
  // that a scan reads no further object per square. Beside the other fields the scan
  // reads, so that it reads few cache lines per piece.
  std::int32_t scanColor = 0;

  ItemsTypes nextType = ItemsTypes::NONE;
  ItemsTypes currentType = ItemsTypes::NONE;  // template
  std::int32_t orderInSequence = 0;
  // The pool may hand the piece out.
  bool canBePooled = true;
  // A copy made by the object pool (only those hold other falling pieces back).
  bool fromPool = false;
  bool justCreatedItem = false;
  engine::Animator* anim = nullptr;
  bool tutorialItem = false;
  // The number of the last board selection that took this piece, so that a selection
  // over the squares lists a piece on several squares once without searching its list.
  mutable std::uint64_t selectionMark = 0;
  std::optional<ItemForEditor> itemForEditor;
  // Told when the piece's falls start and stop (the board, for the pieces it creates).
  OnFallListener* fallListener = nullptr;
  // The board whose list of falling pieces holds this piece, and where in that list, so
  // that the board counts a fall and takes it off without searching the list.
  const FieldBoard* countedFallingBy = nullptr;
  std::size_t countedFallingSlot = 0;

  // The piece's colour; a piece without a colour never equals a real colour.
  virtual std::int32_t color() const = 0;
  virtual void SetColor(std::int32_t value) = 0;
  // A random colour for the piece's square.
  virtual void GenColor() = 0;
  bool JustCreatedItem() const { return justCreatedItem; }
  // Marks a piece still outside the board while it falls in (and hides it there).
  virtual void SetJustCreatedItem(bool value) = 0;
  virtual bool Explodable() const = 0;
  // The piece's top interface; nullptr when it has none.
  virtual BoardPieceInterface* GetTopItemInterface() const = 0;
  // Prepares the piece for play; runs each time the piece is taken from the pool.
  virtual void InitItem() = 0;
  // The time-limit bonus marker; called when a square creates a piece.
  virtual void CheckPlusFive() = 0;
  // The piece's first sprite renderer; nullptr when it has none.
  virtual engine::SpriteRenderer* GetSpriteRenderer() = 0;
  // Tints the colour overlay of the piece (the board fade).
  virtual void ChangeSpecialHolderColor(engine::Color color) = 0;
};

}  // namespace duomatch
