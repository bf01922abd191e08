#pragma once
// Players that choose a swap from the colours alone.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table_server/move_resolution.h"

namespace duomatch::server {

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

}  // namespace duomatch::server
