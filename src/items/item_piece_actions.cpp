#include "items/item_piece_actions.h"

#include <utility>

#include "items/item.h"

namespace duomatch {

std::vector<Waypoint> ItemPieceActions::GenerateWaypoints(Item& piece, Square& target) {
  return piece.GenerateWaypoints(target);
}

void ItemPieceActions::StartFallingTo(Item& piece, std::vector<Waypoint> waypoints) {
  piece.StartFallingTo(std::move(waypoints));
}

void ItemPieceActions::DestroyItem(Item& piece, bool showScore, bool particles, Item* explodedItem,
                                   bool explEffect) {
  piece.DestroyItem(showScore, particles, explodedItem, explEffect);
}

void ItemPieceActions::SetType(Item& piece, ItemsTypes newType, bool destroyBlock) {
  piece.SetType(newType, destroyBlock);
}

ItemPieceActions& ItemPieceActions::Instance() {
  static ItemPieceActions actions;
  return actions;
}

void ItemPieceActionsInstaller::OnEnable() {
  previous_ = PieceActions::Installed();
  PieceActions::Install(&ItemPieceActions::Instance());
}

void ItemPieceActionsInstaller::OnDisable() {
  if (PieceActions::Installed() == &ItemPieceActions::Instance())
    PieceActions::Install(previous_);
  previous_ = nullptr;
}

}  // namespace duomatch
