#pragma once
// A seedable, deterministic random source of our own (xoshiro256**, seeded through
// splitmix64), so that a seed gives the same numbers with every compiler and library.
// Not thread-safe: one instance per thread; the process-wide Rng() is main-thread only.

#include <cstdint>

namespace duomatch::engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = kDefaultSeed) { Seed(seed); }
  static constexpr std::uint64_t kDefaultSeed = 0x5eed;

  void Seed(std::uint64_t seed);

  // Uniform 64 random bits.
  std::uint64_t Next();
  // Uniform in [minInclusive, maxExclusive); minInclusive when the range is empty.
  std::int32_t Range(std::int32_t minInclusive, std::int32_t maxExclusive);
  // Uniform in [min, max], both ends included; the order of the bounds does not matter.
  float Range(float min, float max);
  // Uniform in [0, 1], both ends included.
  float Value();

 private:
  std::uint64_t s_[4];
};

// The process-wide source.
Random& Rng();

}  // namespace duomatch::engine
