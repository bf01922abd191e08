/*
 * Looks up a square type's parsed layer description in a cache shared by the whole process and
 * fills the entry on first request. One mutex covers the lookup, the resource load and the parse,
 * so threads asking for the same type at once get one parse and one object.
 */
#include "board/layer_library.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/resources.h"

namespace duomatch {
namespace {

struct Library {
  std::mutex mutex;
  std::array<std::unique_ptr<const SquareLayerDescription>, kSquareTypesCount> loaded;
};

Library& TheLibrary() {
  static Library library;
  return library;
}

}  // namespace

const SquareLayerDescription& GetLayerDescription(SquareTypes type) {
  const auto index = static_cast<std::int32_t>(type);
  const std::string_view typeName = SquareTypeName(type);
  if (index < 0 || index >= kSquareTypesCount || typeName.empty()) {
    throw std::out_of_range("no square type " + std::to_string(index));
  }
  Library& library = TheLibrary();
  const std::lock_guard lock(library.mutex);
  auto& slot = library.loaded[static_cast<std::size_t>(index)];
  // The slot is filled last, so a failed load or parse throws with it still empty and the next
  // call tries again.
  if (!slot) {
    const std::string name = "Blocks/" + std::string(typeName);
    const std::optional<std::string> text = engine::LoadText(name);
    if (!text) {
      throw std::runtime_error("square layer description \"" + name + "\" not found");
    }
    std::optional<SquareLayerDescription> description = ParseSquareLayerDescription(*text);
    if (!description) {
      throw std::runtime_error("square layer description \"" + name + "\" is not readable");
    }
    slot = std::make_unique<const SquareLayerDescription>(std::move(*description));
  }
  return *slot;
}

}  // namespace duomatch
