/*
 * Produces deterministic pseudo-random numbers from four 64-bit words of state. Seed fills the
 * words, Next advances them, and both Range overloads and Value draw from Next, so the sequence
 * depends on the order of calls.
 */
#include "engine/random.h"

namespace duomatch::engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Needs k from 1 to 63: at 0 the right shift would be by 64 bits, which is undefined.
constexpr std::uint64_t Rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t state = seed;
  for (std::uint64_t& word : s_)
    word = SplitMix64(state);
}

std::uint64_t Random::Next() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

std::int32_t Random::Range(std::int32_t minInclusive, std::int32_t maxExclusive) {
  // An empty range draws nothing, so the sequence does not advance.
  if (maxExclusive <= minInclusive)
    return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling: take values below the largest multiple of span (no bias).
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
  std::uint64_t x = Next();
  while (x > limit)
    x = Next();
  return static_cast<std::int32_t>(static_cast<std::int64_t>(minInclusive) +
                                   static_cast<std::int64_t>(x % span));
}

float Random::Value() {
  // 24 bits map exactly onto floats in [0, 1], both ends reachable.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

Random& Rng() {
  static Random rng;
  return rng;
}

}  // namespace duomatch::engine
