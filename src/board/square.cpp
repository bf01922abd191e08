/*
 * Implements one cell of the board together with the layers stacked on it. A layer is a child
 * object with a Square of its own, listed bottom to top in subSquares, and the topmost live one
 * decides whether pieces may enter or leave and whether damage works. While the board is built,
 * the stack is filled, teleports and borders are linked, and nextSquare is chosen from those
 * links, so teleports come before directions. Pieces later fall along nextSquare, and damage takes
 * off one top layer at a time. Setting the piece or changing the stack also wakes the pieces that
 * watch the square. The remaining queries read the fall chain upstream or collect connected pieces
 * of one colour.
 */
#include "board/square.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "board/board_grid.h"
#include "board/board_host.h"
#include "board/board_piece.h"
#include "board/layer_library.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"

namespace duomatch {
namespace {

// Directions are in scene space, where y grows upwards, while rows grow downwards: kUp leads to
// row - 1 and kDown to row + 1.
constexpr engine::Vec2 kUp{0.0f, 1.0f};
constexpr engine::Vec2 kDown{0.0f, -1.0f};
constexpr engine::Vec2 kLeft{-1.0f, 0.0f};
constexpr engine::Vec2 kRight{1.0f, 0.0f};

// A removed layer's picture travels off the board for this long; while it does, the
// square's other layers cannot be removed.
constexpr double kLayerRemovalSeconds = 0.3;
// This is a height in the scene, not an offset: LayerRemoval keeps the picture's x and z and moves
// its y to this value from wherever the layer was.
constexpr float kLayerRemovalTargetY = -5.0f;

// Both ways of filling a stack, by type and count and by explicit entries, skip these types, so
// they never become layer objects.
bool AddsNoLayer(SquareTypes type) {
  return type == SquareTypes::NONE || type == SquareTypes::EmptySquare ||
         type == SquareTypes::SpiralBlock;
}

// Two fall directions that add up to zero face each other.
bool Opposite(engine::Vec2 a, engine::Vec2 b) {
  // Down (0, -1) and up (0, 1) sum to (0, 0) and face each other; down and right give (1, -1) and
  // do not.
  return a.x + b.x == 0.0f && a.y + b.y == 0.0f;
}

// Entries of one larger block: the same type, anchor, turn and extent. The anchor's own
// entry differs from the others only in the anotherSquare flag.
bool SameBlock(const SquareTypeLayer& a, const SquareTypeLayer& b) {
  return a.squareType == b.squareType && a.originalPos == b.originalPos && a.rotate == b.rotate &&
         a.size == b.size;
}

// Prefix for error and log texts. Column comes before row, to match the (x, y) order of the
// coordinates printed beside it.
std::string Where(const Square& square) {
  return "square (" + std::to_string(square.col) + ", " + std::to_string(square.row) + ")";
}

// The outline piece drawn on a side of the board.
ObjectTemplate OutlineTemplate() {
  // The piece is built inactive so that SetOutline can parent, place and turn it before it is
  // switched on.
  return ObjectTemplate{"Border", [](engine::Scene& scene) -> engine::GameObject& {
                          engine::GameObject& object = scene.CreateObject("Border");
                          object.SetActive(false);
                          object.AddComponent<engine::SpriteRenderer>().sprite = "Border";
                          return object;
                        }};
}

}  // namespace

// Starting with a template means outlines are drawn by default; a square whose border is empty
// gets none, as SetOutline returns at once.
Square::Square() : border(OutlineTemplate()) {}

std::uint64_t Square::occupancyChanges_ = 0;

// The plain pointer is a cache of the tracked reference, stamped with the count of freed objects
// at that moment. The three fields must change together, or the stamp would vouch for a pointer it
// was not taken with.
void SquarePieceSlot::Set(BoardPiece* piece) {
  ref_ = piece;
  piece_ = piece;
  resolvedAt_ = engine::Object::FreedCount();
}

// Reads the tracked reference again and renews the stamp. It is const because only the cache
// changes, not which piece the slot refers to.
void SquarePieceSlot::Resolve() const {
  piece_ = ref_.get();
  resolvedAt_ = engine::Object::FreedCount();
}

// The piece is stored first because FixDrawingOrder reads it back through item(), and a woken
// watcher should find the new state.
void Square::SetItem(BoardPiece* value) {
  item_.Set(value);
  NoteOccupancyChange();
  WakeWatchers();
  FixDrawingOrder();
  // The old value is not compared, so passing nullptr to an entry square that is already empty
  // starts CheckNullItem as well. The damage code relies on this when it opens an empty square.
  if (value == nullptr && isEnterPoint) {
    StartCoroutine(CheckNullItem());
  }
}

// The end of the chain and a hole count as closed, just like an occupied square or one whose top
// layer lets nothing in.
bool Square::NextSquareClosed() const {
  const Square* next = nextSquare;
  return next == nullptr || next->IsNone() || next->item() != nullptr || !next->CanGoInto();
}

// A piece is listed once however often it asks, so one that registers repeatedly does not make the
// list grow.
void Square::AddWatcher(engine::Component& piece) {
  for (const auto& watcher : watchers_) {
    if (watcher == &piece)
      return;
  }
  watchers_.emplace_back(piece);
}

// Waking is one-shot: the list is cleared afterwards, and a piece that still has to wait must
// register again. References to destroyed pieces read as null and are skipped.
void Square::WakeWatchers() {
  for (const auto& watcher : watchers_) {
    if (engine::Component* piece = watcher.get())
      piece->WakeUpdate();
  }
  watchers_.clear();
}

// Depends on mainSquare, col and row being filled in before the object is activated; a null
// mainSquare is what marks a board square as opposed to a layer.
void Square::Awake() {
  // Layers keep their type name; squares are named by position for the logs.
  if (mainSquare == nullptr) {
    gameObject().SetName("Square_" + std::to_string(col) + "_" + std::to_string(row));
  }
}

// Searches from the top down and passes over references whose layer has been destroyed. With no
// live layer it returns the square itself, so callers need no null check and then read the
// square's own flags. For a stack of jelly and a destroyed wire the answer is the jelly.
Square* Square::GetSubSquare() {
  for (auto it = subSquares.rbegin(); it != subSquares.rend(); ++it) {
    if (Square* layer = it->get()) {
      return layer;
    }
  }
  return this;
}

// Dropping const is harmless here because the search changes nothing; it only avoids a second copy
// of the loop.
const Square* Square::GetSubSquare() const {
  return const_cast<Square*>(this)->GetSubSquare();
}

// Only the top layer is asked, so whatever lies beneath it has no say. An undestroyable top
// refuses pieces whatever its canMoveIn says. Holes are not tested here, which is why callers
// combine this with IsNone().
bool Square::CanGoInto() const {
  const Square* top = GetSubSquare();
  return top->canMoveIn && !top->undestroyable;
}

bool Square::CanGoOut() const {
  const Square* top = GetSubSquare();
  return top->canMoveOut && !top->undestroyable;
}

// One restriction is enough: a layer that lets a piece in but not out is an obstacle although
// CanGoInto() is true for it.
bool Square::IsObstacle() const {
  const Square* top = GetSubSquare();
  return !top->canMoveIn || !top->canMoveOut || top->undestroyable;
}

bool Square::IsAvailable() const {
  return !IsNone() && !GetSubSquare()->undestroyable;
}

bool Square::IsUndestroyable() const {
  return GetSubSquare()->undestroyable;
}

// Only layers that keep pieces out count. A layer that merely holds its piece in place is not
// reported.
bool Square::IsHaveDestroybleObstacle() const {
  const Square* top = GetSubSquare();
  return !top->undestroyable && !top->canMoveIn;
}

// Looks through the whole stack, not just the top, but not at the square's own type, so
// StackLayers tests that separately.
bool Square::IsTypeExist(SquareTypes layerType) const {
  return std::any_of(subSquares.begin(), subSquares.end(),
                     [layerType](const auto& layer) { return layer && layer->type == layerType; });
}

bool Square::IsDirectionRestricted(engine::Vec2 dir) const {
  return std::find(directionRestriction.begin(), directionRestriction.end(), dir) !=
         directionRestriction.end();
}

// Restrictions are tested first, so a border line hides the neighbour even when it exists. In row
// 0 the grid is asked only when `safe` is set, and `safe` is handed on to it.
Square* Square::GetNeighborTop(bool considerRestrictions, bool safe) const {
  if (considerRestrictions && IsDirectionRestricted(kUp)) {
    return nullptr;
  }
  return row != 0 || safe ? grid_->GetSquare(col, row - 1, safe) : nullptr;
}

Square* Square::GetNeighborBottom(bool considerRestrictions, bool safe) const {
  if (considerRestrictions && IsDirectionRestricted(kDown)) {
    return nullptr;
  }
  return row < grid_->maxRows() || safe ? grid_->GetSquare(col, row + 1, safe) : nullptr;
}

Square* Square::GetNeighborLeft(bool considerRestrictions, bool safe) const {
  if (considerRestrictions && IsDirectionRestricted(kLeft)) {
    return nullptr;
  }
  return col != 0 || safe ? grid_->GetSquare(col - 1, row, safe) : nullptr;
}

Square* Square::GetNeighborRight(bool considerRestrictions, bool safe) const {
  if (considerRestrictions && IsDirectionRestricted(kRight)) {
    return nullptr;
  }
  return col < grid_->maxCols() || safe ? grid_->GetSquare(col + 1, row, safe) : nullptr;
}

// Holes and places outside the board are left out. The order bottom, top, left, right is also the
// order in which DamageTopLayer reaches the neighbours.
std::vector<Square*> Square::GetAllNeghborsCross() const {
  std::vector<Square*> out;
  out.reserve(4);
  for (Square* n : {GetNeighborBottom(), GetNeighborTop(), GetNeighborLeft(), GetNeighborRight()}) {
    if (n != nullptr && !n->IsNone()) {
      out.push_back(n);
    }
  }
  return out;
}

// Unlike GetAllNeghborsCross, this keeps holes in the result, so callers have to test for them.
std::vector<Square*> Square::GetVerticalNeghbors() const {
  std::vector<Square*> out;
  for (Square* n : {GetNeighborBottom(), GetNeighborTop()}) {
    if (n != nullptr) {
      out.push_back(n);
    }
  }
  return out;
}

// Grid units, not scene units: side neighbours are exactly 1 apart, which the jump test in
// GetNextSquareRecursively builds on.
engine::Vec2 Square::GetPosition() const {
  return {static_cast<float>(col), static_cast<float>(row)};
}

Square* Square::GetNextSquare(bool /*safe*/) const {
  return nextSquare;
}

// Finds the square that feeds this one. A teleport leading here wins over any neighbour; otherwise
// it is the first neighbour, in the order bottom, top, left, right, whose direction points at this
// square, such as an upper neighbour flowing down. Border lines cut the link.
Square* Square::GetPreviousSquare(bool safe) const {
  if (teleportOrigin != nullptr) {
    return teleportOrigin;
  }
  if (Square* n = GetNeighborBottom(true, safe); n != nullptr && n->direction == kUp) {
    return n;
  }
  if (Square* n = GetNeighborTop(true, safe); n != nullptr && n->direction == kDown) {
    return n;
  }
  if (Square* n = GetNeighborLeft(true, safe); n != nullptr && n->direction == kRight) {
    return n;
  }
  if (Square* n = GetNeighborRight(true, safe); n != nullptr && n->direction == kLeft) {
    return n;
  }
  return nullptr;
}

// For a square flowing down, (0, -1), the result is (0, 1). A direction that is none of the four
// gives the zero vector.
engine::Vec2 Square::GetReverseDirection() const {
  for (engine::Vec2 d : {kDown, kUp, kLeft, kRight}) {
    if (direction == d) {
      return -d;
    }
  }
  return {};
}

// Falls back to the square's own picture when the top layer has none; the result is null only when
// neither exists.
engine::SpriteRenderer* Square::GetSpriteRenderer() const {
  const Square* top = GetSubSquare();
  return top->spriteRenderer != nullptr ? top->spriteRenderer : spriteRenderer;
}

// ---- Layers ----

void Square::SetType(const SquareBlocks& squareBlocks) {
  // A hole keeps no layers, except one made a hole by its last stack entry over a
  // block of its own.
  if (IsNone() && static_cast<std::int32_t>(squareBlocks.block) < 2) {
    return;
  }
  // Short form without explicit entries: the block goes in first and the obstacle second, so that
  // the obstacle ends up on top.
  if (squareBlocks.blocks.empty()) {
    StackLayers(squareBlocks.block, squareBlocks.blockLayer);
    if (squareBlocks.obstacle != SquareTypes::NONE) {
      StackLayers(squareBlocks.obstacle, squareBlocks.obstacleLayer);
    }
    return;
  }
  std::int32_t run = 0;
  for (std::size_t i = 0; i < squareBlocks.blocks.size(); ++i) {
    const SquareTypeLayer& entry = squareBlocks.blocks[i];
    // Counts how many equal entries directly precede this one and serves as the picture variant.
    // Solid, solid, solid, jelly gives 0, 1, 2, 0; if solid has two variants, the cap below turns
    // its indices into 0, 1, 1.
    run = i > 0 && squareBlocks.blocks[i - 1].squareType == entry.squareType ? run + 1 : 0;
    if (AddsNoLayer(entry.squareType)) {
      continue;
    }
    const std::int32_t variants = GetLayerDescription(entry.squareType).variants;
    AddLayer(entry.squareType, std::min(run, variants - 1), &entry);
  }
}

// Layer n uses picture variant n, so two solid layers become SolidBlock_0 with SolidBlock_1 on top
// of it.
void Square::StackLayers(SquareTypes layerType, std::int32_t count) {
  if (AddsNoLayer(layerType) || count <= 0) {
    return;
  }
  // A run is stacked only on a square that is not of that type yet and whose top can
  // still be destroyed.
  if (type == layerType || IsTypeExist(layerType) || IsNone() || IsUndestroyable()) {
    return;
  }
  const SquareLayerDescription& description = GetLayerDescription(layerType);
  // Checked before the loop so that a bad count throws with the stack untouched. Explicit entries
  // in SetType are capped instead of refused.
  if (count > description.variants) {
    throw std::out_of_range(Where(*this) + ": " + std::to_string(count) + " layers of " +
                            std::string(SquareTypeName(layerType)) + " asked, the type has " +
                            std::to_string(description.variants) + " variants");
  }
  for (std::int32_t n = 0; n < count; ++n) {
    AddLayer(layerType, n, nullptr);
  }
}

// An entry flagged anotherSquare belongs to a block anchored elsewhere, and this square then lists
// the anchor's own layer object instead of creating one. The anchor must therefore have its layers
// already, or the call throws. Because several squares can list one object, removing it has to go
// through ReleaseSharedLayer.
void Square::AddLayer(SquareTypes layerType, std::int32_t variant, const SquareTypeLayer* entry) {
  if (entry != nullptr && entry->anotherSquare) {
    Square* anchor = grid_->GetSquare(entry->originalPos);
    if (anchor == nullptr) {
      throw std::out_of_range(Where(*this) + ": the anchor (" +
                              std::to_string(entry->originalPos.x) + ", " +
                              std::to_string(entry->originalPos.y) + ") is outside the grid");
    }
    for (const auto& ref : anchor->subSquares) {
      if (ref && ref->layerEntry && SameBlock(*ref->layerEntry, *entry)) {
        PushLayer(*ref);
        return;
      }
    }
    throw std::invalid_argument(Where(*this) + ": the anchor " + Where(*anchor) + " has no " +
                                std::string(SquareTypeName(layerType)) + " layer of this block");
  }
  PushLayer(CreateLayerObject(layerType, variant, GetLayerDescription(layerType), entry));
}

Square& Square::CreateLayerObject(SquareTypes layerType, std::int32_t variant,
                                  const SquareLayerDescription& description,
                                  const SquareTypeLayer* entry) {
  const std::string name(SquareTypeName(layerType));
  engine::GameObject& object = scene().CreateObject(name, &gameObject());
  // Built inactive so that the layer wakes with its fields set (it must not name itself).
  object.SetActive(false);
  Square& layer = object.AddComponent<Square>();
  layer.type = layerType;
  layer.row = row;
  layer.col = col;
  layer.SetField(field, grid_);
  layer.mainSquare = this;
  layer.hashCode = instanceId();
  layer.canMoveIn = description.canMoveIn;
  layer.canMoveOut = description.canMoveOut;
  layer.undestroyable = description.undestroyable;
  layer.cannotBeDestroy = description.cannotBeDestroy;
  layer.aboveItem = description.aboveItem;
  layer.sizeInSquares = description.size;
  layer.direction = direction;
  if (entry != nullptr) {
    layer.layerEntry = *entry;
  }
  // The offset runs right and down from the anchor. With squares 1 wide and 1 high, a 2 by 2 block
  // is moved by (0.5, -0.5) and a 1 by 1 layer stays at the centre.
  const float width = grid_->squareWidth;
  const float height = grid_->squareHeight;
  // A block larger than one square is centred on the squares it covers.
  object.transform().localPosition = {static_cast<float>(description.size.x - 1) * width / 2,
                                      -static_cast<float>(description.size.y - 1) * height / 2,
                                      0.0f};
  if (entry != nullptr && entry->rotate) {
    object.transform().localEulerAngles = {0.0f, 0.0f, 90.0f};
  }
  auto& picture = object.AddComponent<engine::SpriteRenderer>();
  // The picture is found by type name and variant, for example JellyBlock_0.
  picture.sprite = name + "_" + std::to_string(variant);
  picture.size = {static_cast<float>(description.size.x) * width,
                  static_cast<float>(description.size.y) * height};
  // Starts level with the square's own picture; FixDrawingOrder lifts a layer that belongs above
  // the piece once there is a piece.
  picture.sortingOrder = spriteRenderer != nullptr ? spriteRenderer->sortingOrder : 0;
  layer.spriteRenderer = &picture;
  object.SetActive(true);
  return layer;
}

void Square::PushLayer(Square& layer) {
  // Jelly lies under everything else.
  if (layer.type == SquareTypes::JellyBlock) {
    subSquares.insert(subSquares.begin(), engine::ObjectRef<Square>(layer));
  } else {
    subSquares.emplace_back(layer);
  }
  // Taken from the top of the stack rather than from the new layer: jelly slipped under a wire
  // leaves the square typed as a wire.
  type = GetSubSquare()->type;
  NoteOccupancyChange();
  // The square takes over the flag itself, so it still reads as undestroyable should its stack
  // ever be empty, when GetSubSquare returns the square.
  if (layer.undestroyable) {
    undestroyable = true;
  }
  WakeWatchers();
}

// With a base order of 0 the piece is drawn at 1. If the top layer lies above pieces, that layer
// gets 2 and the piece 0. An empty square keeps its orders until the next piece arrives.
void Square::FixDrawingOrder() {
  BoardPiece* piece = item();
  if (piece == nullptr) {
    return;
  }
  const int base = spriteRenderer != nullptr ? spriteRenderer->sortingOrder : 0;
  int order = base + 1;
  Square* top = GetSubSquare();
  if (top->aboveItem) {
    if (top->spriteRenderer != nullptr) {
      top->spriteRenderer->sortingOrder = base + 2;
    }
    order = base;
  }
  if (BoardPieceInterface* face = piece->GetTopItemInterface()) {
    face->SetOrder(order);
  }
}

// ---- Creation steps ----

void Square::SetSquareRestriction(engine::Vec2 dir) {
  // A border blocks both sides: a restriction downwards here becomes one upwards on the square
  // below. The neighbour is looked up with restrictions ignored, because the one just added would
  // hide it.
  directionRestriction.push_back(dir);
  Square* neighbour = nullptr;
  if (dir == kUp) {
    neighbour = GetNeighborTop(false);
  } else if (dir == kDown) {
    neighbour = GetNeighborBottom(false);
  } else if (dir == kLeft) {
    neighbour = GetNeighborLeft(false);
  } else if (dir == kRight) {
    neighbour = GetNeighborRight(false);
  }
  if (neighbour != nullptr) {
    neighbour->directionRestriction.push_back(-dir);
  }
}

// Marks the edge between two squares that flow against each other. Looking only right and down
// means a pair is examined from its left or upper square and not twice. The first such side ends
// the search, so a call draws one line at most, the right side having priority.
void Square::SetBorderDirection() {
  if (IsNone()) {
    return;
  }
  const auto drawBorder = [this](engine::Vec2 side) {
    engine::GameObject& line = scene().CreateObject("BorderLine", &gameObject());
    const float halfWidth = grid_->squareWidth / 2;
    const float halfHeight = grid_->squareHeight / 2;
    line.transform().localPosition = {side.x * halfWidth, side.y * halfHeight, 0.0f};
    line.transform().localEulerAngles = {0.0f, 0.0f, side == kRight ? 90.0f : 0.0f};
    line.AddComponent<engine::SpriteRenderer>().sprite = borderSprite;
  };
  for (engine::Vec2 side : {kRight, kDown}) {
    Square* n = side == kRight ? GetNeighborRight() : GetNeighborBottom();
    if (n != nullptr && !n->IsNone() && Opposite(direction, n->direction)) {
      drawBorder(side);
      SetSquareRestriction(side);
      return;
    }
  }
}

void Square::SetTeleports() {
  // The coordinate (-1, -1) means the square has no teleport.
  if (teleportDestinationCoord == Vector2Int{-1, -1}) {
    return;
  }
  teleportDestination = grid_->GetSquare(teleportDestinationCoord);
  if (teleportDestination == nullptr) {
    // A teleport that leads nowhere stays empty: its square ends the fall chain.
    CustomLog::Log(Where(*this) + ": teleport target (" +
                       std::to_string(teleportDestinationCoord.x) + ", " +
                       std::to_string(teleportDestinationCoord.y) +
                       ") is outside the grid; the teleport is left empty",
                   LogType::warning);
    return;
  }
  // The link back is written on another square, so all squares must pass through here before
  // SetDirection reads teleportOrigin. If two teleports share a target, the one processed last is
  // kept as its origin.
  teleportDestination->teleportOrigin = this;
}

void Square::SetOutline() {
  if (!border) {
    return;
  }
  struct Side {
    Square* neighbour;
    engine::Vec2 offset;
    float angle;
  };
  const Side sides[] = {{GetNeighborBottom(), kDown, 90.0f},
                        {GetNeighborTop(), kUp, -90.0f},
                        {GetNeighborLeft(), kLeft, 0.0f},
                        {GetNeighborRight(), kRight, 180.0f}};
  for (const Side& side : sides) {
    // A side is drawn where the board ends or a hole begins. A corner square whose right and lower
    // neighbours exist gets pieces on its left and top only.
    if (side.neighbour != nullptr && !side.neighbour->IsNone()) {
      continue;
    }
    engine::GameObject& piece = border.build(scene());
    piece.SetParent(&gameObject(), false);
    piece.transform().localPosition = {side.offset.x * grid_->squareWidth / 2,
                                       side.offset.y * grid_->squareHeight / 2, 0.0f};
    piece.transform().localEulerAngles = {0.0f, 0.0f, side.angle};
    piece.SetActive(true);
  }
}

// A teleport overrides the direction, and one without a target ends the chain, as does a direction
// that is none of the four. The chosen square may still be a hole, so code that follows nextSquare
// tests for that.
void Square::SetDirection() {
  if (teleportDestination != nullptr) {
    nextSquare = teleportDestination;
  } else if (HasEmptyTeleport()) {
    nextSquare = nullptr;
  } else if (direction == kDown) {
    nextSquare = GetNeighborBottom();
  } else if (direction == kUp) {
    nextSquare = GetNeighborTop();
  } else if (direction == kLeft) {
    nextSquare = GetNeighborLeft();
  } else if (direction == kRight) {
    nextSquare = GetNeighborRight();
  } else {
    nextSquare = nullptr;
  }
  if ((teleportOrigin != nullptr || teleportDestination != nullptr) && grid_->teleportEffect) {
    engine::GameObject& effect = grid_->teleportEffect.build(scene());
    effect.SetParent(&gameObject(), false);
    effect.transform().localPosition = {0.0f, -0.92f, 0.0f};
    // A square that is both target and start of teleports, in the middle of a longer route, is
    // named as an exit.
    const bool entrance = teleportDestination != nullptr && teleportOrigin == nullptr;
    effect.SetName(entrance ? "TeleportEntrance" : "TeleportExit");
    effect.SetActive(true);
    teleportEffect = effect;
  }
}

// Higher orders lie further upstream. A square of order 2 in a chain of orders 0 to 4 gets the
// squares of order 3 and then 4, nearest first and without itself.
std::vector<Square*> Square::GetSeqBeforeFromThis() const {
  std::vector<Square*> upstream;
  if (!sequence) {
    return upstream;
  }
  // Orders are read as they stand: a square shared by two chains carries the order of
  // the chain processed last.
  for (Square* s : *sequence) {
    if (s->orderInSequence > orderInSequence) {
      upstream.push_back(s);
    }
  }
  std::stable_sort(upstream.begin(), upstream.end(), [](const Square* a, const Square* b) {
    return a->orderInSequence < b->orderInSequence;
  });
  return upstream;
}

// ---- Damage ----

void Square::DropDeadLayers() {
  // GetSubSquare skips destroyed layers, but a plain emptiness test does not, so DamageTopLayer
  // clears them out before it asks whether any layer is left.
  std::erase_if(subSquares, [](const auto& layer) { return layer == nullptr; });
}

void Square::DestroyBlock(bool destroyTarget) {
  // Damage can come back to the square it started on: a spiral piece in a wire hands its
  // destruction to its square, whose damage destroys the spiral again. Before the first
  // cascade the guard below is still 0, so the square turns such a call away itself.
  if (damaging_) {
    return;
  }
  damaging_ = true;
  // Lowers the flag on every way out, including an exception; a flag left raised would make the
  // square ignore all later damage.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{damaging_};
  DamageTopLayer(destroyTarget);
}

void Square::DamageTopLayer(bool destroyTarget) {
  // The guard takes the destruction-loop count once and keeps it: a square damaged while
  // the count is above 0 ignores every later call.
  if (destroyIteration != 0) {
    return;
  }
  // The count is stored before the checks that may end the call, so a square that withstands the
  // damage is guarded as well. A count of 0 leaves it open to the next call.
  destroyIteration = grid_->host().destLoopIterations();
  if (GetSubSquare()->undestroyable || cannotBeDestroy) {
    return;
  }
  // Damage spreads only from a square that is open itself; a blocked one absorbs the hit, so it
  // does not run on through a wall of blocks. Neighbours are hit when their top layer lets nothing
  // in, or when they hold a spiral and this square does not.
  if (CanGoInto()) {
    const BoardPiece* mine = item();
    const bool mineIsSpiral = mine != nullptr && mine->currentType == ItemsTypes::SPIRAL;
    for (Square* n : GetAllNeghborsCross()) {
      const BoardPiece* theirs = n->item();
      const bool spiralBeside =
          theirs != nullptr && theirs->currentType == ItemsTypes::SPIRAL && !mineIsSpiral;
      if (!n->CanGoInto() || spiralBeside) {
        n->DestroyBlock(false);
      }
    }
  }
  // The piece is read again because the damage passed to the neighbours may have changed it since
  // the first look.
  if (BoardPiece* piece = item(); piece != nullptr && piece->currentType == ItemsTypes::SPIRAL) {
    DestroyPiece(*piece);
  }
  DropDeadLayers();
  if (!subSquares.empty()) {
    const Square* top = GetSubSquare();
    // A top layer marked cannotBeDestroy yields only when destroyTarget is set, which damage
    // spreading from a neighbour never does. Jelly on top is not removed on this path at all.
    if ((top->cannotBeDestroy && !destroyTarget) || type == SquareTypes::JellyBlock) {
      return;
    }
    grid_->host().PlayLayerBreakSound();
    if (LayerRemovalRunning()) {
      return;
    }
    RemoveTopLayer();
    // The square was empty already, but setting nullptr again tells the watchers that it has
    // opened and lets an entry square refill.
    if (CanGoInto() && item() == nullptr) {
      SetItem(nullptr);
    }
  }
  if (!IsNone() && !IsObstacle() && item() == nullptr) {
    SetItem(nullptr);
  }
}

// Returns false when no live layer is left, as GetSubSquare then yields the square itself, which
// must not be destroyed.
bool Square::RemoveTopLayer() {
  Square* top = GetSubSquare();
  if (top == this) {
    return false;
  }
  // The picture leaves on its own object, so the layer can go at once.
  engine::GameObject& picture = scene().CreateObject("LayerBreak");
  picture.transform().SetPosition(top->transform().position());
  if (top->spriteRenderer != nullptr) {
    auto& copy = picture.AddComponent<engine::SpriteRenderer>();
    copy.sprite = top->spriteRenderer->sprite;
    copy.size = top->spriteRenderer->size;
    copy.color = top->spriteRenderer->color;
    copy.sortingOrder = top->spriteRenderer->sortingOrder;
  }
  // The coroutine belongs to this square and not to the layer, since the layer is destroyed a few
  // lines further down while the picture is still moving.
  layerRemoval_ = StartCoroutine(LayerRemoval(engine::ObjectRef<engine::GameObject>(picture)));

  // The layer leaves this stack and those of the squares sharing it before its object is
  // destroyed, so no stack still lists it when the new top is looked up.
  subSquares.erase(std::find(subSquares.begin(), subSquares.end(), top));
  ReleaseSharedLayer(*top);
  scene().Destroy(top->gameObject());
  const Square* newTop = GetSubSquare();
  // With the stack empty GetSubSquare returns this square, whose type still names the removed
  // layer, so the empty type has to be set explicitly.
  type = newTop == this ? SquareTypes::EmptySquare : newTop->type;
  NoteOccupancyChange();
  WakeWatchers();
  return true;
}

void Square::ReleaseSharedLayer(const Square& layer) {
  // The other squares of a larger block lose the block with this one: each takes the
  // type of what lies below it and, when it can now hold a piece, waits for one (an
  // entry square refills).
  for (Square* other : grid_->squaresArray) {
    // This square is skipped because RemoveTopLayer has already taken the layer off its stack.
    if (other == nullptr || other == this) {
      continue;
    }
    const auto it = std::find(other->subSquares.begin(), other->subSquares.end(), &layer);
    if (it == other->subSquares.end()) {
      continue;
    }
    other->subSquares.erase(it);
    const Square* newTop = other->GetSubSquare();
    other->type = newTop == other ? SquareTypes::EmptySquare : newTop->type;
    NoteOccupancyChange();
    other->WakeWatchers();
    if (other->CanGoInto() && other->item() == nullptr) {
      other->SetItem(nullptr);
    }
  }
}

engine::Task Square::LayerRemoval(engine::ObjectRef<engine::GameObject> picture) {
  const engine::Vec3 start = picture->transform().position();
  const engine::Vec3 end{start.x, kLayerRemovalTargetY, start.z};
  const double startTime = scene().time();
  for (;;) {
    co_await engine::NextFrame();
    // The picture can be destroyed between two frames, so the reference is tested after each wait
    // before it is used.
    if (!picture) {
      co_return;
    }
    // The fraction follows scene time rather than a frame count: 0.15 seconds after the start it
    // is 0.5, the middle of the way.
    const double t = (scene().time() - startTime) / kLayerRemovalSeconds;
    picture->transform().SetPosition(engine::Lerp(start, end, static_cast<float>(t)));
    if (t >= 1.0) {
      break;
    }
  }
  scene().Destroy(*picture);
}

// Makes a second square with the same state under another parent, at the same place in the scene.
// The object stays inactive until the fields are set, as Awake reads some of them. Watchers, the
// damage flag and a running layer removal are not carried over.
Square& Square::CopyInto(engine::GameObject& parent) const {
  engine::GameObject& object = scene().CreateObject(gameObject().name(), &parent);
  object.SetActive(false);
  object.transform().SetPosition(transform().position());
  Square& copy = object.AddComponent<Square>();
  copy.row = row;
  copy.col = col;
  copy.type = type;
  NoteOccupancyChange();
  copy.canMoveIn = canMoveIn;
  copy.canMoveOut = canMoveOut;
  copy.cannotBeDestroy = cannotBeDestroy;
  copy.undestroyable = undestroyable;
  copy.sizeInSquares = sizeInSquares;
  copy.aboveItem = aboveItem;
  copy.direction = direction;
  copy.isEnterPoint = isEnterPoint;
  copy.enterSquare = enterSquare;
  copy.nextSquare = nextSquare;
  copy.teleportDestinationCoord = teleportDestinationCoord;
  copy.teleportDestination = teleportDestination;
  copy.teleportOrigin = teleportOrigin;
  copy.SetField(field, grid_);
  // The references are copied, not the layers: both squares list the same objects, so a layer
  // destroyed through one is gone for the other too.
  copy.subSquares = subSquares;
  copy.linkedEnterSquare = linkedEnterSquare;
  copy.directionRestriction = directionRestriction;
  copy.orderInSequence = orderInSequence;
  copy.sequence = sequence;
  copy.sequenceBeforeThisSquare = sequenceBeforeThisSquare;
  copy.destroyIteration = destroyIteration;
  copy.dontDestroyOnThisMove = dontDestroyOnThisMove;
  copy.mainSquare = mainSquare;
  copy.isSquareToClear = isSquareToClear;
  copy.destroyedTarget = destroyedTarget;
  copy.hashCode = hashCode;
  copy.layerEntry = layerEntry;
  copy.border = border;
  copy.borderSprite = borderSprite;
  copy.teleportEffect = teleportEffect;
  copy.spriteRenderer = spriteRenderer;
  copy.item_ = item_;
  object.SetActive(true);
  return copy;
}

// ---- Upstream queries ----

bool Square::IsHaveSolidAbove() const {
  // An entry square gets its pieces at its own place, so what lies upstream does not matter; the
  // item queries below answer the same way.
  if (isEnterPoint) {
    return false;
  }
  return std::any_of(sequenceBeforeThisSquare.begin(), sequenceBeforeThisSquare.end(),
                     [this](const Square* s) {
                       // A hole in the chain counts as solid, as does a square that blocks only
                       // one of the two ways.
                       return s != this && (!s->CanGoOut() || !s->CanGoInto() || s->IsNone());
                     });
}

// Obstacles in between are not considered, so a piece that cannot get down here counts too;
// GetItemAbove is the query that respects them.
bool Square::IsHaveItemsAbove() const {
  if (isEnterPoint) {
    return false;
  }
  return std::any_of(sequenceBeforeThisSquare.begin(), sequenceBeforeThisSquare.end(),
                     [](const Square* s) { return s->item() != nullptr; });
}

bool Square::IsHaveFallingItemsAbove() const {
  if (isEnterPoint) {
    return false;
  }
  return std::any_of(sequenceBeforeThisSquare.begin(), sequenceBeforeThisSquare.end(),
                     [](const Square* s) {
                       const BoardPiece* piece = s->item();
                       return piece != nullptr && !piece->falling && !piece->needFall;
                     });
}

// Takes the first piece in list order. A hole or obstacle ends the search before its own piece is
// looked at, so a piece locked in a wire is not returned.
BoardPiece* Square::GetItemAbove() const {
  if (isEnterPoint) {
    return nullptr;
  }
  for (const Square* s : sequenceBeforeThisSquare) {
    if (s->IsNone() || s->IsObstacle()) {
      return nullptr;
    }
    if (BoardPiece* piece = s->item()) {
      return piece;
    }
  }
  return nullptr;
}

bool Square::IsItemAbove() const {
  return GetItemAbove() != nullptr;
}

// Asks only whether an entry square that is not a hole exists upstream, not whether the way from
// it is open.
bool Square::IsFedFromUpstream() const {
  return isEnterPoint ||
         std::any_of(sequenceBeforeThisSquare.begin(), sequenceBeforeThisSquare.end(),
                     [](const Square* s) { return s->isEnterPoint && !s->IsNone(); });
}

// Covers the whole chain, downstream squares included. A square without a chain reports false.
bool Square::AnyFallingItemsInSeq(std::int32_t color) const {
  if (!sequence) {
    return false;
  }
  return std::any_of(sequence->begin(), sequence->end(), [color](const Square* s) {
    const BoardPiece* piece = s->item();
    return piece != nullptr && piece->falling && piece->color() == color;
  });
}

// Looks at the chains the side neighbours belong to, not just at the neighbours, so a falling
// piece far up the next column counts.
bool Square::AnyFallingItemsAround(std::int32_t color) const {
  const std::vector<Square*> around = GetAllNeghborsCross();
  return std::any_of(around.begin(), around.end(),
                     [color](const Square* s) { return s->AnyFallingItemsInSeq(color); });
}

// Follows the fall links to the last square a piece could reach and returns the starting square
// when the first step is already closed.
Square* Square::GetNextSquareRecursively(const Square* originSquare) {
  // Fall links were checked for cycles when the board was built, so this walk ends.
  Square* s = this;
  for (;;) {
    Square* n = s->nextSquare;
    if (n == nullptr || n->IsNone() || n->item() != nullptr || !n->CanGoInto()) {
      return s;
    }
    // Side neighbours are 1 apart, so a distance of 2 or more can only be a teleport. Such a jump
    // is taken when the target is one step below the origin in the chain. From order 5 to 4 the
    // piece passes; from an origin of order 6 the difference is 2, and the walk stops at the
    // teleport's entrance. originSquare must not be null once a jump is met.
    const bool jump = engine::Distance(n->GetPosition(), s->GetPosition()) >= 2.0f;
    if (jump && originSquare->orderInSequence - n->orderInSequence > 1) {
      return s;
    }
    s = n;
    // A square that takes a piece but lets none out (an empty wire cage) ends the fall.
    if (!s->CanGoOut()) {
      return s;
    }
  }
}

// ---- Colours around ----

std::int32_t Square::GetMatchColorAround(std::int32_t col) const {
  const auto matches = [col](const Square* s) {
    const BoardPiece* piece = s != nullptr ? s->item() : nullptr;
    return piece != nullptr && piece->color() == col;
  };
  // Each second square is reached through the first, so a direction that ends after one step
  // yields null, which the test counts as no match.
  const Square* b1 = GetNeighborBottom();
  const Square* t1 = GetNeighborTop();
  const Square* r1 = GetNeighborRight();
  const Square* l1 = GetNeighborLeft();
  const Square* b2 = b1 != nullptr ? b1->GetNeighborBottom() : nullptr;
  const Square* t2 = t1 != nullptr ? t1->GetNeighborTop() : nullptr;
  const Square* r2 = r1 != nullptr ? r1->GetNeighborRight() : nullptr;
  const Square* l2 = l1 != nullptr ? l1->GetNeighborLeft() : nullptr;
  // A first neighbour of a later direction restarts the count: the earlier run is
  // forgotten.
  std::int32_t count = (matches(b1) ? 1 : 0) + (matches(b2) ? 1 : 0);
  const std::pair<const Square*, const Square*> directions[] = {{t1, t2}, {r1, r2}, {l1, l2}};
  // With both lower squares matching and, of the others, only the nearest right one, the count
  // goes from 2 back to 1.
  for (const auto& [first, second] : directions) {
    if (matches(first)) {
      count = 1;
    }
    if (matches(second)) {
      ++count;
    }
  }
  return count;
}

// ---- Line search ----

std::vector<BoardPiece*> Square::FindMatchesAround(FindSeparating /*separating*/,
                                                   std::int32_t matches,
                                                   CountedSquares* /*countedSquaresGlobal*/) {
  std::vector<BoardPiece*> found;
  const BoardPiece* piece = item();
  if (piece == nullptr || !piece->Combinable) {
    return found;
  }
  FindMoreMatches(this, piece->color(), found);
  CountedSquares& counted = grid_->countedSquares;
  for (int pass = 0; pass < 2; ++pass) {
    for (BoardPiece* p : found) {
      counted.emplace(static_cast<std::int32_t>(counted.size()) - 1, p);
    }
  }
  // The size is tested after the pieces were entered in the grid's shared countedSquares, so a
  // group too small to be returned has been recorded there as well.
  if (static_cast<std::int64_t>(found.size()) < matches) {
    found.clear();
  }
  return found;
}

// Flood fill over side neighbours, so a group may have any connected shape, not only a line;
// diagonal contact does not join pieces. `found` is both the result and the record of visited
// pieces.
void Square::FindMoreMatches(Square* square, std::int32_t color,
                             std::vector<BoardPiece*>& found) const {
  if (square == nullptr) {
    return;
  }
  BoardPiece* piece = square->item();
  if (piece == nullptr || piece->destroying || piece->falling || piece->color() != color ||
      std::find(found.begin(), found.end(), piece) != found.end()) {
    return;
  }
  const bool neverMatches =
      piece->currentType == ItemsTypes::MULTICOLOR || piece->currentType == ItemsTypes::INGREDIENT;
  // While the host reports onlyFalling, pieces that were not just created are left out. A piece
  // refused here also stops the walk, so a group does not continue through it.
  const bool onlyFalling = grid_->host().onlyFalling();
  if (neverMatches || !piece->Combinable || (onlyFalling && !piece->JustCreatedItem())) {
    return;
  }
  // The piece must be added before the recursion: finding it in `found` is what keeps two
  // neighbours from calling each other without end.
  found.push_back(piece);
  FindMoreMatches(square->GetNeighborTop(), color, found);
  FindMoreMatches(square->GetNeighborBottom(), color, found);
  FindMoreMatches(square->GetNeighborLeft(), color, found);
  FindMoreMatches(square->GetNeighborRight(), color, found);
}

}  // namespace duomatch
