#include "board/square_layer_description.h"

#include <nlohmann/json.hpp>

namespace duomatch {

std::optional<SquareLayerDescription> ParseSquareLayerDescription(std::string_view json) {
  const nlohmann::json parsed =
      nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) {
    return std::nullopt;
  }
  SquareLayerDescription description;
  using json_field::Read;
  Read(parsed, "variants", description.variants);
  Read(parsed, "size", description.size);
  Read(parsed, "canMoveIn", description.canMoveIn);
  Read(parsed, "canMoveOut", description.canMoveOut);
  Read(parsed, "undestroyable", description.undestroyable);
  Read(parsed, "cannotBeDestroy", description.cannotBeDestroy);
  Read(parsed, "aboveItem", description.aboveItem);
  Read(parsed, "comment", description.comment);
  // The board picks pictures by layer number and sizes objects by the extent; neither works
  // with nothing to pick or a zero extent.
  if (description.variants < 1 || description.size.x < 1 || description.size.y < 1) {
    return std::nullopt;
  }
  return description;
}

}  // namespace duomatch
