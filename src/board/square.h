#pragma once
// One square of the board grid, and one layer of a square's stack (a layer is itself a
// Square on a child object). Squares are made by FieldBoard::CreateField and live as
// long as their board; only pieces, layers and types change during a match.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/board_grid.h"
#include "board/level_data.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/task.h"

namespace duomatch {

namespace engine {
class SpriteRenderer;
}  // namespace engine

class BoardPiece;
class FieldBoard;
class Square;
struct SquareLayerDescription;

// A fall chain: squares bottom first, the head last. Shared by the squares of the chain.
using SquareChain = std::vector<Square*>;
using SquareChainRef = std::shared_ptr<const SquareChain>;

// The piece on a square: a weak reference, and the object it named when last resolved.
// While no scene object has been freed since then, that object is still the one the
// reference names, so reading the piece looks nothing up in the object table.
class SquarePieceSlot {
 public:
  BoardPiece* get() const {
    if (resolvedAt_ != engine::Object::FreedCount()) {
      Resolve();
    }
    return piece_;
  }
  void Set(BoardPiece* piece);

 private:
  void Resolve() const;

  mutable BoardPiece* piece_ = nullptr;
  mutable std::uint64_t resolvedAt_ = 0;
  engine::ObjectRef<BoardPiece> ref_;
};

class Square : public engine::Component {
 public:
  std::int32_t row = 0;
  std::int32_t col = 0;

 private:
  // Beside the position and the walls: a board scan reads the four together per square.
  SquarePieceSlot item_;

 public:
  // Sides on which neighbours are not reachable when restrictions are considered.
  std::vector<engine::Vec2> directionRestriction;
  // Effective type: the top layer's type, EmptySquare without layers, NONE for a hole.
  SquareTypes type = SquareTypes::EmptySquare;
  // Given by the square's or layer's template (plain squares let pieces in and out).
  bool canMoveIn = true;
  bool canMoveOut = true;
  // Ignores destruction unless forced.
  bool cannotBeDestroy = false;
  // Can never be destroyed and blocks pieces.
  bool undestroyable = false;
  Vector2Int sizeInSquares{1, 1};
  // The layer is drawn above the piece.
  bool aboveItem = false;
  // Fall direction in screen axes: (0, -1) leads to the next row.
  engine::Vec2 direction{0.0f, -1.0f};
  bool isEnterPoint = false;
  // The entry square (or chain head) that feeds this square.
  Square* enterSquare = nullptr;
  // Where a piece falls from here.
  Square* nextSquare = nullptr;
  // (column, row) of the teleport target; (-1, -1) for none.
  Vector2Int teleportDestinationCoord{-1, -1};
  Square* teleportDestination = nullptr;
  Square* teleportOrigin = nullptr;
  FieldBoard* field = nullptr;
  // Layer stack, bottom first. Weak: a layer shared with another square of a larger block
  // can be destroyed through that square.
  std::vector<engine::ObjectRef<Square>> subSquares;
  // The chain is fed by an entry square and holds no hole and no undestroyable square.
  bool linkedEnterSquare = false;
  // Position in the fall chain, 0 at the bottom.
  std::int32_t orderInSequence = 0;
  // The chain this square belongs to; null for a square in no chain.
  SquareChainRef sequence;
  // The chain's squares upstream of this one, nearest first.
  std::vector<Square*> sequenceBeforeThisSquare;
  // Guard of layer damage; 0 at creation and never cleared once set.
  std::int32_t destroyIteration = 0;
  bool dontDestroyOnThisMove = false;
  // For a layer: the square that owns it (the anchor square for a larger block).
  Square* mainSquare = nullptr;
  // Target bookkeeping of a layer; not used by this game's rules.
  bool isSquareToClear = false;
  bool destroyedTarget = false;
  // For a layer: the owning square's hash.
  std::int32_t hashCode = 0;
  // For a layer: the level entry it was made from (matched by the other squares of a
  // larger block).
  std::optional<SquareTypeLayer> layerEntry;

