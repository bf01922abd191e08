#pragma once
// The pieces' answers to the board's fall and destruction requests (PieceActions): each
// request goes to the piece's own operation. Installed for as long as one
// ItemPieceActionsInstaller lives in the scene, so that boards outside a match scene (the
// board's own tests) keep placing pieces without moving them.

#include "board/piece_actions.h"
#include "engine/component.h"

namespace duomatch {

class ItemPieceActions final : public PieceActions {
 public:
  std::vector<Waypoint> GenerateWaypoints(BoardPiece& piece, Square& target) override;
  void StartFallingTo(BoardPiece& piece, std::vector<Waypoint> waypoints) override;
  void DestroyItem(BoardPiece& piece, bool showScore, bool particles, BoardPiece* explodedItem,
                   bool explEffect) override;
  void SetType(BoardPiece& piece, ItemsTypes newType, bool destroyBlock) override;

  // The one process-wide instance.
  static ItemPieceActions& Instance();
};

// Installs ItemPieceActions while enabled and puts back what was installed before.
class ItemPieceActionsInstaller : public engine::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  PieceActions* previous_ = nullptr;
};

}  // namespace duomatch
