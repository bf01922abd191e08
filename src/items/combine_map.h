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

}  // namespace duomatch
