#pragma once
// The live colliders, falling and resting pieces alike, bucketed by the
// cell of space they were seen in, so that a spacing ray is tested only against the
// colliders near it instead of every collider of the layer (which made a full refill
// quadratic in the squares).
//
// The grid lasts from frame to frame: a collider that joins the live set is added from the
// engine's join log at the next query, and the places that move pieces (falls, landings,
// teleports, swaps, new pieces of a conversion) record where a piece now is. Each piece
// has one record, moved from cell to cell with it, holding the circle around it
// where it was last seen: a ray casts only against the colliders whose circle it meets.
// Colliders of every layer are kept and the layer is read when a ray is tested, so that
// an object that changes layer is neither missed nor met by mistake. A piece moved
// without a record would be missed, which debug builds catch by checking every answer
// against the scene-wide cast.

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

class Item;
namespace engine {
class Collider2D;
class GameObject;
struct BoundingCircle;
}  // namespace engine

class PieceRayGrid {
 public:
  // The grid, with the colliders that have joined since the last query.
  static PieceRayGrid& ForFrame();
  // Records where a piece's spacing collider now is.
  static void Moved(Item& piece);

  // The collider of the piece layer that the ray from `origin` along unit `dir` within
  // `length` meets first, in the order of a scene-wide cast (nearest, then nearest the
  // viewer, then oldest), leaving out the colliders on `skip`; nullptr when none.
  const engine::Collider2D* FirstHit(engine::Vec2 origin, engine::Vec2 dir, float length,
                                     const engine::GameObject* skip) const;

 private:
  struct Node {
    // Reset when the collider has been recorded again in another node.
    engine::ObjectRef<const engine::Collider2D> collider;
    // The collider's object, compared with the caster's before the collider is looked up.
    const engine::GameObject* owner = nullptr;
    // The circle around the collider where it was last recorded, and its cell.
    engine::Vec2 centre;
    float radius = 0;
    // The radius widened by the float noise allowed, which a ray must come within.
    float bound = 0;
    std::int32_t cellX = 0;
    std::int32_t cellY = 0;
    std::int32_t next = -1;
    std::int32_t prev = -1;
    // At a position that is not finite: on the list that every ray walks.
    bool anywhere = false;
    // Off its cell's list while its collider is out of the live set.
    bool linked = false;
  };

  static PieceRayGrid& Instance();
  void Rebuild();
  void PlaceDenseCells();
  void AddJoined();
  void Add(const engine::Collider2D& collider);
  void Add(const engine::Collider2D& collider, Item* piece, const engine::BoundingCircle& at);
  // Puts the node on the list of its cell, or takes it off; the lists are the grid's
  // index, not its answers, so a query may take off a node whose collider is gone.
  void Link(std::int32_t index) const;
  void Unlink(std::int32_t index) const;
  // The head of a cell's node list; FindHead gives nullptr for a cell that has none.
  std::int32_t& Head(const Node& node) const;
  std::int32_t& Head(std::int32_t x, std::int32_t y) const;
  const std::int32_t* FindHead(std::int32_t x, std::int32_t y) const;
  std::int32_t* DenseHead(std::int32_t x, std::int32_t y) const;
  static bool DenseFits(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);
  void Grow() const;
  std::int32_t CellOf(float v) const;
  static std::int64_t Key(std::int32_t x, std::int32_t y);

  std::uint64_t joinLog_ = 0;
  std::size_t joinsSeen_ = 0;
  std::uint64_t generation_ = 0;
  bool built_ = false;
  float cell_ = 1;
  float perCell_ = 1;
  float maxRadius_ = 0;
  mutable std::vector<Node> nodes_;
  // The cells around the colliders seen at the last build, one head each in a plain array;
  // cells beyond it are kept in the table below.
  std::int32_t denseX_ = 0;
  std::int32_t denseY_ = 0;
  std::uint32_t denseWidth_ = 0;
  std::uint32_t denseHeight_ = 0;
  mutable std::vector<std::int32_t> dense_;
  // The colliders of the last build were spread too wide for the plain array.
  bool denseCapped_ = false;
  // A collider was put in a cell beyond the plain array that a build would take in: the
  // next query builds again.
  mutable bool denseStale_ = false;
  // Open addressing: a cell and the head of its node list, side by side so that a probe
  // reads one place; key -1 marks a free slot.
  struct Slot {
    std::int64_t key;
    std::int32_t head;
  };
  mutable std::vector<Slot> slots_;
  mutable std::size_t usedSlots_ = 0;
  // Colliders at positions that are not finite, tested by every ray.
  mutable std::int32_t anywhere_ = -1;
};

}  // namespace duomatch
