#pragma once
// The match finder's map from a piece to the record it was last added to. An open-
// addressing table keyed by the piece's address: clearing is O(1) and keeps the slots, so
// a board scan reuses it without touching the heap once warmed up. Values are not owned.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duomatch {

class Combine;
class Item;

class CombineMap {
 public:
  // The record stored for `item`, or nullptr.
  Combine* Find(const Item* item) const;
  // Stores `combine` for `item`, replacing what was there.
  void Set(const Item* item, Combine* combine) { Exchange(item, combine); }
  // Set, returning what was stored before (nullptr for none).
  Combine* Exchange(const Item* item, Combine* combine);
  void Clear();
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  struct Slot {
    const Item* key = nullptr;
    Combine* value = nullptr;
    // A slot from an older generation reads as empty, which is what makes Clear cheap.
    std::uint32_t generation = 0;
  };
  std::size_t IndexFor(const Item* item) const;
  void Grow();

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::uint32_t generation_ = 1;
  std::uint32_t shift_ = 64;
};

// Inline: the scan and the filter ask these for every piece, several times over.
inline std::size_t CombineMap::IndexFor(const Item* item) const {
  // Fibonacci hashing spreads aligned addresses over the top bits.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> shift_);
}

inline Combine* CombineMap::Find(const Item* item) const {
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

inline Combine* CombineMap::Exchange(const Item* item, Combine* combine) {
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

}  // namespace duomatch
