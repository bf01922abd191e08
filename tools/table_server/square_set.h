/*
 * Membership lives in 64-bit words: four inside the object, the rest in a vector that grows on
 * insert. Insert and erase reach a word through Word and keep a running count beside the bits, so
 * size, empty and the quick reject in equality need no scan. Iterators hold just the set's address
 * and a square number and ask NextFrom for the next member, so the set must outlive them and stay
 * where it is.
 */
#pragma once
// A set of square numbers kept as bits: the model builds and tests such sets in every
// step of a cascade, and the greedy bot plays out every valid swap, so they must cost no
// allocation on the boards dealt (up to 256 squares; larger grids spill to the heap).
// It walks its squares in ascending order, as an ordered set would.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace duomatch::server {

class SquareSet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    const_iterator() = default;
    int operator*() const { return square_; }
    const_iterator& operator++() {
      // Not for use on end(): kEnd + 1 is 0, so the search would start over from the first square.
      square_ = set_->NextFrom(square_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      // Only the square is compared, so comparing iterators is meaningful just within one set.
      return a.square_ == b.square_;
    }

   private:
    friend class SquareSet;
    const_iterator(const SquareSet* set, int square) : set_(set), square_(square) {}
    const SquareSet* set_ = nullptr;
    int square_ = kEnd;
  };
  using iterator = const_iterator;
  using value_type = int;
  using key_type = int;
  using size_type = std::size_t;

  SquareSet() = default;
  SquareSet(std::initializer_list<int> squares) { insert(squares.begin(), squares.end()); }
  template <class It>
  SquareSet(It first, It last) {
    insert(first, last);
  }

  std::pair<const_iterator, bool> insert(int square) {
    assert(square >= 0);
    // Growing here may move the far words, so the reference is used at once and not kept.
    std::uint64_t& word = Word(square, true);
    const std::uint64_t bit = Bit(square);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    count_ += fresh ? 1 : 0;
    return {const_iterator(this, square), fresh};
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first)
      insert(*first);
  }
  std::size_t erase(int square) {
    // Word does no range check when it may not grow; this test ensures that the square's word
    // exists, and keeps count_ right when the square is absent.
    if (count(square) == 0)
      return 0;
    Word(square, false) &= ~Bit(square);
    --count_;
    return 1;
  }
  std::size_t count(int square) const {
    if (square < 0)
      return 0;
    const std::size_t index = static_cast<std::size_t>(square) / 64;
    if (index < kNearWords)
      return (near_[index] & Bit(square)) != 0 ? 1 : 0;
    if (index >= Words())
      return 0;
    return (far_[index - kNearWords] & Bit(square)) != 0 ? 1 : 0;
  }
  bool contains(int square) const { return count(square) != 0; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  void clear() {
    near_.fill(0);
    far_.clear();
    count_ = 0;
  }

  const_iterator begin() const { return const_iterator(this, NextFrom(0)); }
  const_iterator end() const { return const_iterator(this, kEnd); }

  friend bool operator==(const SquareSet& a, const SquareSet& b) {
    if (a.count_ != b.count_)
      return false;
    // Equal sets can differ in word count, since erase never shrinks far_: inserting and erasing
    // 300 leaves one zero far word. Missing words are therefore read as zero.
    const std::size_t words = std::max(a.Words(), b.Words());
    for (std::size_t i = 0; i < words; ++i) {
      if (a.WordOrZero(i) != b.WordOrZero(i))
        return false;
    }
    return true;
  }

 private:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kNearWords = 4;

  static std::uint64_t Bit(int square) { return std::uint64_t{1} << (square % 64); }
  std::size_t Words() const { return kNearWords + far_.size(); }
  std::uint64_t WordAt(std::size_t index) const {
    return index < kNearWords ? near_[index] : far_[index - kNearWords];
  }
  std::uint64_t WordOrZero(std::size_t index) const { return index < Words() ? WordAt(index) : 0; }
  std::uint64_t& Word(int square, bool grow) {
    const std::size_t index = static_cast<std::size_t>(square) / 64;
    if (index < kNearWords)
      return near_[index];
    // Square 400 falls in word 6, so far_ grows to 3 words and the new ones start at zero.
    if (grow && index - kNearWords >= far_.size())
      far_.resize(index - kNearWords + 1, 0);
    return far_[index - kNearWords];
  }
  // The first square from `square` on in the set, or kEnd.
  int NextFrom(int square) const {
    std::size_t index = static_cast<std::size_t>(square) / 64;
    if (index >= Words())
      return kEnd;
    // Masks off the bits below the start: from square 70 the search is in word 1 and ignores its
    // bits 0 to 5.
    std::uint64_t word = WordAt(index) & (~std::uint64_t{0} << (square % 64));
    while (word == 0) {
      if (++index >= Words())
        return kEnd;
      word = WordAt(index);
    }
    // The word is nonzero here, so the lowest set bit is the answer: word 1 with bit 6 lowest
    // gives 64 + 6 = 70.
    return static_cast<int>(index * 64) + std::countr_zero(word);
  }

  std::array<std::uint64_t, kNearWords> near_{};
  std::vector<std::uint64_t> far_;
  std::size_t count_ = 0;
};

}  // namespace duomatch::server
