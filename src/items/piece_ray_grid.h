#pragma once
// The live colliders of the piece layer, falling and resting pieces alike, bucketed by the
// cell of space they were seen in, so that a spacing ray is tested only against the
// colliders near it instead of every collider of the layer (which made a full refill
// quadratic in the squares).
//
// The grid lasts from frame to frame: a collider that joins the live set is added from the
// engine's join log at the next query, and the places that move pieces (falls, landings,
// teleports, swaps, new pieces of a conversion) record where a piece now is. A cell may
// keep a collider that has left it or the live set, which costs a test but never hides
// one; a piece moved without a record would be missed, which debug builds catch by
// checking every answer against the scene-wide cast.

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

class Item;
namespace engine {
class Collider2D;
class GameObject;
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
    // Reset when the piece has been recorded again elsewhere.
    engine::ObjectRef<const engine::Collider2D> collider;
    std::int64_t key = 0;
    std::int32_t next = -1;
  };

  void Rebuild();
  void AddJoined();
  void Add(const engine::Collider2D& collider);
  void Add(const engine::Collider2D& collider, Item* piece, engine::Vec2 centre, float radius);
  std::int64_t KeyOf(engine::Vec2 centre, float radius) const;
  std::int32_t& Head(std::int64_t key);
  const std::int32_t* FindHead(std::int64_t key) const;
  void Grow();
  std::int32_t CellOf(float v) const;
  static std::int64_t Key(std::int32_t x, std::int32_t y);

  std::uint64_t joinLog_ = 0;
  std::size_t joinsSeen_ = 0;
  std::uint64_t generation_ = 0;
  bool built_ = false;
  float cell_ = 1;
  float maxRadius_ = 0;
  std::vector<Node> nodes_;
  // Open addressing: a cell and the head of its node list, side by side so that a probe
  // reads one place; key -1 marks a free slot.
  struct Slot {
    std::int64_t key;
    std::int32_t head;
  };
  std::vector<Slot> slots_;
  std::size_t usedSlots_ = 0;
  // Colliders at positions that are not finite, tested by every ray.
  std::int32_t anywhere_ = -1;
};

}  // namespace duomatch
