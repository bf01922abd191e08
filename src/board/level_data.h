#pragma once
// The level records that table info carries as JSON, read into plain values the board builds
// from. Reading never throws: bad input keeps defaults, and the board checks what it uses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/result.h"

namespace duomatch {

enum class SquareTypes : std::int32_t {
  NONE = 0,
  EmptySquare = 1,
  SugarSquare = 2,
  WireBlock = 3,
  SolidBlock = 4,
  ThrivingBlock = 5,
  JellyBlock = 6,
  SpiralBlock = 7,
  UndestrBlock = 8,
  BigBlock = 9,
};
inline constexpr std::int32_t kSquareTypesCount = 10;

enum class ItemsTypes : std::int32_t {
  NONE = 0,
  MULTICOLOR = 1,
  MARMALADE = 2,
  PACKAGE = 3,
  VERTICAL_STRIPED = 4,
  HORIZONTAL_STRIPED = 5,
  INGREDIENT = 6,
  SPIRAL = 7,
  TimeBomb = 8,
};
inline constexpr std::int32_t kItemsTypesCount = 9;
// The enumerator's own name ("PACKAGE"), the pool key of a special kind; empty outside
// the enumeration.
std::string_view ItemsTypeName(ItemsTypes type);

enum class LIMIT : std::int32_t {
  MOVES = 0,
  TIME = 1,
};
inline constexpr std::int32_t kLimitCount = 2;

enum class FindSeparating : std::int32_t {
  NONE = 0,
  HORIZONTAL = 1,
  VERTICAL = 2,
};
inline constexpr std::int32_t kFindSeparatingCount = 3;

// The enumerator's own name ("SolidBlock"); layer descriptions are found by it. Empty for a
// value outside the enumeration.
std::string_view SquareTypeName(SquareTypes type);

struct Vector2Int {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vector2&, const Vector2&) = default;
};

// Editor layout of a square; carried, never read by the game.
struct guiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const guiRect&, const guiRect&) = default;
};

// An identity tag standing in for an object hash: every new object and every copy draws a
// fresh value; assignment keeps the target's own.
class ObjectHash {
 public:
  ObjectHash() : value_(Next()) {}
  ObjectHash(const ObjectHash&) : value_(Next()) {}
  ObjectHash& operator=(const ObjectHash&) { return *this; }
  std::int32_t value() const { return value_; }

 private:
  static std::int32_t Next();
  std::int32_t value_;
};

// One layer of a square's stack.
struct SquareTypeLayer {
  SquareTypeLayer() = default;
  SquareTypeLayer(SquareTypes squareType, bool anotherSquare, Vector2Int originalPos, bool rotate,
                  Vector2Int size)
      : squareType(squareType),
        anotherSquare(anotherSquare),
        originalPos(originalPos),
        rotate(rotate),
        size(size) {}

  SquareTypes squareType = SquareTypes::NONE;
  bool anotherSquare = false;
  Vector2Int originalPos;
  bool rotate = false;
  Vector2Int size;
  friend bool operator==(const SquareTypeLayer&, const SquareTypeLayer&) = default;
};

// The piece a square starts with.
struct ItemForEditor {
  std::int32_t Color = 0;
  ItemsTypes ItemType = ItemsTypes::NONE;
  bool EnableMarmaladeTargets = false;
  std::optional<std::vector<Vector2Int>> TargetMarmaladePositions;
  std::int32_t order = 0;
  // Editor references the JSON never carries, so empty at run time: the picture name (a set
  // one marks the piece pre-placed) and the piece template name (a fallback pool key). The
  // colour component and the piece interface are not modelled.
  std::optional<std::string> Texture;
  std::optional<std::string> Item;

  ItemForEditor DeepCopy() const { return *this; }
  friend bool operator==(const ItemForEditor&, const ItemForEditor&) = default;
};

// One square of the board.
struct SquareBlocks {
  std::vector<SquareTypeLayer> blocks;
  SquareTypes block = SquareTypes::EmptySquare;
  std::int32_t blockLayer = 1;
  SquareTypes obstacle = SquareTypes::NONE;
  std::int32_t obstacleLayer = 1;
  Vector2Int position;
  Vector2 direction{0.0f, -1.0f};
  bool enterSquare = false;
  bool isEnterTeleport = false;
  Vector2Int teleportCoordinatesLinked{-1, -1};
  Vector2Int teleportCoordinatesLinkedBack{-1, -1};
  duomatch::guiRect guiRect;
  ItemForEditor item;

