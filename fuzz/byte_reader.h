#pragma once
// Draws choices from a fuzz input, front to back; once it is used up every draw gives
// zero or an empty text. A small stand-in for clang's FuzzedDataProvider, which the GCC
// builds that replay the corpora do not have.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace duomatch::fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // A number in [0, count).
  std::uint32_t Below(std::uint32_t count) {
    const std::uint32_t raw = count > 256 ? (std::uint32_t{Byte()} << 8) | Byte() : Byte();
    return count == 0 ? 0 : raw % count;
  }
  std::int32_t Int32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value = (value << 8) | Byte();
    return static_cast<std::int32_t>(value);
  }
  bool Bool() { return (Byte() & 1) != 0; }
  // A text of up to `maxBytes` bytes, its length taken from the next byte(s).
  std::string Text(std::size_t maxBytes) {
    std::size_t length = Below(static_cast<std::uint32_t>(maxBytes + 1));
    length = std::min(length, size_ - std::min(pos_, size_));
    std::string text(reinterpret_cast<const char*>(data_) + std::min(pos_, size_), length);
    pos_ += length;
    return text;
  }
  // Everything not yet read.
  std::string_view Rest() {
    const std::size_t at = std::min(pos_, size_);
    pos_ = size_;
    return {reinterpret_cast<const char*>(data_) + at, size_ - at};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace duomatch::fuzz
