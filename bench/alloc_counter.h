#pragma once
// Heap allocations through operator new since the program started, counted by the
// replacement operator new of this benchmark program (there can be only one).

#include <cstdint>

namespace duomatch::bench {

std::uint64_t AllocationCount();

// Allocations made since construction, for a counter of the benchmark.
class AllocationMeter {
 public:
  AllocationMeter() : start_(AllocationCount()) {}
  std::uint64_t count() const { return AllocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace duomatch::bench
