#pragma once
// The records of the gameplay events: plain data, read from the event's
// JSON text by field name. Fields carry the JSON keys' exact names, with one exception:
// the key "auto" of LeaveTable::Data is the C++ keyword, so its field is `auto_`. Every
// member has an initialiser, so designated initialisers that name only some fields
// compile without -Wmissing-field-initializers.
//
// Reading rules (every Read* function):
// - The text must be one JSON object (RFC 8259, UTF-8, nothing after it, no NUL byte),
//   nested at most kMaxJsonNestingDepth levels; otherwise there is no record, and the
//   error says why (the line and column of a syntax error, the offset of the NUL byte,
//   what the top level is instead). A number beyond the range of double anywhere in the
//   text (1e400, a 400-digit integer) also makes it unreadable: the parser refuses it.
// - Keys are case-sensitive; unknown keys are ignored; an absent key keeps the field's
//   default; an absent or non-object nested record keeps its defaults. For a repeated
//   key the last one counts.
// - A value of the wrong JSON type keeps the field's default: an integer field takes
//   only a JSON integer within its range (not 1.0, not 1e3); a float field takes any
//   finite JSON number that fits in a float; a bool field only true/false; a text field
//   only a string. An array field that is not an array stays empty; an array element of
//   the wrong type becomes a default element.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace duomatch {

// Texts nested deeper than this (objects and arrays) are not read. Events nest five
// levels at most (GTI > data > pi > element > ui).
inline constexpr int kMaxJsonNestingDepth = 64;

// Prize split; on the wire keys "1" and "2", see ReadGTI.
struct PayoutDistribution {
  float first = 0;
  float second = 0;
  bool operator==(const PayoutDistribution&) const = default;
};

struct UserInfo {
  std::string _id{};
  std::string un{};
  std::string pp{};
  std::int32_t si = 0;
  std::int32_t TCount = 0;
  bool operator==(const UserInfo&) const = default;
};

// One element of Data::pi.
struct PlayerInfo {
  std::int32_t si = 0;
  UserInfo ui{};
  std::int32_t s = 0;
  std::int32_t TCount = 0;
  std::int32_t kalvoUserId = 0;
  std::int32_t tc = 0;
  std::int32_t score = 0;
  bool operator==(const PlayerInfo&) const = default;
};

// The table of a table info event.
struct Data {
  std::string _id{};
  std::int32_t ap = 0;
  std::int32_t ms = 0;
  std::vector<PlayerInfo> pi{};
  std::int32_t tos = 0;
  std::string tst{};
  std::int32_t stt = 15;
  float bv = 0;
  float pv = 0;
  std::int32_t tmvc = 0;
  bool rjt = false;
  std::int32_t Timer = 0;
  std::string boardInfo{};
  std::string bfs{};
  std::int32_t nlsc = 1;
  std::int32_t spsc = 1;
  std::int32_t scc = 0;
  std::int64_t gtiSentTime = -1;
  PayoutDistribution payoutDistribution{};
  bool operator==(const Data&) const = default;
};

// Table info, code 1006.
struct GTI {
  bool flag = false;
  Data data{};
  bool operator==(const GTI&) const = default;
};

// One element of `tbdata` in turn-started and move-result events.
struct PlayerData {
  std::string id{};
  std::int32_t si = 0;
  std::int32_t TCount = 0;
  std::int32_t score = 0;
  std::int32_t tc = 0;
  bool operator==(const PlayerData&) const = default;
};

// User turn started, code 1012.
struct UTS {
  struct Data {
    std::int32_t pt = -1;
    std::int32_t nt = 0;
    std::string tbid{};
    std::string uid{};
    std::int32_t si = 0;
    float ngt = 0;
    std::int32_t tc = 0;
    std::vector<PlayerData> tbdata{};
    std::int64_t turnStartTime = -1;
    std::string bfs{};
    bool operator==(const Data&) const = default;
  };
  Data data{};
  bool operator==(const UTS&) const = default;
};

// Move result, code 5024.
struct MoveUserResp {
  struct Data {
    std::int32_t si = 0;
    std::int32_t dragSq = -1;
    std::int32_t swappedSq = -1;
    std::vector<PlayerData> tbdata{};
    std::string bfs{};
    std::vector<std::string> bsArray{};
    bool operator==(const Data&) const = default;
  };
  Data data{};
  bool operator==(const MoveUserResp&) const = default;
};

// Turn time-out, code 1014.
struct TurnTimeout {
  struct Data {
    std::int32_t si = 0;
    std::int32_t TCount = 0;
    bool operator==(const Data&) const = default;
  };
  Data data{};
  bool operator==(const TurnTimeout&) const = default;
};

// Leave table, code 1009.
struct LeaveTable {
  struct Data {
    std::int32_t si = 0;
    std::string uid{};
    std::int32_t auto_ = -1;  // JSON key "auto"
    bool isLeft = false;
    std::string tbStatus{};
    bool operator==(const Data&) const = default;
  };
  Data data{};
  bool operator==(const LeaveTable&) const = default;
};

// Reads a table info event. After the mapping, when the top level's `data` is an object
// that has the key `payoutDistribution` (whatever its value), data.payoutDistribution
// is replaced by a fresh record whose `first` and `second` come from the keys "1" and
// "2" of that value when it is an object and they hold numbers (float field rules;
// anything else leaves 0); then the debug line "Payout Dist " + ToJson(record) is
// written through CustomLog. The text is parsed once; the rule reads the same tree.
engine::Result<GTI> ReadGTI(std::string_view json);
engine::Result<UTS> ReadUTS(std::string_view json);
engine::Result<MoveUserResp> ReadMoveUserResp(std::string_view json);
engine::Result<TurnTimeout> ReadTurnTimeout(std::string_view json);
engine::Result<LeaveTable> ReadLeaveTable(std::string_view json);

// The `data` of a turn start, move result or leave event, or an error when the text is
// not a record or its `data` is absent or not an object (null included): such an event
// carries nothing to act on, and its defaults must not pass for a seat or a move.
engine::Result<UTS::Data> ReadUTSData(std::string_view json);
engine::Result<MoveUserResp::Data> ReadMoveUserRespData(std::string_view json);
engine::Result<LeaveTable::Data> ReadLeaveTableData(std::string_view json);

// Compact JSON, keys in field order, floats in their shortest form ("12.5", "0.0"),
// non-finite floats as null, non-UTF-8 bytes in texts as U+FFFD. For logs and reports.
std::string ToJson(const PayoutDistribution& record);
std::string ToJson(const UserInfo& record);
std::string ToJson(const PlayerInfo& record);
std::string ToJson(const Data& record);
std::string ToJson(const GTI& record);
std::string ToJson(const PlayerData& record);
std::string ToJson(const UTS& record);
std::string ToJson(const MoveUserResp& record);
std::string ToJson(const TurnTimeout& record);
std::string ToJson(const LeaveTable& record);

}  // namespace duomatch
