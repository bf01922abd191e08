// The square's side of pieces: creating them from the pool, the entry refill, and
// moving a resting piece on.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "board/board_host.h"
#include "board/board_piece.h"
#include "board/field_board.h"
#include "board/piece_actions.h"
#include "board/piece_source.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace duomatch {
namespace {

constexpr float kItemScale = 0.42f;
// Pieces are drawn this much towards the viewer from their square.
constexpr float kItemDepth = 0.2f;
// A resting piece this close to its square's centre looks below for a new square.
constexpr float kSettledDistance = 0.3f;
constexpr std::string_view kPlainPoolKey = "Item";

}  // namespace

BoardPiece* Square::TakeFromPool(ItemsTypes itemType, const ItemForEditor* squareBlockItem) const {
  PieceSource* pool = PieceSource::Installed();
  const std::string_view kind = ItemsTypeName(itemType);
  const std::string_view key = itemType == ItemsTypes::NONE ? kPlainPoolKey : kind;
  engine::GameObject* object =
      pool != nullptr ? pool->GetPooledObject(key, this, true, false) : nullptr;
  if (object == nullptr && pool != nullptr && squareBlockItem != nullptr && squareBlockItem->Item) {
    object = pool->GetPooledObject(*squareBlockItem->Item, this, true, false);
  }
  BoardPiece* piece = object != nullptr ? object->GetComponent<BoardPiece>() : nullptr;
  if (piece == nullptr) {
    if (object != nullptr) {
      pool->PutBack(*object);
    }
    const std::string message = "there is no " + std::string(kind) + " in pool ";
    CustomLog::Log(message, LogType::error);
    throw std::runtime_error(message);
  }
  return piece;
}

BoardPiece* Square::GenItem(bool falling, ItemsTypes itemType, std::int32_t color,
                            const ItemForEditor* squareBlockItem) {
  if (IsNone() && !CanGoInto()) {
    return nullptr;
  }
  BoardPiece* piece = TakeFromPool(itemType, squareBlockItem);
  if (itemType != ItemsTypes::NONE && piece->anim != nullptr) {
    piece->anim->SetTrigger("bonus_appear");
  }
  engine::Transform& place = piece->transform();
  place.localScale = {kItemScale, kItemScale, place.localScale.z};
  piece->square = this;
  piece->InitItem();
  if (color == -1) {
    piece->GenColor();
  } else {
    piece->SetColor(color);
  }
  if (color == kPlaceholderColor) {
    piece->Combinable = false;
  }
  piece->needFall = falling;
  piece->field = field;
  // Every piece the board creates reports its falls to the board.
  piece->fallListener = field;

  const engine::Vec3 at = transform().position();
  if (falling) {
    // One square before this one, against the fall direction: the piece falls in.
    const engine::Vec2 back = GetReverseDirection() * field->squareHeight;
    place.SetPosition({at.x + back.x, at.y + back.y, at.z - kItemDepth});
    piece->SetJustCreatedItem(true);
  } else {
    place.SetPosition({at.x, at.y, at.z - kItemDepth});
  }
  piece->CheckPlusFive();

  // While pieces above still have to come down, the square stays free for them.
  if (field->host().gameStatus() != GameState::Playing || !IsHaveFallingItemsAbove()) {
    SetItem(piece);
  }
  // A piece placed at rest needs no path: only a fall reads one.
  PieceActions* actions = PieceActions::Installed();
  if (actions != nullptr && piece->needFall) {
    actions->StartFallingTo(*piece, actions->GenerateWaypoints(*piece, *this));
  }
  return piece;
}

engine::Task Square::CheckNullItem() {
  for (;;) {
    if (item() != nullptr) {
      co_return;
    }
    if (!IsHaveSolidAbove() && !IsHaveItemsAbove() && isEnterPoint && item() == nullptr) {
      if (BoardPiece* piece = GenItem(true, ItemsTypes::NONE, kPlaceholderColor, nullptr)) {
        piece->Combinable = false;
      }
      co_await engine::EndOfFrame();
      continue;
    }
    if (IsHaveDestroybleObstacle()) {
      co_return;
    }
    co_await engine::EndOfFrame();
  }
}

void Square::CheckFallOut() {
  // The piece can only move on into a free next square. At rest every square is taken,
  // which the board knows without a look at this piece's next square.
  // Every square with this board as its field is one of the board's grid.
  if (field != nullptr && field->EverySquareHoldsAPiece()) {
#ifndef NDEBUG
    // The board's answer stands for the look below, checked in debug builds.
    if (!NextSquareClosed()) {
      std::fprintf(stderr, "board reads full but square %d,%d has a free next square\n", col, row);
      std::abort();
    }
#endif
    return;
  }
  if (NextSquareClosed()) {
    return;
  }
  if (field->host().StopFall()) {
    return;
  }
  BoardPiece* piece = item();
  if (piece == nullptr || !CanGoOut()) {
    return;
  }
  Square* target = this;
  const engine::Vec2 offset = piece->transform().position().xy() - transform().position().xy();
  if (offset.Magnitude() < kSettledDistance) {
    target = GetNextSquareRecursively(this);
  }
  if (target == nullptr || !target->CanGoInto() || target->item() != nullptr) {
    return;
  }
  target->SetItem(piece);
  SetItem(nullptr);
  piece->needFall = true;
  piece->previousSquare = this;
  piece->square = target;
  // A plain piece still falling in from outside extends its own running path.
  if (piece->JustCreatedItem() && piece->currentType == ItemsTypes::NONE) {
    return;
  }
  if (PieceActions* actions = PieceActions::Installed()) {
    actions->StartFallingTo(*piece, actions->GenerateWaypoints(*piece, *target));
  }
}

void Square::DestroyPiece(BoardPiece& piece) {
  if (PieceActions* actions = PieceActions::Installed()) {
    actions->DestroyItem(piece, false, true, nullptr, false);
  }
}

}  // namespace duomatch
