#include "board/level_data.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/json_error.h"

namespace duomatch {
namespace {

using nlohmann::json;

// AddLayers is fed by level data; a count this large is a broken level, and stacking it would
// exhaust memory.
constexpr std::int32_t kMaxLayersPerAdd = 256;

constexpr std::array<std::string_view, kSquareTypesCount> kSquareTypeNames = {
    "NONE",          "EmptySquare", "SugarSquare", "WireBlock",    "SolidBlock",
    "ThrivingBlock", "JellyBlock",  "SpiralBlock", "UndestrBlock", "BigBlock",
};

constexpr std::array<std::string_view, kItemsTypesCount> kItemsTypeNames = {
    "NONE",       "MULTICOLOR", "MARMALADE", "PACKAGE", "VERTICAL_STRIPED", "HORIZONTAL_STRIPED",
    "INGREDIENT", "SPIRAL",     "TimeBomb"};

const json* Find(const json& object, const char* key) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::int32_t> AsInt32(const json& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto raw = value.get<std::uint64_t>();
    return raw <= static_cast<std::uint64_t>(kMax) ? std::optional(static_cast<std::int32_t>(raw))
                                                   : std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto raw = value.get<std::int64_t>();
    return raw >= kMin && raw <= kMax ? std::optional(static_cast<std::int32_t>(raw))
                                      : std::nullopt;
  }
  return std::nullopt;
}

// Readers of one value that was found; a value of another type leaves the field as it was.
void ReadFound(const json& value, std::int32_t& out) {
  if (const std::optional<std::int32_t> read = AsInt32(value)) {
    out = *read;
  }
}

void ReadFound(const json& value, bool& out) {
  if (value.is_boolean()) {
    out = value.get<bool>();
  }
}

// Enumerations are dense from 0, so a range test decides membership.
template <typename Enum, std::int32_t kCount>
void ReadEnumFound(const json& value, Enum& out) {
  const std::optional<std::int32_t> raw = AsInt32(value);
  if (raw && *raw >= 0 && *raw < kCount) {
    out = static_cast<Enum>(*raw);
  }
}

template <typename Enum, std::int32_t kCount>
void ReadEnum(const json& object, const char* key, Enum& out) {
  if (const json* value = Find(object, key)) {
    ReadEnumFound<Enum, kCount>(*value, out);
  }
}

// Walks an object's entries once instead of looking each field up: a level holds one
// object per square, and a square names only a few of the keys it may have.
template <typename Visit>
void ForEachEntry(const json& object, Visit visit) {
  if (!object.is_object()) {
    return;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    visit(std::string_view(it.key()), it.value());
  }
}

void ReadSquareType(const json& object, const char* key, SquareTypes& out) {
  ReadEnum<SquareTypes, kSquareTypesCount>(object, key, out);
}

template <typename Record>
void ReadRecord(const json& object, const char* key, Record& out) {
  if (const json* value = Find(object, key)) {
    FromJson(*value, out);
  }
}

// A list converts only when every element does; otherwise the field keeps its value.
template <typename Convert>
auto ListFrom(const json* value, Convert convert)
    -> std::optional<std::vector<typename std::invoke_result_t<Convert, const json&>::value_type>> {
  using T = typename std::invoke_result_t<Convert, const json&>::value_type;
  if (value == nullptr || !value->is_array()) {
    return std::nullopt;
  }
  std::vector<T> list;
  list.reserve(value->size());
  for (const json& element : *value) {
    std::optional<T> converted = convert(element);
    if (!converted) {
      return std::nullopt;
    }
    list.push_back(std::move(*converted));
  }
  return list;
}

template <typename Convert>
auto ListAt(const json& object, const char* key, Convert convert) {
  return ListFrom(Find(object, key), convert);
}

template <typename T, typename Convert>
void ReadList(const json& object, const char* key, std::vector<T>& out, Convert convert) {
  if (auto list = ListAt(object, key, convert)) {
    out = std::move(*list);
  }
}

template <typename T, typename Convert>
void ReadListFound(const json& value, std::vector<T>& out, Convert convert) {
  if (auto list = ListFrom(&value, convert)) {
    out = std::move(*list);
  }
}

template <typename Record>
std::optional<Record> RecordFrom(const json& element) {
  if (!element.is_object()) {
    return std::nullopt;
  }
  Record record;
  FromJson(element, record);
  return record;
}

// A square slot that is not an object stays empty, so the board can name the bad square.
void ReadLevelSquares(const json& object, std::vector<std::optional<SquareBlocks>>& out) {
  const json* value = Find(object, "levelSquares");
  if (value == nullptr || !value->is_array()) {
    return;
  }
  std::vector<std::optional<SquareBlocks>> slots;
  slots.reserve(value->size());
  for (const json& element : *value) {
    slots.push_back(RecordFrom<SquareBlocks>(element));
  }
  out = std::move(slots);
}

SquareTypeLayer PlainLayer(const SquareBlocks& square, SquareTypes type) {
  return SquareTypeLayer(type, false, square.position, false, Vector2Int{1, 1});
}

std::int32_t SaturatedCount(std::size_t size) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::string_view ItemsTypeName(ItemsTypes type) {
  const auto index = static_cast<std::int32_t>(type);
  if (index < 0 || index >= kItemsTypesCount)
    return {};
  return kItemsTypeNames[static_cast<std::size_t>(index)];
}

std::string_view SquareTypeName(SquareTypes type) {
  const auto index = static_cast<std::int32_t>(type);
  if (index < 0 || index >= kSquareTypesCount) {
    return {};
  }
  return kSquareTypeNames[static_cast<std::size_t>(index)];
}

std::int32_t ObjectHash::Next() {
  static std::atomic<std::uint32_t> counter{1};
  return static_cast<std::int32_t>(counter.fetch_add(1, std::memory_order_relaxed));
}

namespace json_field {

void Read(const json& object, const char* key, std::int32_t& out) {
  if (const json* value = Find(object, key)) {
    ReadFound(*value, out);
  }
}

void Read(const json& object, const char* key, float& out) {
  const json* value = Find(object, key);
  if (value == nullptr || !value->is_number()) {
    return;
  }
  // Narrowing a double beyond the float range is undefined, so such values are refused.
  const auto raw = value->get<double>();
  if (std::isfinite(raw) && std::fabs(raw) <= FLT_MAX) {
    out = static_cast<float>(raw);
  }
}

void Read(const json& object, const char* key, bool& out) {
  if (const json* value = Find(object, key)) {
    ReadFound(*value, out);
  }
}

void Read(const json& object, const char* key, std::string& out) {
  const json* value = Find(object, key);
  if (value != nullptr && value->is_string()) {
    out = value->get_ref<const std::string&>();
  }
}

void Read(const json& object, const char* key, Vector2Int& out) {
  ReadRecord(object, key, out);
}

}  // namespace json_field

using json_field::Read;

void FromJson(const json& j, Vector2Int& out) {
  Read(j, "x", out.x);
  Read(j, "y", out.y);
}

void FromJson(const json& j, Vector2& out) {
  Read(j, "x", out.x);
  Read(j, "y", out.y);
}

void FromJson(const json& j, guiRect& out) {
  Read(j, "x", out.x);
  Read(j, "y", out.y);
  Read(j, "width", out.width);
  Read(j, "height", out.height);
}

void FromJson(const json& j, SquareTypeLayer& out) {
  ReadSquareType(j, "squareType", out.squareType);
  Read(j, "anotherSquare", out.anotherSquare);
  ReadRecord(j, "originalPos", out.originalPos);
  Read(j, "rotate", out.rotate);
  ReadRecord(j, "size", out.size);
}

void FromJson(const json& j, ItemForEditor& out) {
  ForEachEntry(j, [&out](std::string_view key, const json& value) {
    if (key == "Color") {
      ReadFound(value, out.Color);
    } else if (key == "ItemType") {
      ReadEnumFound<ItemsTypes, kItemsTypesCount>(value, out.ItemType);
    } else if (key == "EnableMarmaladeTargets") {
      ReadFound(value, out.EnableMarmaladeTargets);
    } else if (key == "TargetMarmaladePositions") {
      if (auto positions = ListFrom(&value, RecordFrom<Vector2Int>)) {
        out.TargetMarmaladePositions = std::move(*positions);
      }
    } else if (key == "order") {
      ReadFound(value, out.order);
    }
  });
}

void FromJson(const json& j, SquareBlocks& out) {
  ForEachEntry(j, [&out](std::string_view key, const json& value) {
    if (key == "blocks") {
      ReadListFound(value, out.blocks, RecordFrom<SquareTypeLayer>);
    } else if (key == "block") {
      ReadEnumFound<SquareTypes, kSquareTypesCount>(value, out.block);
    } else if (key == "blockLayer") {
      ReadFound(value, out.blockLayer);
    } else if (key == "obstacle") {
      ReadEnumFound<SquareTypes, kSquareTypesCount>(value, out.obstacle);
    } else if (key == "obstacleLayer") {
      ReadFound(value, out.obstacleLayer);
    } else if (key == "position") {
      FromJson(value, out.position);
    } else if (key == "direction") {
      FromJson(value, out.direction);
    } else if (key == "enterSquare") {
      ReadFound(value, out.enterSquare);
    } else if (key == "isEnterTeleport") {
      ReadFound(value, out.isEnterTeleport);
    } else if (key == "teleportCoordinatesLinked") {
      FromJson(value, out.teleportCoordinatesLinked);
    } else if (key == "teleportCoordinatesLinkedBack") {
      FromJson(value, out.teleportCoordinatesLinkedBack);
    } else if (key == "guiRect") {
      FromJson(value, out.guiRect);
    } else if (key == "item") {
      FromJson(value, out.item);
    }
  });
}

void FromJson(const json& j, FieldData& out) {
  Read(j, "maxRows", out.maxRows);
  Read(j, "maxCols", out.maxCols);
  ReadLevelSquares(j, out.levelSquares);
  Read(j, "noRegenLevel", out.noRegenLevel);
  Read(j, "bombTimer", out.bombTimer);
  Read(j, "layers", out.layers);
}

void FromJson(const json& j, levelData& out) {
  Read(j, "Name", out.Name);
  Read(j, "levelNum", out.levelNum);
  ReadList(j, "fields", out.fields, RecordFrom<FieldData>);
  ReadEnum<LIMIT, kLimitCount>(j, "limitType", out.limitType);
  ReadList(j, "ingrCountTarget", out.ingrCountTarget, AsInt32);
  Read(j, "limit", out.limit);
  Read(j, "colorLimit", out.colorLimit);
  Read(j, "star1", out.star1);
  Read(j, "star2", out.star2);
  Read(j, "star3", out.star3);
  Read(j, "enableMarmalade", out.enableMarmalade);
  Read(j, "currentFieldIndex", out.currentFieldIndex);
}

void FromJson(const json& j, BoardData& out) {
  ReadRecord(j, "levelData", out.levelData);
}

engine::Result<BoardData> ReadBoardData(std::string_view text) {
  json parsed;
  try {
    parsed = json::parse(text.begin(), text.end());
  } catch (const json::exception& error) {
    return engine::Error{engine::JsonErrorReason(error)};
  }
  if (!parsed.is_object()) {
    return engine::Error{std::string("top level: expected an object, found ") + parsed.type_name()};
  }
  BoardData board;
  FromJson(parsed, board);
  return board;
}

FieldData FieldData::DeepCopy() const {
  return *this;
}

void FieldData::ConvertToLayered() {
  if (layers != 0) {
    return;
  }
  std::int32_t tallest = 0;
  for (std::optional<SquareBlocks>& slot : levelSquares) {
    if (!slot) {
      continue;
    }
    SquareBlocks& square = *slot;
    if (square.blocks.empty() && square.block != SquareTypes::NONE) {
      square.blocks.push_back(PlainLayer(square, SquareTypes::EmptySquare));
      AddLayers(square, square.block, square.blockLayer);
      AddLayers(square, square.obstacle, square.obstacleLayer);
    }
    tallest = std::max(tallest, SaturatedCount(square.blocks.size()));
  }
  layers = tallest;
}

void FieldData::AddLayers(SquareBlocks& squareBlocks, SquareTypes type, std::int32_t count) {
  if (static_cast<std::int32_t>(type) < static_cast<std::int32_t>(SquareTypes::SugarSquare) ||
      count <= 0) {
    return;
  }
  if (count > kMaxLayersPerAdd) {
    throw std::length_error("FieldData.AddLayers: " + std::to_string(count) +
                            " layers asked, at most " + std::to_string(kMaxLayersPerAdd));
  }
  squareBlocks.blocks.insert(squareBlocks.blocks.end(), static_cast<std::size_t>(count),
                             PlainLayer(squareBlocks, type));
}

FieldData& levelData::GetField() {
  return const_cast<FieldData&>(std::as_const(*this).GetField());
}

const FieldData& levelData::GetField() const {
  if (currentFieldIndex < 0 || static_cast<std::size_t>(currentFieldIndex) >= fields.size()) {
    throw std::out_of_range("levelData.GetField: currentFieldIndex " +
                            std::to_string(currentFieldIndex) + " is outside fields (count " +
                            std::to_string(fields.size()) + ")");
  }
  return fields[static_cast<std::size_t>(currentFieldIndex)];
}

}  // namespace duomatch
