#pragma once
// The layer description of each square type, read once per type from the resource
// "Blocks/" + type name and kept for the life of the process.

#include "board/level_data.h"
#include "board/square_layer_description.h"

namespace duomatch {

// The description of `type`; throws std::runtime_error naming the resource when it is
// missing or unreadable. The reference stays valid for the life of the process.
const SquareLayerDescription& GetLayerDescription(SquareTypes type);

}  // namespace duomatch
