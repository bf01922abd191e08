/*
 * Each request is cast to the Item behind the board piece and run there, while the installer
 * component swaps the shared instance in and out.
 */
#include "items/item_piece_actions.h"

#include <utility>

#include "items/item.h"

namespace duomatch {

std::vector<Waypoint> ItemPieceActions::GenerateWaypoints(BoardPiece& piece, Square& target) {
  return AsItem(&piece)->GenerateWaypoints(target);
}

void ItemPieceActions::StartFallingTo(BoardPiece& piece, std::vector<Waypoint> waypoints) {
  // A piece already falling ignores the path and at most keeps its storage; otherwise an empty
  // path throws.
  AsItem(&piece)->StartFallingTo(std::move(waypoints));
}

void ItemPieceActions::DestroyItem(BoardPiece& piece, bool showScore, bool particles,
                                   BoardPiece* explodedItem, bool explEffect) {
  AsItem(&piece)->DestroyItem(showScore, particles, AsItem(explodedItem), explEffect);
}

void ItemPieceActions::SetType(BoardPiece& piece, ItemsTypes newType, bool destroyBlock) {
  AsItem(&piece)->SetType(newType, destroyBlock);
}

ItemPieceActions& ItemPieceActions::Instance() {
  static ItemPieceActions actions;
  return actions;
}

void ItemPieceActionsInstaller::OnEnable() {
  // Read before installing, or the instance would be saved as its own predecessor.
  previous_ = PieceActions::Installed();
  PieceActions::Install(&ItemPieceActions::Instance());
}

void ItemPieceActionsInstaller::OnDisable() {
  // Actions that something else installed in the meantime stay in place.
  if (PieceActions::Installed() == &ItemPieceActions::Instance())
    PieceActions::Install(previous_);
  previous_ = nullptr;
}

}  // namespace duomatch
