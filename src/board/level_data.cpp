/*
 * Turns level JSON into BoardData records and builds the per-square layer stacks a field is played
 * with. ReadBoardData first tries a streaming reader that writes straight into the records; if
 * that gives up, it parses the text again into a JSON tree, which is forgiving about values and
 * supplies the error messages. Both routes must give equal records for any text the streaming
 * reader accepts, and debug builds check this. ConvertToLayered then works on a field already
 * read, and GetField picks the current one.
 */
#include "board/level_data.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/json_error.h"
#include "engine/log.h"

namespace duomatch {
namespace {

using nlohmann::json;

// AddLayers is fed by level data; a count this large is a broken level, and stacking it would
// exhaust memory.
constexpr std::int32_t kMaxLayersPerAdd = 256;

// Indexed by enumerator value, so the order must follow SquareTypes. The names also complete the
// "Blocks/" resource names; an entry left out would be an empty view, which GetLayerDescription
// refuses.
constexpr std::array<std::string_view, kSquareTypesCount> kSquareTypeNames = {
    "NONE",          "EmptySquare", "SugarSquare", "WireBlock",    "SolidBlock",
    "ThrivingBlock", "JellyBlock",  "SpiralBlock", "UndestrBlock", "BigBlock",
};

// Indexed by the value of ItemsTypes, so an entry out of order would give every later item the
// wrong name.
constexpr std::array<std::string_view, kItemsTypesCount> kItemsTypeNames = {
    "NONE",       "MULTICOLOR", "MARMALADE", "PACKAGE", "VERTICAL_STRIPED", "HORIZONTAL_STRIPED",
    "INGREDIENT", "SPIRAL",     "TimeBomb"};

// Returns null both for an absent key and for a value that is not an object, so callers can
// descend without checking the type first. A key holding JSON null is found, and the readers then
// reject its type.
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
  // The unsigned test has to come first, because the library counts unsigned numbers as integers
  // too, and a huge one fetched as int64 would turn negative. 2147483647 passes and 2147483648
  // gives nullopt; so does 3.0, which is a float.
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
  // Both bounds are needed before the cast: -1 and kCount itself leave the default in place.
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
  // An empty array still converts, to an empty list that replaces the field's default, whereas an
  // absent key or a value of another type gives nullopt and changes nothing.
  if (value == nullptr || !value->is_array()) {
    return std::nullopt;
  }
  // Built aside so that a bad element leaves the caller's vector untouched: [1, "a", 3] read
  // through AsInt32 gives nullopt, not {1, 3}.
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

// Fails only on the element's shape. Members of the wrong type inside an object keep their
// defaults, so {"x": "a", "y": 2} still yields a Vector2Int with y set to 2.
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
  // Every element takes a slot, because dropping a bad one would shift the squares after it: [{},
  // null, {}] gives three slots with the middle one empty. ListFrom, by contrast, would reject the
  // whole array.
  for (const json& element : *value) {
    slots.push_back(RecordFrom<SquareBlocks>(element));
  }
  out = std::move(slots);
}

SquareTypeLayer PlainLayer(const SquareBlocks& square, SquareTypes type) {
  return SquareTypeLayer(type, false, square.position, false, Vector2Int{1, 1});
}

// Clamps before the cast, since a size above the int32 maximum would otherwise narrow to an
// unrelated, possibly negative, number.
std::int32_t SaturatedCount(std::size_t size) {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(size, std::numeric_limits<std::int32_t>::max()));
}

// Reads the usual level text straight into the records, without a tree of the whole text:
// a level holds one object per square, and the tree costs a few heap blocks per square.
// It takes only what reading through the tree gives the same result for: known keys, each
// once, with values of the expected type and range. On anything else, a syntax error
// included, it gives up and the text is read through the tree.
class DirectLevelReader final : public nlohmann::json_sax<json> {
 public:
  // Events write into `out` as they arrive, so after a refusal it is half filled and must be
  // thrown away, as ReadDirectly does.
  explicit DirectLevelReader(BoardData& out) : out_(out) { frames_.reserve(kDeepestLevel); }
  bool Finished() const { return finished_; }

