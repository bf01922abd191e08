#pragma once
// What a square layer type does to pieces: how many pictures it has, how many squares it
// covers, and whether pieces may enter, leave or destroy it. Loaded per type from
// "Blocks/<TypeName>"; the level JSON does not carry it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/level_data.h"

namespace duomatch {

struct SquareLayerDescription {
  // Visual variants; layer n of a stack of this type uses variant n.
  std::int32_t variants = 1;
  // Extent in squares of one layer object.
  Vector2Int size{1, 1};
  bool canMoveIn = true;
  bool canMoveOut = true;
  bool undestroyable = false;
  bool cannotBeDestroy = false;
  bool aboveItem = false;
  // The designer's note on why the type behaves so; not read by the game.
  std::string comment;

  friend bool operator==(const SquareLayerDescription&, const SquareLayerDescription&) = default;
};

// Absent keys keep the defaults above (a plain square) and wrong types are ignored. Nothing
// when the text is not a JSON object or gives fewer than one variant or a size below 1 x 1.
std::optional<SquareLayerDescription> ParseSquareLayerDescription(std::string_view json);

}  // namespace duomatch