  // Presentation: the outline template ("Border"), the border picture between opposite
  // flows, and the teleport effect object of a teleport origin or target.
  ObjectTemplate border;
  std::string borderSprite = "Border";
  engine::ObjectRef<engine::GameObject> teleportEffect;
  // The square's own picture (the template's); nullptr for a template without one.
  engine::SpriteRenderer* spriteRenderer = nullptr;

  // Loads the outline template "Border".
  Square();

  // The piece on the square, or nullptr.
  BoardPiece* item() const { return item_.get(); }
  // Stores the piece and fixes the drawing order; none on an entry square starts the
  // entry refill.
  void SetItem(BoardPiece* value);

  FieldBoard* GetField() const { return field; }
  // The board the square belongs to, as the board and as the grid the square reads (one
  // object: the board passes itself twice).
  void SetField(FieldBoard* board, BoardGrid* grid) {
    field = board;
    grid_ = grid;
  }
  bool IsNone() const { return type == SquareTypes::NONE; }
  // The top layer: the last live entry of subSquares, or this square.
  Square* GetSubSquare();
  const Square* GetSubSquare() const;
  bool CanGoInto() const;
  bool CanGoOut() const;
  bool IsObstacle() const;
  bool IsFree() const { return !IsNone() && !IsObstacle(); }
  bool IsAvailable() const;
  bool IsUndestroyable() const;
  bool IsHaveDestroybleObstacle() const;
  bool IsTypeExist(SquareTypes layerType) const;
  bool IsDirectionRestricted(engine::Vec2 dir) const;

  // Neighbours; with considerRestrictions a restricted side gives none. With safe the
  // position is clamped into the grid.
  Square* GetNeighborTop(bool considerRestrictions = true, bool safe = false) const;
  Square* GetNeighborBottom(bool considerRestrictions = true, bool safe = false) const;
  Square* GetNeighborLeft(bool considerRestrictions = true, bool safe = false) const;
  Square* GetNeighborRight(bool considerRestrictions = true, bool safe = false) const;
  // Bottom, top, left, right (restrictions considered), holes left out.
  std::vector<Square*> GetAllNeghborsCross() const;
  // Bottom, then top, each when it exists.
  std::vector<Square*> GetVerticalNeghbors() const;

  // Grid position (col, row), not world position.
  engine::Vec2 GetPosition() const;
  Square* GetNextSquare(bool safe = false) const;
  Square* GetPreviousSquare(bool safe = false) const;
  engine::Vec2 GetReverseDirection() const;
  bool IsBottom() const { return orderInSequence == 0; }
  void OnNextMove() { dontDestroyOnThisMove = false; }
  void SetDontDestroyOnMove() { dontDestroyOnThisMove = true; }

  // The picture the board fade tints: the top layer's, or the square's own.
  engine::SpriteRenderer* GetSpriteRenderer() const;

  // Creation steps (FieldBoard::CreateField).
  // Builds the layer stack from a description. Throws std::out_of_range when a layer
  // count exceeds the type's visual variants.
  void SetType(const SquareBlocks& squareBlocks);
  void SetBorderDirection();
  void SetSquareRestriction(engine::Vec2 dir);
  // Links the teleport target; a target outside the grid leaves the teleport empty and
  // writes one warning.
  void SetTeleports();
  // The level gives a teleport whose target is outside the grid: the square ends its
  // fall chain.
  bool HasEmptyTeleport() const {
    return teleportDestination == nullptr && teleportDestinationCoord != Vector2Int{-1, -1};
  }
  void SetOutline();
  void SetDirection();
  // The upstream squares of `sequence`, ordered by orderInSequence, nearest first.
  std::vector<Square*> GetSeqBeforeFromThis() const;

  // Damages the top layer (see the source for the order of effects).
  void DestroyBlock(bool destroyTarget);
  // A wire holds the piece and the square takes no more damage (its guard is set), so
  // no destruction request will ever free the piece.
  bool HoldsPieceForGood() const { return type == SquareTypes::WireBlock && destroyIteration != 0; }
  // A layer-removal animation of this square is running.
  bool LayerRemovalRunning() const { return !layerRemoval_.IsFinished(); }