  SquareBlocks DeepCopy() const { return *this; }
  friend bool operator==(const SquareBlocks&, const SquareBlocks&) = default;
};

// One board. An absent entry of `levelSquares` is an empty slot (a JSON null, or the default
// 81 slots); the board refuses to build on one, as on an array shorter than the grid.
class FieldData {
 public:
  static constexpr std::size_t kDefaultSquareSlots = 81;

  std::int32_t maxRows = 0;
  std::int32_t maxCols = 0;
  std::vector<std::optional<SquareBlocks>> levelSquares =
      std::vector<std::optional<SquareBlocks>>(kDefaultSquareSlots);
  bool noRegenLevel = false;
  std::int32_t bombTimer = 15;
  std::int32_t layers = 2;

  std::int32_t hashCode() const { return hashCode_.value(); }

  // A copy with its own hash; empty slots stay empty.
  FieldData DeepCopy() const;
  // Only when `layers` is 0: rewrites every non-hole square still in `block`/`obstacle` form
  // as an explicit `blocks` stack, then sets `layers` to the tallest stack.
  void ConvertToLayered();
  // Appends `count` layers of `type`; does nothing for types below SugarSquare or count <= 0.
  static void AddLayers(SquareBlocks& squareBlocks, SquareTypes type, std::int32_t count);

 private:
  ObjectHash hashCode_;
};

// One level; of its fields, the one at `currentFieldIndex` is played.
class levelData {
 public:
  std::string Name = "Level 1";
  std::int32_t levelNum = 1;
  std::vector<FieldData> fields;
  LIMIT limitType = LIMIT::MOVES;
  std::vector<std::int32_t> ingrCountTarget = {0, 0};
  std::int32_t limit = 36;
  std::int32_t colorLimit = 4;
  std::int32_t star1 = 1800;
  std::int32_t star2 = 2400;
  std::int32_t star3 = 3600;
  bool enableMarmalade = false;
  std::int32_t currentFieldIndex = 0;

  // The played field; throws std::out_of_range when `currentFieldIndex` is outside `fields`.
  FieldData& GetField();
  const FieldData& GetField() const;

  // The played field's grid size; throw like GetField().
  std::int32_t maxRows() const { return GetField().maxRows; }
  std::int32_t maxCols() const { return GetField().maxCols; }
  void SetMaxRows(std::int32_t value) { GetField().maxRows = value; }
  void SetMaxCols(std::int32_t value) { GetField().maxCols = value; }

  std::int32_t hashCode() const { return hashCode_.value(); }

 private:
  ObjectHash hashCode_;
};

// The top-level object of the level JSON.
struct BoardData {
  duomatch::levelData levelData;
};

// The wrapper with every recognised key applied over the defaults; an error when `json` is
// not JSON (naming the line and column) or its top level is not an object.
engine::Result<BoardData> ReadBoardData(std::string_view json);

// Apply a JSON object onto an existing record: keys present with the right type overwrite,
// anything else (absent, wrong type, unknown, out of range) leaves the record alone. A value
// that is not an object changes nothing. An enumeration number outside its values keeps the
// default. A list whose elements are not all of the element type keeps its default, except
// `levelSquares`, where any element that is not an object becomes an empty slot.
void FromJson(const nlohmann::json& j, Vector2Int& out);
void FromJson(const nlohmann::json& j, Vector2& out);
void FromJson(const nlohmann::json& j, guiRect& out);
void FromJson(const nlohmann::json& j, SquareTypeLayer& out);
void FromJson(const nlohmann::json& j, ItemForEditor& out);
void FromJson(const nlohmann::json& j, SquareBlocks& out);
void FromJson(const nlohmann::json& j, FieldData& out);
void FromJson(const nlohmann::json& j, levelData& out);
void FromJson(const nlohmann::json& j, BoardData& out);

// Single-key readers shared by the record readers: `object[key]` is written to `out` only
// when it exists and has the right JSON type and range.
namespace json_field {
void Read(const nlohmann::json& object, const char* key, std::int32_t& out);
void Read(const nlohmann::json& object, const char* key, float& out);
void Read(const nlohmann::json& object, const char* key, bool& out);
void Read(const nlohmann::json& object, const char* key, std::string& out);
void Read(const nlohmann::json& object, const char* key, Vector2Int& out);
}  // namespace json_field

}  // namespace duomatch