  // Returning false from any handler stops the parse. The tree route ignores a null and keeps the
  // field's default, so the text goes there.
  bool null() override { return false; }
  bool boolean(bool value) override { return SetBool(value); }
  bool number_integer(number_integer_t value) override { return SetNumber(value); }
  // The parser reports whole numbers without a minus sign here and negative ones through
  // number_integer. Inside a direction the int32 limit does not apply, because the target is a
  // float; elsewhere the limit is tested before the cast to a signed type.
  bool number_unsigned(number_unsigned_t value) override {
    if (InDirection())
      return SetDirection(static_cast<double>(value));
    return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) &&
           SetNumber(static_cast<std::int64_t>(value));
  }
  // A float is accepted for a direction alone. For an integer field even 3.0 is refused here, and
  // the tree route then leaves that field at its default.
  bool number_float(number_float_t value, const string_t& /*text*/) override {
    return InDirection() && SetDirection(value);
  }
  bool string(string_t& value) override;
  bool binary(binary_t& /*value*/) override { return false; }
  bool start_object(std::size_t /*elements*/) override;
  bool key(string_t& name) override;
  bool end_object() override { return Pop(); }
  bool start_array(std::size_t /*elements*/) override;
  bool end_array() override { return Pop(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

 private:
  // The kind of container a frame stands for. Fields and Squares are arrays, the rest are objects.
  // Together with the pending Key it decides where the next value is stored.
  enum class Kind : std::uint8_t {
    Root,
    Level,
    Fields,
    Field,
    Squares,
    Square,
    Item,
    Cell,
    Direction
  };
  // Each enumerator's number is its bit position in Frame::seen. They run from 0 to 35 now, and a
  // 64-bit mask has room up to 63.
  enum class Key : std::uint8_t {
    None,
    LevelData,
    Name,
    LevelNum,
    Fields,
    LimitType,
    Limit,
    ColorLimit,
    Star1,
    Star2,
    Star3,
    EnableMarmalade,
    CurrentFieldIndex,
    MaxRows,
    MaxCols,
    LevelSquares,
    NoRegenLevel,
    BombTimer,
    Layers,
    Block,
    BlockLayer,
    Obstacle,
    ObstacleLayer,
    Position,
    Direction,
    EnterSquare,
    IsEnterTeleport,
    TeleportLinked,
    TeleportLinkedBack,
    Item,
    Color,
    ItemType,
    EnableMarmaladeTargets,
    Order,
    X,
    Y,
  };
  // Root, level, fields, field, squares, square, item or cell.
  static constexpr std::size_t kDeepestLevel = 8;
  struct KeyName {
    Kind kind;
    std::string_view name;
    Key key;
  };
  // One open object or array. The stack of frames is the path from the root to the value being
  // read.
  struct Frame {
    Kind kind;
    // Its real type follows from `kind`: BoardData for Root, levelData for Level, a vector of
    // FieldData for Fields, Vector2 for Direction and so on. Each Push must keep to that pairing,
    // because Target casts back without a check.
    void* target;
    // One bit for each key already met in this object; a new frame starts empty, so every square
    // may have its own "block".
    std::uint64_t seen = 0;
    // Set by key() and taken by the value that follows. In an array frame it stays None, which
    // makes a stray scalar among the squares be refused.
    Key key = Key::None;
  };

  static Key Lookup(Kind kind, std::string_view name);
  template <typename T>
  T& Target() {
    // Refers to the innermost frame, so it must be called before a Push, and T has to match that
    // frame's kind.
    return *static_cast<T*>(frames_.back().target);
  }
  bool InDirection() const { return !frames_.empty() && frames_.back().kind == Kind::Direction; }
  // The key the next value is for, used up.
  Key TakeKey() {
    // Taking the key resets it to None, so one key cannot serve two values.
    return frames_.empty() ? Key::None : std::exchange(frames_.back().key, Key::None);
  }
  bool Push(Kind kind, void* target) {
    frames_.push_back({kind, target});
    return true;
  }
  bool Pop() {
    if (frames_.empty())
      return false;
    frames_.pop_back();
    // The stack empties when the root object closes, which marks the text as read to its end.
    finished_ = frames_.empty();
    return true;
  }
  bool SetBool(bool value);
  bool SetNumber(std::int64_t value);
  bool SetDirection(double value);

  BoardData& out_;
  std::vector<Frame> frames_;
  bool finished_ = false;
};

DirectLevelReader::Key DirectLevelReader::Lookup(Kind kind, std::string_view name) {
  // The tree route also reads "ingrCountTarget", "blocks", "guiRect" and
  // "TargetMarmaladePositions". They are not listed here, so a level with one of them is read
  // through the tree. A key added here needs a matching branch in the handler for its value, or
  // every text using it falls back.
  static constexpr std::array<KeyName, 35> kNames = {{
      {Kind::Root, "levelData", Key::LevelData},
      {Kind::Level, "Name", Key::Name},
      {Kind::Level, "levelNum", Key::LevelNum},
      {Kind::Level, "fields", Key::Fields},
      {Kind::Level, "limitType", Key::LimitType},
      {Kind::Level, "limit", Key::Limit},
      {Kind::Level, "colorLimit", Key::ColorLimit},
      {Kind::Level, "star1", Key::Star1},
      {Kind::Level, "star2", Key::Star2},
      {Kind::Level, "star3", Key::Star3},
      {Kind::Level, "enableMarmalade", Key::EnableMarmalade},
      {Kind::Level, "currentFieldIndex", Key::CurrentFieldIndex},
      {Kind::Field, "maxRows", Key::MaxRows},
      {Kind::Field, "maxCols", Key::MaxCols},
      {Kind::Field, "levelSquares", Key::LevelSquares},
      {Kind::Field, "noRegenLevel", Key::NoRegenLevel},
      {Kind::Field, "bombTimer", Key::BombTimer},
      {Kind::Field, "layers", Key::Layers},
      {Kind::Square, "block", Key::Block},
      {Kind::Square, "blockLayer", Key::BlockLayer},
      {Kind::Square, "obstacle", Key::Obstacle},
      {Kind::Square, "obstacleLayer", Key::ObstacleLayer},
      {Kind::Square, "position", Key::Position},
      {Kind::Square, "direction", Key::Direction},
      {Kind::Square, "enterSquare", Key::EnterSquare},
      {Kind::Square, "isEnterTeleport", Key::IsEnterTeleport},
      {Kind::Square, "teleportCoordinatesLinked", Key::TeleportLinked},
      {Kind::Square, "teleportCoordinatesLinkedBack", Key::TeleportLinkedBack},
      {Kind::Square, "item", Key::Item},
      {Kind::Item, "Color", Key::Color},
      {Kind::Item, "ItemType", Key::ItemType},
      {Kind::Item, "EnableMarmaladeTargets", Key::EnableMarmaladeTargets},
      {Kind::Item, "order", Key::Order},
      {Kind::Cell, "x", Key::X},
      {Kind::Cell, "y", Key::Y},
  }};
  // A direction has the keys of a cell.
  const Kind keysOf = kind == Kind::Direction ? Kind::Cell : kind;
  // The kind is part of the match, so a name counts only in its own container: "item" is known in
  // a square but refused in a field.
  for (const KeyName& entry : kNames) {
    if (entry.kind == keysOf && entry.name == name)
      return entry.key;
  }
  return Key::None;
}

bool DirectLevelReader::key(string_t& name) {
  if (frames_.empty())
    return false;
  Frame& frame = frames_.back();
  const Key found = Lookup(frame.kind, name);
  // For example, X has its own bit; the first "x" of a cell sets it and a second "x" in the same
  // object finds it set, which ends the direct reading.
  const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(found);
  // A key the tree reading passes over, or one given twice (the tree keeps the last).
  if (found == Key::None || (frame.seen & bit) != 0)
    return false;
  frame.seen |= bit;
  frame.key = found;
  return true;
}

bool DirectLevelReader::start_object(std::size_t /*elements*/) {
  if (finished_)
    return false;
  // With no frame open this is the top-level object. A top-level array or scalar is refused by the
  // other handlers.
  if (frames_.empty())
    return Push(Kind::Root, &out_);
  const Kind kind = frames_.back().kind;
  if (kind == Kind::Fields) {
    auto& fields = Target<std::vector<FieldData>>();
    // The pointer pushed next stays valid while this element is open, because the vector grows
    // again only after the element's frame has been popped.
    fields.emplace_back();
    return Push(Kind::Field, &fields.back());
  }
  if (kind == Kind::Squares) {
    auto& squares = Target<std::vector<std::optional<SquareBlocks>>>();
    // The slot is given a default square first, so the frame can point inside the optional. An
    // element that is not an object gets no slot here; it ends the direct reading and the tree
    // route leaves that slot empty.
    squares.emplace_back(SquareBlocks{});
    return Push(Kind::Square, &*squares.back());
  }
  // Taken only after the two array kinds are dealt with, since their elements have no key.
  const Key key = TakeKey();
  if (kind == Kind::Root && key == Key::LevelData)
    return Push(Kind::Level, &Target<BoardData>().levelData);
  if (kind != Kind::Square)
    return false;
  SquareBlocks& square = Target<SquareBlocks>();
  // Item, cells and direction are members of the square, so their frames point into it. Any other
  // key given an object, such as "block", is refused.
  switch (key) {
    case Key::Item:
      return Push(Kind::Item, &square.item);
    case Key::Position:
      return Push(Kind::Cell, &square.position);
    case Key::TeleportLinked:
      return Push(Kind::Cell, &square.teleportCoordinatesLinked);
    case Key::TeleportLinkedBack:
      return Push(Kind::Cell, &square.teleportCoordinatesLinkedBack);
    case Key::Direction:
      return Push(Kind::Direction, &square.direction);
    default:
      return false;
  }
}

bool DirectLevelReader::start_array(std::size_t /*elements*/) {
  if (frames_.empty())
    return false;
  const Kind kind = frames_.back().kind;
  const Key key = TakeKey();
  if (kind == Kind::Level && key == Key::Fields)
    return Push(Kind::Fields, &Target<levelData>().fields);
  if (kind == Kind::Field && key == Key::LevelSquares) {
    auto& squares = Target<FieldData>().levelSquares;
    // The tree route replaces the list rather than adding to it, so whatever a default FieldData
    // holds is dropped here too.
    squares.clear();
    return Push(Kind::Squares, &squares);
  }
  return false;
}

bool DirectLevelReader::string(string_t& value) {
  if (frames_.empty() || frames_.back().kind != Kind::Level || TakeKey() != Key::Name)
    return false;
  // The parser hands over its own string buffer by non-const reference, which allows moving from
  // it and saves a copy.
  Target<levelData>().Name = std::move(value);
  return true;
}

bool DirectLevelReader::SetBool(bool value) {
  if (frames_.empty())
    return false;
  const Kind kind = frames_.back().kind;
  // Kind and key are both checked below, so a boolean under a numeric key such as "limit" falls
  // through to the refusal.
  const Key key = TakeKey();
  if (kind == Kind::Level && key == Key::EnableMarmalade) {
    Target<levelData>().enableMarmalade = value;
  } else if (kind == Kind::Field && key == Key::NoRegenLevel) {
    Target<FieldData>().noRegenLevel = value;
  } else if (kind == Kind::Square && key == Key::EnterSquare) {
    Target<SquareBlocks>().enterSquare = value;
  } else if (kind == Kind::Square && key == Key::IsEnterTeleport) {
    Target<SquareBlocks>().isEnterTeleport = value;
  } else if (kind == Kind::Item && key == Key::EnableMarmaladeTargets) {
    Target<ItemForEditor>().EnableMarmaladeTargets = value;
  } else {
    return false;
  }
  return true;
}

// Callers must have checked InDirection, because the target is taken as a Vector2. The value is
// tested before narrowing: 1e39 is finite as a double but above FLT_MAX, about 3.4e38.
bool DirectLevelReader::SetDirection(double value) {
  const Key key = TakeKey();
  // Beyond the float range the tree reading keeps the default.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
    return false;
  Vector2& direction = Target<Vector2>();
  if (key == Key::X) {
    direction.x = static_cast<float>(value);
  } else if (key == Key::Y) {
    direction.y = static_cast<float>(value);
  } else {
    return false;
  }
  return true;
}

// An integer for the field its key names; enumerations must be in range.
bool DirectLevelReader::SetNumber(std::int64_t value) {
  // Negative whole numbers arrive here from number_integer, so "x": -1 in a direction has to be
  // routed to the float fields before the int32 handling.
  if (InDirection())
    return SetDirection(static_cast<double>(value));
  if (frames_.empty() || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  const auto v = static_cast<std::int32_t>(value);
  // Rejects the enumeration's count itself as well as negatives. The tree route would keep the
  // default for such a value, so refusing here leads to the same record.
  const auto inRange = [v](std::int32_t count) { return v >= 0 && v < count; };
  const Kind kind = frames_.back().kind;
  const Key key = TakeKey();
  // Stays null when the open container has no integer field for the key, for instance "Name" given
  // a number, and the null test at the end turns that into a refusal.
  std::int32_t* field = nullptr;
  if (kind == Kind::Level) {
    levelData& level = Target<levelData>();
    if (key == Key::LimitType) {
      // Enumerations are stored and returned at once, because they need a range test and a cast
      // that the shared int32 store at the end does not do.
      if (!inRange(kLimitCount))
        return false;
      level.limitType = static_cast<LIMIT>(v);
      return true;
    }
    field = key == Key::LevelNum            ? &level.levelNum
            : key == Key::Limit             ? &level.limit
            : key == Key::ColorLimit        ? &level.colorLimit
            : key == Key::Star1             ? &level.star1
            : key == Key::Star2             ? &level.star2
            : key == Key::Star3             ? &level.star3
            : key == Key::CurrentFieldIndex ? &level.currentFieldIndex
                                            : nullptr;
  } else if (kind == Kind::Field) {
    FieldData& data = Target<FieldData>();
    field = key == Key::MaxRows     ? &data.maxRows
            : key == Key::MaxCols   ? &data.maxCols
            : key == Key::BombTimer ? &data.bombTimer
            : key == Key::Layers    ? &data.layers
                                    : nullptr;
  } else if (kind == Kind::Square) {
    SquareBlocks& square = Target<SquareBlocks>();
    // Block and obstacle share one enumeration and one range test; the key then picks which of the
    // two members is written.
    if (key == Key::Block || key == Key::Obstacle) {
      if (!inRange(kSquareTypesCount))
        return false;
      (key == Key::Block ? square.block : square.obstacle) = static_cast<SquareTypes>(v);
      return true;
    }
    field = key == Key::BlockLayer      ? &square.blockLayer
            : key == Key::ObstacleLayer ? &square.obstacleLayer
                                        : nullptr;
  } else if (kind == Kind::Item) {
    ItemForEditor& item = Target<ItemForEditor>();
    if (key == Key::ItemType) {
      if (!inRange(kItemsTypesCount))
        return false;
      item.ItemType = static_cast<ItemsTypes>(v);
      return true;
    }
    field = key == Key::Color ? &item.Color : key == Key::Order ? &item.order : nullptr;
  } else if (kind == Kind::Cell) {
    // Position and both teleport links are all cells, so the frame's target pointer alone tells
    // which one of the square's members is filled.
    Vector2Int& cell = Target<Vector2Int>();
    field = key == Key::X ? &cell.x : key == Key::Y ? &cell.y : nullptr;
  }
  if (field == nullptr)
    return false;
  *field = v;
  return true;
}

// The level's text read without the tree; nullopt when the reader gave up.
std::optional<BoardData> ReadDirectly(std::string_view text) {
  // Built inside the optional before the reader starts, since the reader keeps a reference to the
  // board and its frames point into it.
  std::optional<BoardData> board(std::in_place);
  DirectLevelReader reader(*board);
  // The parse is strict, so text after the closing brace counts as an error and sends the whole
  // text to the tree route.
  if (!json::sax_parse(text.begin(), text.end(), &reader) || !reader.Finished())
    return std::nullopt;
  return board;
}

#ifndef NDEBUG
// Written out member by member. A member that either route starts to read must be added here or in
// SameLevel, or a difference in it goes unnoticed.
bool SameField(const FieldData& a, const FieldData& b) {
  return a.maxRows == b.maxRows && a.maxCols == b.maxCols && a.levelSquares == b.levelSquares &&
         a.noRegenLevel == b.noRegenLevel && a.bombTimer == b.bombTimer && a.layers == b.layers;
}

// The direct reader has no key for ingrCountTarget, so this comparison holds only while both
// routes leave that list at its default.
bool SameLevel(const levelData& a, const levelData& b) {
  return a.Name == b.Name && a.levelNum == b.levelNum &&
         std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(),
                    SameField) &&
         a.limitType == b.limitType && a.ingrCountTarget == b.ingrCountTarget &&
         a.limit == b.limit && a.colorLimit == b.colorLimit && a.star1 == b.star1 &&
         a.star2 == b.star2 && a.star3 == b.star3 && a.enableMarmalade == b.enableMarmalade &&
         a.currentFieldIndex == b.currentFieldIndex;
}
#endif

}  // namespace

