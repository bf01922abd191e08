#include "host/records.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/custom_log.h"
#include "engine/json_error.h"

namespace duomatch {

namespace {

using Json = nlohmann::json;
// Writing keeps field order and prints floats as floats (0.1f as "0.1", not as the
// double 0.10000000149011612).
using OutJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                     std::int64_t, std::uint64_t, float>;

// ---- Field tables: one per record, in field order; they drive reading and writing.

template <typename R, typename T>
struct Field {
  std::string_view key;
  T R::*member;
};

template <typename R, typename T>
constexpr Field<R, T> F(std::string_view key, T R::*member) {
  return {key, member};
}

template <typename R>
struct RecordFields {};

template <typename R>
concept Record = requires {
  RecordFields<R>::kFields;
};

template <>
struct RecordFields<PayoutDistribution> {
  using R = PayoutDistribution;
  static constexpr std::tuple kFields{F("first", &R::first), F("second", &R::second)};
};

template <>
struct RecordFields<UserInfo> {
  using R = UserInfo;
  static constexpr std::tuple kFields{F("_id", &R::_id), F("un", &R::un), F("pp", &R::pp),
                                      F("si", &R::si), F("TCount", &R::TCount)};
};

template <>
struct RecordFields<PlayerInfo> {
  using R = PlayerInfo;
  static constexpr std::tuple kFields{F("si", &R::si),
                                      F("ui", &R::ui),
                                      F("s", &R::s),
                                      F("TCount", &R::TCount),
                                      F("kalvoUserId", &R::kalvoUserId),
                                      F("tc", &R::tc),
                                      F("score", &R::score)};
};

template <>
struct RecordFields<Data> {
  using R = Data;
  static constexpr std::tuple kFields{F("_id", &R::_id),
                                      F("ap", &R::ap),
                                      F("ms", &R::ms),
                                      F("pi", &R::pi),
                                      F("tos", &R::tos),
                                      F("tst", &R::tst),
                                      F("stt", &R::stt),
                                      F("bv", &R::bv),
                                      F("pv", &R::pv),
                                      F("tmvc", &R::tmvc),
                                      F("rjt", &R::rjt),
                                      F("Timer", &R::Timer),
                                      F("boardInfo", &R::boardInfo),
                                      F("bfs", &R::bfs),
                                      F("nlsc", &R::nlsc),
                                      F("spsc", &R::spsc),
                                      F("scc", &R::scc),
                                      F("gtiSentTime", &R::gtiSentTime),
                                      F("payoutDistribution", &R::payoutDistribution)};
};

template <>
struct RecordFields<GTI> {
  using R = GTI;
  static constexpr std::tuple kFields{F("flag", &R::flag), F("data", &R::data)};
};

template <>
struct RecordFields<PlayerData> {
  using R = PlayerData;
  static constexpr std::tuple kFields{F("id", &R::id), F("si", &R::si), F("TCount", &R::TCount),
                                      F("score", &R::score), F("tc", &R::tc)};
};

template <>
struct RecordFields<UTS::Data> {
  using R = UTS::Data;
  static constexpr std::tuple kFields{
      F("pt", &R::pt),   F("nt", &R::nt),         F("tbid", &R::tbid),
      F("uid", &R::uid), F("si", &R::si),         F("ngt", &R::ngt),
      F("tc", &R::tc),   F("tbdata", &R::tbdata), F("turnStartTime", &R::turnStartTime),
      F("bfs", &R::bfs)};
};

template <>
struct RecordFields<UTS> {
  static constexpr std::tuple kFields{F("data", &UTS::data)};
};

template <>
struct RecordFields<MoveUserResp::Data> {
  using R = MoveUserResp::Data;
  static constexpr std::tuple kFields{
      F("si", &R::si),         F("dragSq", &R::dragSq), F("swappedSq", &R::swappedSq),
      F("tbdata", &R::tbdata), F("bfs", &R::bfs),       F("bsArray", &R::bsArray)};
};

template <>
struct RecordFields<MoveUserResp> {
  static constexpr std::tuple kFields{F("data", &MoveUserResp::data)};
};

template <>
struct RecordFields<TurnTimeout::Data> {
  using R = TurnTimeout::Data;
  static constexpr std::tuple kFields{F("si", &R::si), F("TCount", &R::TCount)};
};

template <>
struct RecordFields<TurnTimeout> {
  static constexpr std::tuple kFields{F("data", &TurnTimeout::data)};
};

template <>
struct RecordFields<LeaveTable::Data> {
  using R = LeaveTable::Data;
  static constexpr std::tuple kFields{F("si", &R::si), F("uid", &R::uid), F("auto", &R::auto_),
                                      F("isLeft", &R::isLeft), F("tbStatus", &R::tbStatus)};
};

template <>
struct RecordFields<LeaveTable> {
  static constexpr std::tuple kFields{F("data", &LeaveTable::data)};
};

// ---- Reading one value. Each overload leaves `out` unchanged when `value` has the
// wrong type or range, so the field keeps its default.

template <typename Int>
requires std::is_integral_v<Int> &&
    (!std::is_same_v<Int, bool>)void ReadValue(const Json& value, Int& out) {
  // Not get_ptr: its integer pointer also answers for unsigned values, reinterpreted.
  if (value.type() == Json::value_t::number_integer) {
    const auto number = value.get<Json::number_integer_t>();
    if (std::in_range<Int>(number))
      out = static_cast<Int>(number);
  } else if (value.type() == Json::value_t::number_unsigned) {
    const auto number = value.get<Json::number_unsigned_t>();
    if (std::in_range<Int>(number))
      out = static_cast<Int>(number);
  }
}

// Also for the payout keys "1" and "2".
void ReadValue(const Json& value, float& out) {
  switch (value.type()) {
    case Json::value_t::number_float: {
      // The parser refuses literals beyond double (1e400), so only the float range and
      // NaN (never produced by parsing) are left to test.
      const auto number = value.get<Json::number_float_t>();
      if (std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max()) {
        out = static_cast<float>(number);
      }
      break;
    }
    case Json::value_t::number_integer:
      out = static_cast<float>(value.get<Json::number_integer_t>());
      break;
    case Json::value_t::number_unsigned:
      out = static_cast<float>(value.get<Json::number_unsigned_t>());
      break;
    default:
      break;
  }
}

void ReadValue(const Json& value, bool& out) {
  if (const auto* flag = value.get_ptr<const Json::boolean_t*>())
    out = *flag;
}

void ReadValue(const Json& value, std::string& out) {
  if (const auto* text = value.get_ptr<const Json::string_t*>())
    out = *text;
}

template <Record R>
void ReadValue(const Json& value, R& out);

template <typename T>
void ReadValue(const Json& value, std::vector<T>& out) {
  out.clear();
  const auto* array = value.get_ptr<const Json::array_t*>();
  if (array == nullptr)
    return;
  out.reserve(array->size());
  for (const Json& element : *array) {
    T item{};
    ReadValue(element, item);
    out.push_back(std::move(item));
  }
}

template <typename R, typename T>
void ReadField(const Json::object_t& object, const Field<R, T>& field, R& out) {
  // object_t compares with std::less<>, so a string_view key needs no copy.
  const auto it = object.find(field.key);
  if (it != object.end())
    ReadValue(it->second, out.*(field.member));
}

template <Record R>
void ReadValue(const Json& value, R& out) {
  const auto* object = value.get_ptr<const Json::object_t*>();
  if (object == nullptr)
    return;
  std::apply([&](const auto&... field) { (ReadField(*object, field, out), ...); },
             RecordFields<R>::kFields);
}

// ---- Writing.

template <Record R>
OutJson ToOutJson(const R& record);

template <typename T>
OutJson ToOutJson(const T& value) requires(!Record<T>) {
  return OutJson(value);
}

template <typename T>
OutJson ToOutJson(const std::vector<T>& values) {
  OutJson array = OutJson::array();
  for (const T& value : values)
    array.push_back(ToOutJson(value));
  return array;
}

template <Record R>
OutJson ToOutJson(const R& record) {
  OutJson object = OutJson::object();
  std::apply(
      [&](const auto&... field) {
        ((object[std::string(field.key)] = ToOutJson(record.*(field.member))), ...);
      },
      RecordFields<R>::kFields);
  return object;
}

template <Record R>
std::string Dump(const R& record) {
  return ToOutJson(record).dump(-1, ' ', false, OutJson::error_handler_t::replace);
}

// ---- Parsing.

// Thrown by the parser callback to stop parsing a text nested too deeply.
struct TooDeep {};

// "found array", "found none": what stood where an object was expected.
std::string FoundInsteadOfObject(const Json* value) {
  return std::string("expected an object, found ") +
         (value == nullptr ? "none" : value->type_name());
}

// The parse tree of an event text whose top level is an object, or why there is none.
//
// nlohmann's parser and the tree's destructor are iterative (3.10 and later), so deep
// nesting is no stack risk in the library. The depth limit still keeps pathological
// trees from being built (nested arrays cost tens of bytes per level) and from ever
// reaching anything recursive (dump, copy, comparison). The callback cannot end the
// parse by its return value, so it throws: the parser is exception-safe (it throws its
// own errors from the same places) and the partial tree is freed.
//
// A NUL byte is refused up front: nlohmann's lexer takes it for the end of the input and
// would accept "{}\0garbage" (inside a string it is a control character, refused anyway).
engine::Result<Json> ParseObject(std::string_view text) {
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    const auto offset = static_cast<const char*>(nul) - text.data();
    return engine::Error{"a NUL byte at offset " + std::to_string(offset)};
  }
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    // `depth` counts the containers around the one that starts; the top level is 0.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonNestingDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    Json tree = Json::parse(text.begin(), text.end(), limitDepth);
    if (!tree.is_object())
      return engine::Error{"top level: " + FoundInsteadOfObject(&tree)};
    return tree;
  } catch (const TooDeep&) {
    return engine::Error{"nested deeper than " + std::to_string(kMaxJsonNestingDepth) +
                         " objects and arrays"};
  } catch (const Json::exception& error) {
    return engine::Error{engine::JsonErrorReason(error)};
  }
}

