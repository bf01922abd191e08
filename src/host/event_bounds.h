#pragma once
// What one server event may cost. Real events are a few kilobytes with one entry per
// seat and a handful of refill steps; these bounds sit far above that, so a normal match
// never meets them, while a hostile or broken text cannot stall the frame loop.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace duomatch {

// Event texts longer than this are dropped before they are queued (a table info with
// its level is about 20 KB).
inline constexpr std::size_t kMaxEventTextBytes = 256 * 1024;
// Refill steps of one move result beyond this are not painted; the next turn start's
// board check repaints whatever they would have changed.
inline constexpr std::size_t kMaxRefillSteps = 100;
// Entries of a table's player list beyond this are not seated (the table has two).
inline constexpr std::size_t kMaxTableSeats = 8;

void WarnEntriesCut(std::string_view what, std::size_t count, std::size_t limit);

// The first `limit` entries; when there are more, one warning names the event and what
// was left out.
template <typename T>
std::span<const T> FirstEntries(const std::vector<T>& entries, std::size_t limit,
                                std::string_view what) {
  if (entries.size() <= limit)
    return entries;
  WarnEntriesCut(what, entries.size(), limit);
  return std::span<const T>(entries.data(), limit);
}

}  // namespace duomatch
