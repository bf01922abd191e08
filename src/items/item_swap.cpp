#include "items/item_swap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/camera.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sound_base.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "items/combine.h"
#include "items/combine_manager.h"
#include "items/destroying_pipeline.h"
#include "items/item.h"
#include "items/item_events.h"
#include "items/match_port.h"
#include "items/piece_ray_grid.h"

namespace duomatch {

namespace {

using engine::ObjectRef;
using engine::Vec3;

MatchPort& Host() {
  return MatchPort::Current.Required();
}

bool IsBomb(const Item& piece) {
  return piece.currentType == ItemsTypes::MULTICOLOR;
}

bool IsSpecial(const Item& piece) {
  return piece.currentType != ItemsTypes::NONE;
}

bool HasBomb(const Item& a, const Item& b) {
  return IsBomb(a) || IsBomb(b);
}

bool Both(const Item& a, const Item& b, ItemsTypes type1, ItemsTypes type2) {
  return (a.currentType == type1 && b.currentType == type2) ||
         (a.currentType == type2 && b.currentType == type1);
}

bool SwitchBonus(const Item& dragged, const Item& partner) {
  if (HasBomb(dragged, partner)) {
    return dragged.Combinable || partner.Combinable || (IsBomb(dragged) && IsBomb(partner));
  }
  return IsSpecial(dragged) && IsSpecial(partner) &&
         dragged.currentType != ItemsTypes::INGREDIENT &&
         partner.currentType != ItemsTypes::INGREDIENT && dragged.Combinable && partner.Combinable;
}

// A kind that only swaps with a match unless the pair combines with bonuses.
bool NeedsBonusPartner(const Item& piece) {
  switch (piece.currentType) {
    case ItemsTypes::NONE:
    case ItemsTypes::TimeBomb:
    case ItemsTypes::INGREDIENT:
    case ItemsTypes::SPIRAL:
      return false;
    default:
      return true;
  }
}

bool HasMatch(const std::vector<CombinePtr>& combines) {
  for (const CombinePtr& combine : combines) {
    if (combine != nullptr && !combine->items.empty())
      return true;
  }
  return false;
}

bool IsValidSwap(const Item& dragged, const Item& partner, bool match) {
  if (!match && !SwitchBonus(dragged, partner) && !HasBomb(dragged, partner))
    return false;
  if (Both(dragged, partner, ItemsTypes::MULTICOLOR, ItemsTypes::INGREDIENT) ||
      Both(dragged, partner, ItemsTypes::MULTICOLOR, ItemsTypes::SPIRAL)) {
    return false;
  }
  if (!match && Both(dragged, partner, ItemsTypes::TimeBomb, ItemsTypes::TimeBomb))
    return false;
  const bool special = NeedsBonusPartner(dragged) || NeedsBonusPartner(partner);
  const bool noBonus = !dragged.CombinableWithBonus || !partner.CombinableWithBonus;
  return match || !(special && noBonus);
}

std::int32_t Priority(const Item& piece) {
  const auto* behaviour = piece.gameObject().GetComponent<ItemCombineBehaviour>();
  return behaviour != nullptr ? behaviour->priority : ItemCombineBehaviour::kDefaultPriority;
}

// A point moved `depth` towards the viewer.
Vec3 Nearer(Vec3 point, float depth) {
  return point - Vec3(0, 0, depth);
}

float CoveredSince(double startTime) {
  return static_cast<float>(engine::Time::time() - startTime) * swap_settings::kSwapSpeed;
}

std::vector<Item*> PiecesOf(const std::vector<CombinePtr>& combines) {
  std::vector<Item*> pieces;
  for (const CombinePtr& combine : combines) {
    if (combine != nullptr)
      pieces.insert(pieces.end(), combine->items.begin(), combine->items.end());
  }
  return pieces;
}

// The two pieces of a running swap, resolved after every wait. Pooled pieces outlive a
// match, so a piece that is gone means the scene is going: the swap ends quietly.
struct SwapPieces {
  ObjectRef<Item> dragged;
  ObjectRef<Item> partner;
  bool Alive() const { return dragged && partner; }
};

// One movement of 0.2 s on fixed steps; the last step lands exactly on the targets.
engine::Task Move(SwapPieces pieces, Vec3 draggedFrom, Vec3 draggedTo, Vec3 partnerFrom,
                  Vec3 partnerTo) {
  const double startTime = engine::Time::time();
  float distCovered = 0;
  do {
    distCovered = CoveredSince(startTime);
    pieces.dragged->transform().SetPosition(engine::Lerp(draggedFrom, draggedTo, distCovered));
    pieces.partner->transform().SetPosition(engine::Lerp(partnerFrom, partnerTo, distCovered));
    PieceRayGrid::Moved(*pieces.dragged);
    PieceRayGrid::Moved(*pieces.partner);
    co_await engine::NextFixedStep();
    if (!pieces.Alive())
      co_return;
  } while (distCovered < 1);
}

// The dragged piece from its own place onto B, the partner the other way. A colour
// bomb's partner moves too (see the header).
engine::Task MoveThere(SwapPieces pieces, Vec3 startPos, Vec3 squareB) {
  return Move(pieces, startPos, Nearer(squareB, swap_settings::kDraggedDepth),
              Nearer(squareB, swap_settings::kPartnerDepth), startPos);
}

engine::Task MoveBack(SwapPieces pieces, Vec3 startPos, Vec3 squareB) {
  return Move(pieces, Nearer(squareB, swap_settings::kDraggedDepth), startPos, startPos,
              Nearer(squareB, swap_settings::kPartnerDepth));
}

// The dragged piece onto B, the partner onto A.
void Exchange(Item& dragged, Item& partner, Square& a, Square& b) {
  b.SetItem(&dragged);
  a.SetItem(&partner);
  partner.square = &a;
  dragged.square = &b;
}

void PutBack(Item& dragged, Item& partner, Square& a, Square& b) {
  dragged.square = &a;
  partner.square = &b;
  b.SetItem(&partner);
  a.SetItem(&dragged);
}

// A match that carries a next kind hands it to whichever swapped piece has its colour.
void PassNextTypes(const std::vector<CombinePtr>& combines, Item& dragged, Item& partner) {
  for (const CombinePtr& combine : combines) {
    if (combine == nullptr || combine->nextType == ItemsTypes::NONE)
      continue;
    if (combine->color == dragged.color())
      dragged.nextType = combine->nextType;
    else if (combine->color == partner.color())
      partner.nextType = combine->nextType;
  }
}

// What a colour bomb swap takes (this module's choice, what a player expects): the bomb,
// and every combinable piece of the partner's colour on the board, or every combinable
// piece when both are bombs, in square-number order (the same on both devices).
// Ingredients and pieces waiting for their colour stay. Empty without a bomb.
std::vector<Item*> ColourBombTargets(const Item& dragged, const Item& partner) {
  std::vector<Item*> targets;
  const FieldBoard* board = Host().field();
  if (!HasBomb(dragged, partner) || board == nullptr)
    return targets;
  const bool twoBombs = IsBomb(dragged) && IsBomb(partner);
  const std::int32_t colour = IsBomb(dragged) ? partner.color() : dragged.color();
  for (BoardPiece* onBoard : board->GetItems(false, nullptr, true)) {
    Item* piece = AsItem(onBoard);
    if (IsBomb(*piece)) {
      if (piece == &dragged || piece == &partner)
        targets.push_back(piece);
    } else if (piece->Combinable && piece->currentType != ItemsTypes::INGREDIENT &&
               (twoBombs || piece->color() == colour)) {
      targets.push_back(piece);
    }
  }
  return targets;
}

// The pieces a colour bomb takes are announced as one match of their colour, so that
// they score like the pieces of a match.
void AnnounceBombMatch(const std::vector<Item*>& targets) {
  Combine taken;
  for (Item* piece : targets) {
    if (!IsBomb(*piece))
      taken.items.push_back(piece);
  }
  if (taken.items.empty())
    return;
  taken.color = taken.items.front()->color();
  ItemEvents::RaiseCombineFound(taken);
}

bool DestructionRunning(const MatchPort& controller) {
  const FieldBoard* board = controller.field();
  if (board == nullptr)
    return false;
  // Asked every frame while a destruction runs: the squares are read in place rather
  // than through a new list of their pieces.
  const auto destroying = [](const Square* square) {
    const BoardPiece* piece = square != nullptr ? square->item() : nullptr;
    return piece != nullptr && piece->destroying;
  };
  return board->DestroyingItemsExist() ||
         std::any_of(board->squaresArray.begin(), board->squaresArray.end(), destroying);
}

// The cascade starts when the last falling piece stops. When nothing falls after the
// destruction (no entry square feeds the gaps, or every piece stayed where it was), the
// match search is started here, so that the turn's activity still comes to an end.
engine::Task ResumeAfterDestruction() {
  co_await engine::WaitWhile([] { return DestructionRunning(Host()) || Host().StopFall(); });
  // The pieces above the gaps look below in the next frame's update.
  co_await engine::NextFrame();
  MatchPort& controller = Host();
  if (!controller.FindMatchesStarted() && controller.field() != nullptr &&
      controller.field()->fallingCandies.empty()) {
    controller.FindMatches();
  }
}

// A swap the local player started counts only while that turn is still open: the clock
// may have run out while the pieces moved, and a turn ends once. A replayed swap of the
// opponent always ends with its status.
bool SwapStillCounts(bool localSwap) {
  return !localSwap || Host().TurnStatus() == GameState::Playing;
}

// A local swap whose turn ended before the swap did: the pieces go back where they were
// and nothing is reported or counted.
engine::Task Withdraw(SwapPieces pieces, Square* a, Square* b, Vec3 startPos) {
  PutBack(*pieces.dragged, *pieces.partner, *a, *b);
  co_await MoveBack(pieces, startPos, b->transform().position());
  if (pieces.Alive())
    pieces.dragged->ResetDrag();
}

engine::Task Commit(SwapPieces pieces, std::vector<CombinePtr> combines2, bool localSwap, Square* a,
                    Square* b, Vec3 startPos) {
  Item& dragged = *pieces.dragged;
  Item& partner = *pieces.partner;
  Host().SetLastSwap(&dragged, &partner);
  dragged.BonusesAnimation(dragged, partner);
  co_await engine::WaitWhile([] { return Host().StopFall(); });
  if (!pieces.Alive())
    co_return;
  if (!SwapStillCounts(localSwap)) {
    co_await Withdraw(pieces, a, b, startPos);
    co_return;
  }
  if (IItemInterface* top = pieces.dragged->GetTopItemInterface())
    top->Check(pieces.dragged.get(), pieces.partner.get());
  PassNextTypes(combines2, *pieces.dragged, *pieces.partner);

  std::vector<Item*> destroyItems = PiecesOf(combines2);
  const std::vector<Item*> bombed = ColourBombTargets(*pieces.dragged, *pieces.partner);
  AnnounceBombMatch(bombed);
  destroyItems.insert(destroyItems.end(), bombed.begin(), bombed.end());
  Host().SetGameStatus(GameState::UserTurnFinished);
  if (!destroyItems.empty()) {
    CustomLog::Log("Destroying Items", LogType::debug);
    ItemEvents::RaiseItemsDestroyed(destroyItems);
    Delays delays;
    delays.after = std::make_shared<WaitForSecCustom>(0);
    co_await WaitWhileDestroyPipeline(destroyItems, delays);
  }
  if (Item* piece = pieces.dragged.get())
    piece->CheckAndChangeTypes();
  // Nothing was destroyed, so nothing falls and no cascade will come to rest: the board
  // is at rest now.
  if (destroyItems.empty())
    Host().SetDragBlocked(false);
  else
    co_await ResumeAfterDestruction();
}

engine::Task Undo(SwapPieces pieces, Square* a, Square* b, Vec3 startPos, bool localSwap) {
  MatchPort& controller = Host();
  PutBack(*pieces.dragged, *pieces.partner, *a, *b);
  SoundBase::PlayOneShot(engine::sound_roles::kWrongMatch);
  if (controller.isMyTurn())
    ItemEvents::RaiseLocalSwapUndone();
  co_await MoveBack(pieces, startPos, b->transform().position());
  if (!pieces.Alive())
    co_return;
  if (SwapStillCounts(localSwap)) {
    Host().SetLastSwap(pieces.dragged.get(), pieces.partner.get());
    Host().SetGameStatus(GameState::UserTurnFinished);
  }
  pieces.dragged->ResetDrag();
}

// The swap task. The squares are the board's, which lives as long as the match.
engine::Task RunSwap(SwapPieces pieces, Square* a, Square* b) {
  // The local player drags only in an open local turn; a replayed swap runs in another.
  const bool localSwap = Host().TurnStatus() == GameState::Playing;
  Item& dragged = *pieces.dragged;
  Item& partner = *pieces.partner;
  Exchange(dragged, partner, *a, *b);
  // Taken from the exchanged board before anything moves.
  CombineManager& finder = Host().combineManager();
  std::vector<CombinePtr> combines2 = GetMatchesAround(dragged, finder);
  const std::vector<CombinePtr> aroundPartner = GetMatchesAround(partner, finder);
  combines2.insert(combines2.end(), aroundPartner.begin(), aroundPartner.end());

  const Vec3 startPos = dragged.transform().position();
  const Vec3 squareB = b->transform().position();
  co_await MoveThere(pieces, startPos, squareB);
  if (!pieces.Alive())
    co_return;

  if (IsValidSwap(*pieces.dragged, *pieces.partner, HasMatch(combines2)))
    co_await Commit(pieces, std::move(combines2), localSwap, a, b, startPos);
  else
    co_await Undo(pieces, a, b, startPos, localSwap);
}

}  // namespace

engine::Vec3 Item::GetMousePosition() const {
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr)
    throw std::logic_error("no camera to place the pointer in the world");
  const engine::Vec2 screen = scene().input().pointerPosition();
  return camera->ScreenToWorldPoint(Vec3(screen.x, screen.y, 0));
}