// Bad input never throws past the readers; only running out of memory can, and a text
// that cannot be held in memory cannot be read as the record either.
engine::Error Unreadable(const std::exception& error) {
  return engine::Error{std::string("cannot be read: ") + error.what()};
}

template <Record R>
engine::Result<R> ReadRecord(std::string_view text) {
  try {
    engine::Result<Json> tree = ParseObject(text);
    if (!tree)
      return tree.error();
    R record{};
    ReadValue(*tree, record);
    return record;
  } catch (const std::exception& error) {
    return Unreadable(error);
  }
}

// The record's `data`, only when the text has one as an object.
template <Record R>
engine::Result<decltype(R::data)> ReadRecordData(std::string_view text) {
  try {
    engine::Result<Json> tree = ParseObject(text);
    if (!tree)
      return tree.error();
    const auto data = tree->find("data");
    if (data == tree->end() || !data->is_object())
      return engine::Error{"key \"data\": " +
                           FoundInsteadOfObject(data == tree->end() ? nullptr : &*data)};
    R record{};
    ReadValue(*tree, record);
    return std::move(record.data);
  } catch (const std::exception& error) {
    return Unreadable(error);
  }
}

}  // namespace

engine::Result<GTI> ReadGTI(std::string_view json) {
  try {
    engine::Result<Json> tree = ParseObject(json);
    if (!tree)
      return tree.error();
    GTI gti{};
    ReadValue(*tree, gti);

    // The payout rule, on the same tree (the rule reads the text a second time; the
    // result is the same).
    const auto data = tree->find("data");
    if (data != tree->end() && data->is_object()) {
      const auto payout = data->find("payoutDistribution");
      if (payout != data->end()) {
        PayoutDistribution fresh{};
        if (payout->is_object()) {
          if (const auto first = payout->find("1"); first != payout->end()) {
            ReadValue(*first, fresh.first);
          }
          if (const auto second = payout->find("2"); second != payout->end()) {
            ReadValue(*second, fresh.second);
          }
        }
        gti.data.payoutDistribution = fresh;
        CustomLog::Log("Payout Dist " + ToJson(fresh), LogType::debug);
      }
    }
    return gti;
  } catch (const std::exception& error) {
    return Unreadable(error);
  }
}