std::string_view ItemsTypeName(ItemsTypes type) {
  const auto index = static_cast<std::int32_t>(type);
  // A number outside the enumeration gives an empty view instead of reading past the table.
  if (index < 0 || index >= kItemsTypesCount)
    return {};
  return kItemsTypeNames[static_cast<std::size_t>(index)];
}

std::string_view SquareTypeName(SquareTypes type) {
  const auto index = static_cast<std::int32_t>(type);
  // GetLayerDescription calls this before its own range test, so an index outside the table has to
  // be answered here with an empty view.
  if (index < 0 || index >= kSquareTypesCount) {
    return {};
  }
  return kSquareTypeNames[static_cast<std::size_t>(index)];
}

// Threads get distinct numbers because fetch_add is atomic; relaxed order is enough since no other
// data hangs on the counter. It counts unsigned so that overflow is defined: after 2147483647 the
// results continue from -2147483648, and a number repeats only after 2^32 calls.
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
  // Whole numbers count as numbers too, so 1 is as good as 1.0 for a float field.
  if (value == nullptr || !value->is_number()) {
    return;
  }
  // Narrowing a double beyond the float range is undefined, so such values are refused.
  const auto raw = value->get<double>();
  if (std::isfinite(raw) && std::fabs(raw) <= FLT_MAX) {
    out = static_cast<float>(raw);
  }
}

