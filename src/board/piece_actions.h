#pragma once
// The piece's side of falls and destruction that the board starts but does not own: a
// piece's path, its fall task and its destruction request. The piece model installs one;
// without it the board places pieces on squares but moves and destroys none.

#include <cstdint>
#include <vector>

#include "board/level_data.h"
#include "board/waypoint.h"
#include "engine/service.h"

namespace duomatch {

class BoardPiece;
class Square;

class PieceActions {
 public:
  virtual ~PieceActions() = default;

  // The path of `piece` to `target` (never empty).
  virtual std::vector<Waypoint> GenerateWaypoints(BoardPiece& piece, Square& target) = 0;
  // Starts a fall along `waypoints` when the piece is not falling, needs to fall and runs
  // no fall task.
  virtual void StartFallingTo(BoardPiece& piece, std::vector<Waypoint> waypoints) = 0;
  // Requests the destruction of `piece`.
  virtual void DestroyItem(BoardPiece& piece, bool showScore, bool particles,
                           BoardPiece* explodedItem, bool explEffect) = 0;
  // Converts `piece` into `newType`.
  virtual void SetType(BoardPiece& piece, ItemsTypes newType, bool destroyBlock) = 0;

  // The process-wide actions (main thread); nullptr when none are installed. Not owned.
  static PieceActions* Installed() { return installed_.get(); }
  static void Install(PieceActions* actions) { installed_.Register(actions); }

 private:
  static inline engine::Service<PieceActions> installed_{"piece actions"};
};

}  // namespace duomatch