void Item::UpdateDrag() {
  deltaPos = mousePos - GetMousePosition();
  if (switchDirection == Vec3::Zero())
    SwitchDirection(deltaPos);
}

void Item::SwitchDirection(Vec3 delta) {
  deltaPos = delta;
  if (delta.Magnitude() <= swap_settings::kDragThreshold)
    return;
  const float ax = std::fabs(delta.x);
  const float ay = std::fabs(delta.y);
  if (ax > ay)
    switchDirection.x = delta.x > 0 ? 1.0f : -1.0f;
  else if (ax < ay)
    switchDirection.y = delta.y > 0 ? 1.0f : -1.0f;
  Switch();
}

void Item::Switch() {
  MatchPort& controller = Host();
  controller.SetDragBlocked(true);
  switchItem = nullptr;
  neighborSquare = nullptr;
  // The direction is the opposite of the finger's movement (start minus current).
  if (square != nullptr) {
    if (switchDirection.x > 0)
      neighborSquare = square->GetNeighborLeft();
    else if (switchDirection.x < 0)
      neighborSquare = square->GetNeighborRight();
    else if (switchDirection.y > 0)
      neighborSquare = square->GetNeighborBottom();
    else if (switchDirection.y < 0)
      neighborSquare = square->GetNeighborTop();
  }
  if (neighborSquare == nullptr || neighborSquare->item() == nullptr) {
    ResetDrag();
    return;
  }
  switchItem = AsItem(neighborSquare->item());
  if (!neighborSquare->GetSubSquare()->CanGoOut()) {
    ResetDrag();
    return;
  }
  controller.StartSwap(Switching());
}