// Takes JSON true and false alone; 0 and 1 leave the field as it was.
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

// Each member is read independently, so {"x": 3} changes x and keeps y. Given something other than
// an object, it changes nothing.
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

// Fills the given record in place, so a member the text leaves out keeps the value the caller's
// record already had.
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
      // One element that is not an object makes the conversion fail, and the positions already in
      // the item then stay.
      if (auto positions = ListFrom(&value, RecordFrom<Vector2Int>)) {
        out.TargetMarmaladePositions = std::move(*positions);
      }
    } else if (key == "order") {
      ReadFound(value, out.order);
    }
  });
}

void FromJson(const json& j, SquareBlocks& out) {
  // The library's objects hand out their entries sorted by key, not in text order, so no branch
  // may count on another having run. Unknown keys match no branch and are skipped.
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
      // Called without a type check, because the nested FromJson ignores a value that is not an
      // object and the position keeps its default.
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
  // Goes through its own reader rather than ReadList so that a bad square leaves an empty slot and
  // the others keep their places.
  ReadLevelSquares(j, out.levelSquares);
  Read(j, "noRegenLevel", out.noRegenLevel);
  Read(j, "bombTimer", out.bombTimer);
  Read(j, "layers", out.layers);
}

void FromJson(const json& j, levelData& out) {
  Read(j, "Name", out.Name);
  Read(j, "levelNum", out.levelNum);
  // All or nothing: a single entry of "fields" that is not an object leaves the whole list at its
  // default.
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
  // Text without "levelData" is not an error; the board simply comes back with a default level.
  ReadRecord(j, "levelData", out.levelData);
}

