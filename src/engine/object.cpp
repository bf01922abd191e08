#include "engine/object.h"

#include <vector>

namespace duomatch::engine {

namespace detail {
ObjectTable objectTable;
std::uint64_t freedObjects = 0;
}  // namespace detail

namespace {

// The storage behind detail::objectTable; the table mirrors its data pointer and size
// so that resolving a reference is two loads and a compare.
struct SlotStorage {
  std::vector<detail::ObjectSlot> slots = std::vector<detail::ObjectSlot>(1);
  std::uint32_t freeHead = 0;
};

SlotStorage& Storage() {
  static SlotStorage storage;
  return storage;
}

std::int32_t nextInstanceId = 1;

}  // namespace

Object::Object() : instanceId_(nextInstanceId++) {
  SlotStorage& s = Storage();
  if (s.freeHead != 0) {
    slot_ = s.freeHead;
    s.freeHead = s.slots[slot_].nextFree;
  } else {
    slot_ = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  detail::ObjectSlot& slot = s.slots[slot_];
  slot.object = this;
  slot.nextFree = 0;
  generation_ = slot.generation;
  detail::objectTable.slots = s.slots.data();
  detail::objectTable.size = static_cast<std::uint32_t>(s.slots.size());
}

Object::~Object() {
  ReleaseSlot();
}

void Object::ReleaseSlot() {
  if (slot_ == 0)
    return;
  ++detail::freedObjects;
  SlotStorage& s = Storage();
  detail::ObjectSlot& slot = s.slots[slot_];
  slot.object = nullptr;
  // Generation 0 is what a default reference holds; skip it on wrap-around.
  if (++slot.generation == 0)
    slot.generation = 1;
  slot.nextFree = s.freeHead;
  s.freeHead = slot_;
  slot_ = 0;
}

}  // namespace duomatch::engine
