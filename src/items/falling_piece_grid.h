#pragma once
// The falling pieces of the pool, bucketed by the cell of space their spacing collider
// was seen in, so that a spacing ray is tested only against the pieces near it instead
// of every falling piece (which made a full refill quadratic in the squares).
//
// The grid is rebuilt from the pool at its first use in a frame; a piece that starts to
// fall or moves later in the frame is added again where it now is. A cell may keep a
// piece that has left it or stopped falling, which costs a test but never hides one.

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace duomatch {

class Item;
class ObjectPooler;
namespace engine {
class GameObject;
}

class FallingPieceGrid {
 public:
  // The grid of the running frame, rebuilt when the frame or the pool has changed.
  static FallingPieceGrid& ForFrame(const ObjectPooler& pool);
  // Records where a pool piece now is, when the grid is that of the running frame.
  static void Moved(Item& piece);

  // Whether the spacing collider of a falling pool piece other than `self` meets the ray
  // from `origin` along unit `dir` within `length`.
  bool AnyFallingOnRay(const Item& self, engine::Vec2 origin, engine::Vec2 dir, float length);

 private:
  struct Node {
    engine::ObjectRef<engine::GameObject> object;
    Item* item = nullptr;
    std::int32_t next = -1;
  };

  void Rebuild(const ObjectPooler& pool);
  void Add(engine::GameObject& object, Item& item);
  std::int32_t& Head(std::int64_t key);
  const std::int32_t* FindHead(std::int64_t key) const;
  void Grow();
  std::int32_t CellOf(float v) const;
  static std::int64_t Key(std::int32_t x, std::int32_t y);

  engine::ObjectRef<engine::GameObject> poolRoot_;
  std::uint64_t frame_ = 0;
  std::uint64_t generation_ = 0;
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
  // Pieces at positions that are not finite, tested by every ray.
  std::int32_t anywhere_ = -1;
};

}  // namespace duomatch