namespace {

engine::Result<BoardData> ReadThroughTree(std::string_view text) {
  json parsed;
  try {
    parsed = json::parse(text.begin(), text.end());
  } catch (const json::exception& error) {
    return engine::Error{engine::JsonErrorReason(error)};
  }
  // Checked explicitly because the record readers would quietly ignore an array or a scalar and
  // return a default board as if the text had been good.
  if (!parsed.is_object()) {
    return engine::Error{std::string("top level: expected an object, found ") + parsed.type_name()};
  }
  BoardData board;
  FromJson(parsed, board);
  return board;
}

#ifndef NDEBUG
// Debug builds read every level both ways and abort when the direct reading differs.
void CheckAgainstTree(std::string_view text, const BoardData& direct) {
  const engine::Result<BoardData> tree = ReadThroughTree(text);
  // A tree that fails to parse also counts as a difference, because the direct reader must not
  // accept text the tree route refuses.
  if (!tree || !SameLevel(tree->levelData, direct.levelData)) {
    engine::PlatformLog(engine::LogLevel::Error,
                        "level reading: the direct reading differs from the tree's");
    std::abort();
  }
}
#endif

}  // namespace

engine::Result<BoardData> ReadBoardData(std::string_view text) {
  // A refusal carries no reason, as it may only mean an uncommon but valid level. The tree route
  // starts again from the same text, and its result or error is what the caller sees.
  if (std::optional<BoardData> direct = ReadDirectly(text)) {
#ifndef NDEBUG
    CheckAgainstTree(text, *direct);
#endif
    return std::move(*direct);
  }
  return ReadThroughTree(text);
}

