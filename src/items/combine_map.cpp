#include "items/combine_map.h"

#include <bit>

namespace duomatch {
namespace {

constexpr std::size_t kFirstCapacity = 128;

}  // namespace

std::size_t CombineMap::IndexFor(const Item* item) const {
  // Fibonacci hashing spreads aligned addresses over the top bits.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
}

Combine* CombineMap::Find(const Item* item) const {
  if (count_ == 0 || item == nullptr) {
    return nullptr;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = IndexFor(item);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.generation != generation_) {
      return nullptr;
    }
    if (slot.key == item) {
      return slot.value;
    }
  }
}

Combine* CombineMap::Exchange(const Item* item, Combine* combine) {
  // Half full at most, so every probe ends at an empty slot.
  if ((count_ + 1) * 2 > slots_.size()) {
    Grow();
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = IndexFor(item);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.generation != generation_) {
      slot = {item, combine, generation_};
      ++count_;
      return nullptr;
    }
    if (slot.key == item) {
      Combine* before = slot.value;
      slot.value = combine;
      return before;
    }
  }
}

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
