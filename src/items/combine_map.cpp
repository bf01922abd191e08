/*
 * Covers the operations on the whole table: emptying it by advancing the generation, and rehashing
 * live entries into doubled storage.
 */
#include "items/combine_map.h"

#include <bit>

namespace duomatch {
namespace {

constexpr std::size_t kFirstCapacity = 128;

}  // namespace

void CombineMap::Clear() {
  count_ = 0;
  if (++generation_ == 0) {
    // After four billion clears the stamps wrap; start the slots afresh.
    for (Slot& slot : slots_) {
      slot.generation = 0;
    }
    generation_ = 1;
  }
}

void CombineMap::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  const std::size_t capacity = old.empty() ? kFirstCapacity : old.size() * 2;
  slots_.assign(capacity, Slot{});
  // IndexFor keeps the top log2(capacity) bits: 128 slots give 64 - 7 = 57. Capacity must stay a
  // power of two.
  shift_ = 64 - static_cast<std::uint32_t>(std::countr_zero(capacity));
  const std::uint32_t live = generation_;
  generation_ = 1;
  count_ = 0;
  for (const Slot& slot : old) {
    if (slot.generation == live) {
      Set(slot.key, slot.value);
    }
  }
}

}  // namespace duomatch