// levelSquares holds its squares by value, so the plain member-wise copy gives the new field a set
// of squares of its own.
FieldData FieldData::DeepCopy() const {
  return *this;
}

void FieldData::ConvertToLayered() {
  // A nonzero count marks a field whose layers are already known, so calling this again after a
  // conversion does not stack the layers twice.
  if (layers != 0) {
    return;
  }
  std::int32_t tallest = 0;
  for (std::optional<SquareBlocks>& slot : levelSquares) {
    if (!slot) {
      continue;
    }
    SquareBlocks& square = *slot;
    // Squares that came with their own "blocks" list keep it. One whose block is NONE stays
    // without layers, whatever its obstacle says.
    if (square.blocks.empty() && square.block != SquareTypes::NONE) {
      // The order is bottom to top: one EmptySquare, then the block, then the obstacle.
      // SugarSquare with blockLayer 2 and WireBlock with obstacleLayer 1 make 1 + 2 + 1 = 4
      // entries. A block of EmptySquare adds nothing beyond the base.
      square.blocks.push_back(PlainLayer(square, SquareTypes::EmptySquare));
      AddLayers(square, square.block, square.blockLayer);
      AddLayers(square, square.obstacle, square.obstacleLayer);
    }
    // Squares that already had layers count as well, so the field's total covers its tallest stack
    // from either source.
    tallest = std::max(tallest, SaturatedCount(square.blocks.size()));
  }
  layers = tallest;
}