  // Upstream queries over sequenceBeforeThisSquare; all false for an entry square.
  bool IsHaveSolidAbove() const;
  bool IsHaveItemsAbove() const;
  bool IsHaveFallingItemsAbove() const;
  bool IsItemAbove() const;
  // New pieces can reach the square: it is an entry square, or one lies upstream in its
  // chain. An entry square found through a hole, or one further down the chain, feeds
  // nothing into it.
  bool IsFedFromUpstream() const;
  BoardPiece* GetItemAbove() const;
  // Some square of this square's chain holds a falling piece of `color`.
  bool AnyFallingItemsInSeq(std::int32_t color) const;
  // The same over the chains of the cross neighbours.
  bool AnyFallingItemsAround(std::int32_t color) const;

  // Moves the resting piece on to the farthest reachable empty square below.
  void CheckFallOut();
  // No piece can move on from here: the next square is missing, a hole, taken or closed.
  bool NextSquareClosed() const;
  // A resting piece waits here for this square's piece or layers to change (on its own
  // square and on the next one); the change wakes it and ends the wait.
  void AddWatcher(engine::Component& piece);
  void WakeWatchers();
  // How many times so far a square of any board has been given a piece or none, or has
  // become a hole or stopped being one; raised by whatever does so.
  static std::uint64_t OccupancyChanges() { return occupancyChanges_; }
  static void NoteOccupancyChange() { ++occupancyChanges_; }
  // The farthest empty square reachable downstream; a teleport jump only as first step.
  Square* GetNextSquareRecursively(const Square* originSquare);

  // Counts the same-coloured pieces one and two squares away (see the source).
  std::int32_t GetMatchColorAround(std::int32_t col) const;

  // Creates a piece on this square from the pool. Returns nullptr for a closed hole;
  // throws std::runtime_error when the pool has no piece of the kind.
  BoardPiece* GenItem(bool falling, ItemsTypes itemType = ItemsTypes::NONE, std::int32_t color = -1,
                      const ItemForEditor* squareBlockItem = nullptr);

  // A field-by-field copy on a new child object of `parent` (the board's copy).
  Square& CopyInto(engine::GameObject& parent) const;

  // The same-coloured group around the square (`separating` and `countedSquaresGlobal`
  // do not change it); empty when smaller than `matches`.
  std::vector<BoardPiece*> FindMatchesAround(FindSeparating separating, std::int32_t matches,
                                             CountedSquares* countedSquaresGlobal = nullptr);

 protected:
  void Awake() override;

 private:
  friend class FieldBoard;

  // Adds one layer of `layerType` with visual variant `variant`, or adds the anchor's
  // layer for an entry of a larger block.
  void AddLayer(SquareTypes layerType, std::int32_t variant, const SquareTypeLayer* entry);
  Square& CreateLayerObject(SquareTypes layerType, std::int32_t variant,
                            const SquareLayerDescription& description,
                            const SquareTypeLayer* entry);
  void PushLayer(Square& layer);
  void StackLayers(SquareTypes layerType, std::int32_t count);
  void FixDrawingOrder();
  void DropDeadLayers();
  void DamageTopLayer(bool destroyTarget);
  bool RemoveTopLayer();
  // Takes a removed layer of a larger block off the other squares it covers.
  void ReleaseSharedLayer(const Square& layer);
  // Destruction of a SPIRAL piece by the square's damage.
  void DestroyPiece(BoardPiece& piece);
  engine::Task CheckNullItem();
  engine::Task LayerRemoval(engine::ObjectRef<engine::GameObject> picture);
  void FindMoreMatches(Square* square, std::int32_t color, std::vector<BoardPiece*>& found) const;
  BoardPiece* TakeFromPool(ItemsTypes itemType, const ItemForEditor* squareBlockItem) const;

  std::vector<engine::ObjectRef<engine::Component>> watchers_;
  BoardGrid* grid_ = nullptr;
  static std::uint64_t occupancyChanges_;
  engine::TaskHandle layerRemoval_;
  // A DestroyBlock of this square is running.
  bool damaging_ = false;
};

}  // namespace duomatch
