#pragma once
// Kept as the table server's model stood before its fast paths, unchanged but for its
// namespace, so that tests can compare the two answer for answer. Do not speed it up.
// Players that choose a swap from the colours alone.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table_server/previous_model/move_resolution.h"

namespace duomatch::previous_server {

enum class BotKind { kRandom, kGreedy };

std::optional<BotKind> ParseBotKind(const std::string& name);

struct Swap {
  int a = 0;
  int b = 0;
  friend bool operator==(const Swap&, const Swap&) = default;
};

// Every swap of right and lower neighbours that the clients commit, by square number.
std::vector<Swap> ValidSwaps(const ColourGrid& grid);

// random: any valid swap; greedy: the most points of the swap and its cascade up to the
// first refill (the server's colours are not known beforehand), ties to the lowest squares.
// Without a valid swap both take the first pair of neighbours, which the clients undo.
Swap ChooseSwap(BotKind kind, const ColourGrid& grid, const ScoreRules& rules,
                ColourSource& random);

}  // namespace duomatch::previous_server