void FieldData::AddLayers(SquareBlocks& squareBlocks, SquareTypes type, std::int32_t count) {
  // NONE and EmptySquare come before SugarSquare and are not stackable here; a zero or negative
  // count adds nothing either.
  if (static_cast<std::int32_t>(type) < static_cast<std::int32_t>(SquareTypes::SugarSquare) ||
      count <= 0) {
    return;
  }
  // The limit is for one call: 256 passes and 257 throws. A converted square can therefore reach 1
  // + 256 + 256 = 513 layers. The test comes before the insert, so the refused call adds none.
  if (count > kMaxLayersPerAdd) {
    throw std::length_error("FieldData.AddLayers: " + std::to_string(count) +
                            " layers asked, at most " + std::to_string(kMaxLayersPerAdd));
  }
  squareBlocks.blocks.insert(squareBlocks.blocks.end(), static_cast<std::size_t>(count),
                             PlainLayer(squareBlocks, type));
}

FieldData& levelData::GetField() {
  // Shares the range check with the const overload. Casting the const away is allowed because this
  // overload runs only on a non-const object.
  return const_cast<FieldData&>(std::as_const(*this).GetField());
}

const FieldData& levelData::GetField() const {
  // Reading a level does not compare currentFieldIndex with the list, so it is checked on use.
  // With no fields even index 0 throws, since 0 >= 0.
  if (currentFieldIndex < 0 || static_cast<std::size_t>(currentFieldIndex) >= fields.size()) {
    throw std::out_of_range("levelData.GetField: currentFieldIndex " +
                            std::to_string(currentFieldIndex) + " is outside fields (count " +
                            std::to_string(fields.size()) + ")");
  }
  return fields[static_cast<std::size_t>(currentFieldIndex)];
}

}  // namespace duomatch
