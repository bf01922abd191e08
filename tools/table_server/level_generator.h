#pragma once
// Seeded levels: plain squares falling down, the top row as entry squares, and initial
// colours without a run of three; or mixed levels of 3 x 3 to 12 x 12 flowing any of the
// four ways, with holes, blocks, wires and entry squares at chain heads and inside chains.
// Levels are also read from files.

#include <cstdint>
#include <string>

#include "table_server/colour_grid.h"
#include "table_server/refusal.h"

namespace duomatch::server {

ColourGrid GenerateColours(int rows, int cols, std::uint64_t seed);

// A mixed level: sides 3 to 12, one fall direction for the whole level or columns (rows)
// each flowing down or up (left or right), holes anywhere, undestroyable blocks at chain
// ends and inside some chains, teleports joining chains or leading off the grid, and entry
// squares at most chain heads and inside some chains (a chain part without one is never
// refilled); on half of them sugar or jelly under some pieces.
// Half of the blocks are solid or thriving: broken by pieces destroyed beside them; on
// three levels in ten wires over some pieces at chain ends and inside chains; on four in
// ten special pieces. No entry square and no random colour lies where the client counts
// a square as under a solid.
// A `rebuildable` level has an entry square at every chain head and only undestroyable
// blocks, no wires and no special pieces, so that a board a restarted app builds from it
// is the table's once repainted.
ColourGrid GenerateMixedLevel(std::uint64_t seed, bool rebuildable = false);

// The level as the module reads it from table info's `boardInfo`.
std::string LevelJson(const ColourGrid& colours);

// Reads a level (a BoardData wrapper, or table info whose `boardInfo` holds one) with
// holes, fall directions, entry squares (none below a block or a wire), sugar and jelly
// under pieces, wires over them, blocks, special pieces and plain coloured pieces or random
// colours.
// Refuses text that is no such level, or holds what the model does not play, naming the
// key or the square concerned.
Answer<ColourGrid> ReadLevel(const std::string& text);

}  // namespace duomatch::server