void Item::ResetDrag() {
  dragThis = false;
  switchDirection = Vec3::Zero();
  neighborSquare = nullptr;
  switchItem = nullptr;
  Host().SetDragBlocked(false);
}

void Item::AutomatedMoveSwitchDirection(bool isHorizontalMovement, std::int32_t delta) {
  ResetDrag();
  if (isHorizontalMovement)
    switchDirection.x = static_cast<float>(delta);
  else
    switchDirection.y = static_cast<float>(delta);
  Switch();
}

engine::Task Item::Switching() {
  return RunSwap(SwapPieces{this, switchItem}, square, neighborSquare);
}

bool Item::IsSwitchBonus() const {
  return switchItem != nullptr && SwitchBonus(*this, *switchItem);
}

bool Item::ContainsBoth(ItemsTypes type1, ItemsTypes type2) const {
  return switchItem != nullptr && Both(*this, *switchItem, type1, type2);
}

void Item::BonusesAnimation(Item& item1, Item& item2) {
  if (!item1.Combinable || !item2.Combinable || !item1.CombinableWithBonus ||
      !item2.CombinableWithBonus) {
    return;
  }
  if (!HasBomb(item1, item2) && !(IsSpecial(item1) && IsSpecial(item2)))
    return;
  // Equal priorities keep the order item1, item2.
  Item& leading = Priority(item2) < Priority(item1) ? item2 : item1;
  if (engine::SpriteRenderer* renderer = leading.GetSpriteRenderer())
    renderer->sortingOrder = swap_settings::kBonusPairOrder;
}

void Item::CheckAndChangeTypes() {
  const MatchPort& controller = Host();
  if (controller.TurnStatus() != GameState::Playing || controller.field() == nullptr)
    return;
  for (BoardPiece* piece : controller.field()->GetItems(false, nullptr, true)) {
    if (piece->nextType != ItemsTypes::NONE)
      AsItem(piece)->ChangeType({}, true, true);
  }
}

}  // namespace duomatch