engine::Result<UTS> ReadUTS(std::string_view json) {
  return ReadRecord<UTS>(json);
}
engine::Result<MoveUserResp> ReadMoveUserResp(std::string_view json) {
  return ReadRecord<MoveUserResp>(json);
}
engine::Result<TurnTimeout> ReadTurnTimeout(std::string_view json) {
  return ReadRecord<TurnTimeout>(json);
}
engine::Result<LeaveTable> ReadLeaveTable(std::string_view json) {
  return ReadRecord<LeaveTable>(json);
}

engine::Result<UTS::Data> ReadUTSData(std::string_view json) {
  return ReadRecordData<UTS>(json);
}
engine::Result<MoveUserResp::Data> ReadMoveUserRespData(std::string_view json) {
  return ReadRecordData<MoveUserResp>(json);
}
engine::Result<LeaveTable::Data> ReadLeaveTableData(std::string_view json) {
  return ReadRecordData<LeaveTable>(json);
}

std::string ToJson(const PayoutDistribution& record) {
  return Dump(record);
}
std::string ToJson(const UserInfo& record) {
  return Dump(record);
}
std::string ToJson(const PlayerInfo& record) {
  return Dump(record);
}
std::string ToJson(const Data& record) {
  return Dump(record);
}
std::string ToJson(const GTI& record) {
  return Dump(record);
}
std::string ToJson(const PlayerData& record) {
  return Dump(record);
}
std::string ToJson(const UTS& record) {
  return Dump(record);
}
std::string ToJson(const MoveUserResp& record) {
  return Dump(record);
}
std::string ToJson(const TurnTimeout& record) {
  return Dump(record);
}
std::string ToJson(const LeaveTable& record) {
  return Dump(record);
}

}  // namespace duomatch
