/*
 * Feeds JSON texts to the record readers and checks the structs that come out, the reasons given
 * for refused texts, and the JSON that ToJson writes. The tests of accepted input go through
 * MustRead, which records a failure and hands back a default record, so a table loop carries on
 * after a bad entry. InData wraps one value under one key of "data", and Repeat builds the long
 * and deeply nested texts. Many tests are tables crossed with a list of reader lambdas, so a new
 * field or value is one more row. Reading a payout distribution also logs, so the tests that do so
 * hold a log capture.
 */
#include "host/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/custom_log.h"
#include "host/record_printers.h"
#include "host/response_codes.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

// Adds no separator and trims nothing: zero times gives an empty string, and a piece that ends in
// a comma leaves a trailing one, which array callers close with a last element, as in Repeat("0,",
// 2) + "0]" giving 0,0,0].
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += piece;
  return out;
}

// {"data":{"<key>":<value>}}
std::string InData(std::string_view key, std::string_view value) {
  // The value goes in raw, so a JSON string has to bring its own quotes: key uid with value "u",
  // quotes included, gives {"data":{"uid":"u"}}. Whole arrays and objects can be passed the same
  // way, and an invalid value makes the entire text invalid, which the refusal tests rely on.
  return std::string(R"({"data":{")") + std::string(key) + "\":" + std::string(value) + "}}";
}

// R is deduced from the reader's result, so one helper serves whole records and their data parts
// alike.
template <typename R>
R MustRead(const engine::Result<R>& record, std::string_view text) {
  if (!record) {
    // ADD_FAILURE is used because the fatal ASSERT and FAIL macros return without a value and so
    // need a void function. The test is marked failed, but the caller still gets a usable default
    // record to compare.
    ADD_FAILURE() << text << ": " << record.error().reason;
    return R{};
  }
  return *record;
}

// The text is passed twice, once to be read and once so that a failure message can quote it. The
// four helpers below do the same for their readers.
GTI MustReadGTI(std::string_view text) {
  return MustRead(ReadGTI(text), text);
}
UTS MustReadUTS(std::string_view text) {
  return MustRead(ReadUTS(text), text);
}
MoveUserResp MustReadMove(std::string_view text) {
  return MustRead(ReadMoveUserResp(text), text);
}
TurnTimeout MustReadTimeout(std::string_view text) {
  return MustRead(ReadTurnTimeout(text), text);
}
LeaveTable MustReadLeave(std::string_view text) {
  return MustRead(ReadLeaveTable(text), text);
}

// Pins each constant to a literal number, so renumbering one in the header fails here instead of
// silently changing which event a code selects.
TEST(ResponseCodesTest, Table) {
  const std::pair<std::int32_t, std::int32_t> codes[] = {
      {ResponseCodes::Disconnection, 11},
      {ResponseCodes::FinishLoader, 71},
      {ResponseCodes::ProfileResp, 1004},
      {ResponseCodes::GetTableInfoResp, 1006},
      {ResponseCodes::JoinTableResp, 1007},
      {ResponseCodes::LeaveTableResp, 1009},
      {ResponseCodes::UserTurnStartedResp, 1012},
      {ResponseCodes::RoundTimerStartResp, 1013},
      {ResponseCodes::TurnTimeoutResp, 1014},
      {ResponseCodes::CollectBootValueResp, 1015},
      {ResponseCodes::WinnerDeclaredResp, 1020},
      {ResponseCodes::CreatePrivateTableForCode, 2615},
      {ResponseCodes::LastMove, 2733},
      {ResponseCodes::FindTableAndJoinForFriends, 2737},
      {ResponseCodes::MVL, 2777},
      {ResponseCodes::TimeBank, 2778},
      {ResponseCodes::RollDiceIntResp, 5022},
      {ResponseCodes::AnimateDiceResp, 5023},
      {ResponseCodes::MoveUserKukriResp, 5024},
  };
  for (const auto& [constant, code] : codes)
    EXPECT_EQ(constant, code);
}

TEST(RecordsTest, AbsentKeysKeepTheDefaults) {
  // The three texts drop keys at three depths: no data at all, data without keys, and a player
  // without keys. The defaults have to be the same whichever level is missing.
  for (const char* text : {"{}", R"({"data":{}})", R"({"data":{"pi":[{}]}})"}) {
    const GTI gti = MustReadGTI(text);
    EXPECT_FALSE(gti.flag);
    EXPECT_EQ(gti.data.stt, 15) << text;
    EXPECT_EQ(gti.data.gtiSentTime, -1);
    EXPECT_EQ(gti.data.nlsc, 1);
    EXPECT_EQ(gti.data.spsc, 1);
    EXPECT_EQ(gti.data.scc, 0);
    EXPECT_EQ(gti.data.Timer, 0);
    EXPECT_EQ(gti.data.payoutDistribution, PayoutDistribution{});
    // Has work to do just for the third text, where "pi" holds one empty object; that element must
    // equal a freshly built PlayerInfo.
    for (const PlayerInfo& player : gti.data.pi)
      EXPECT_EQ(player, PlayerInfo{});

    const UTS uts = MustReadUTS(text);
    EXPECT_EQ(uts.data.pt, -1);
    EXPECT_EQ(uts.data.turnStartTime, -1);
    EXPECT_EQ(uts.data.nt, 0);
    // Comparing the whole record works for all three texts because "pi" is not a key of this
    // record and is ignored. The single fields are checked first to pin the -1 defaults, which a
    // comparison with UTS{} alone would not notice changing.
    EXPECT_EQ(uts, UTS{});

    const MoveUserResp move = MustReadMove(text);
    EXPECT_EQ(move.data.dragSq, -1);
    EXPECT_EQ(move.data.swappedSq, -1);
    EXPECT_EQ(move, MoveUserResp{});

    EXPECT_EQ(MustReadTimeout(text), TurnTimeout{});
    const LeaveTable leave = MustReadLeave(text);
    // The field has a trailing underscore because auto is a C++ keyword; the JSON key is plain
    // "auto".
    EXPECT_EQ(leave.data.auto_, -1);
    EXPECT_EQ(leave, LeaveTable{});
  }
  // Kept outside the loop, because the text with one player gives a "pi" of size 1 and so is not
  // equal to GTI{}.
  EXPECT_EQ(MustReadGTI("{}"), GTI{});
}

TEST(RecordsTest, EveryKeyOfEveryRecordIsRead) {
  // "boardInfo" is JSON inside a JSON string: the reader removes the escapes but must leave the
  // content as text, not parse it into a nested value. "gtiSentTime" is too large for 32 bits, so
  // it also shows that the full 64-bit value is kept.
  const GTI gti = MustReadGTI(R"({"flag":true,"data":{
      "_id":"tbl-9","ap":3,"ms":2,"tos":1,"tst":"RoundStarted","stt":20,"bv":10.5,"pv":19,
      "tmvc":12,"rjt":true,"Timer":7,"boardInfo":"{\"levelData\":{}}","bfs":"0123",
      "nlsc":2,"spsc":5,"scc":3,"gtiSentTime":1767225600123,
      "pi":[{"si":1,"ui":{"_id":"u1","un":"Asha","pp":"https://p/1.png","si":1,"TCount":2},
             "s":4,"TCount":1,"kalvoUserId":77,"tc":6,"score":120}]}})");
  // Designated initializers must follow the declaration order of the struct, so this list is
  // ordered differently from the JSON text above. 10.5 is exact in binary, so comparing the float
  // for equality is sound.
  const GTI expectedGti{
      .flag = true,
      .data = {
          ._id = "tbl-9",
          .ap = 3,
          .ms = 2,
          .pi = {{.si = 1,
                  .ui = {._id = "u1", .un = "Asha", .pp = "https://p/1.png", .si = 1, .TCount = 2},
                  .s = 4,
                  .TCount = 1,
                  .kalvoUserId = 77,
                  .tc = 6,
                  .score = 120}},
          .tos = 1,
          .tst = "RoundStarted",
          .stt = 20,
          .bv = 10.5f,
          .pv = 19,
          .tmvc = 12,
          .rjt = true,
          .Timer = 7,
          .boardInfo = R"({"levelData":{}})",
          .bfs = "0123",
          .nlsc = 2,
          .spsc = 5,
          .scc = 3,
          .gtiSentTime = 1767225600123}};
  EXPECT_EQ(gti, expectedGti);

  // "pt" is 0 on purpose: its default is -1, so a zero here proves the key was read. The second
  // "tbdata" element has just two keys and must get defaults for the rest, not values carried over
  // from the first.
  const UTS uts = MustReadUTS(R"({"data":{"pt":0,"nt":1,"tbid":"tbl-9","uid":"u1","si":0,
      "ngt":4.5,"tc":3,"turnStartTime":1767225601000,"bfs":"3210",
      "tbdata":[{"id":"u0","si":0,"TCount":1,"score":30,"tc":3},{"id":"u1","si":1}]}})");
  const UTS expectedUts{
      .data = {.pt = 0,
               .nt = 1,
               .tbid = "tbl-9",
               .uid = "u1",
               .si = 0,
               .ngt = 4.5f,
               .tc = 3,
               .tbdata = {{.id = "u0", .si = 0, .TCount = 1, .score = 30, .tc = 3},
                          {.id = "u1", .si = 1}},
               .turnStartTime = 1767225601000,
               .bfs = "3210"}};
  EXPECT_EQ(uts, expectedUts);

  // "dragSq" and "swappedSq" get neighbouring but different values, so reading one into the other
  // would show.
  const MoveUserResp move = MustReadMove(R"({"data":{"si":1,"dragSq":10,"swappedSq":11,
      "tbdata":[{"id":"u1","si":1,"score":9,"tc":2}],"bfs":"0000","bsArray":["01","23"]}})");
  const MoveUserResp expectedMove{.data = {.si = 1,
                                           .dragSq = 10,
                                           .swappedSq = 11,
                                           .tbdata = {{.id = "u1", .si = 1, .score = 9, .tc = 2}},
                                           .bfs = "0000",
                                           .bsArray = {"01", "23"}}};
  EXPECT_EQ(move, expectedMove);

  // The extra parentheses around the expected record are needed: the preprocessor does not treat
  // braces as grouping, so the comma between .si and .TCount would otherwise split the macro
  // argument in two.
  EXPECT_EQ(MustReadTimeout(R"({"data":{"si":1,"TCount":2}})"),
            (TurnTimeout{.data = {.si = 1, .TCount = 2}}));
  // "auto" is 0 here because its default is -1; a reader that missed the key would leave -1 and
  // fail.
  EXPECT_EQ(
      MustReadLeave(R"({"data":{"si":1,"uid":"u1","auto":0,"isLeft":true,"tbStatus":"Left"}})"),
      (LeaveTable{.data = {.si = 1, .uid = "u1", .auto_ = 0, .isLeft = true, .tbStatus = "Left"}}));
}

// One integer field of some record, reached through a JSON text built around the value.
struct IntField {
  const char* name;
  // The inclusive range of the field's C++ type, not of sensible game values: a field takes any
  // integer its type can hold.
  std::int64_t min;
  std::int64_t max;
  std::int64_t fallback;  // the default
  // Builds the text around the value, reads the record and returns the field widened to 64 bits,
  // so that 32-bit and 64-bit fields share one table.
  std::function<std::int64_t(const std::string&)> read;
};

// Held as 64-bit numbers so that the range check compares in 64 bits and the limits of 32-bit
// fields do not narrow the value under test.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

// Crosses each field with each value text. The rule is all or nothing: a value is stored exactly
// or the default stays, with no clamping, rounding or wrapping.
TEST(RecordsTest, IntegerFieldsTakeOnlyJsonIntegersInRange) {
  const IntField fields[] = {
      {"Data.stt", kI32Min, kI32Max, 15,
       [](const std::string& v) { return MustReadGTI(InData("stt", v)).data.stt; }},
      {"Data.gtiSentTime", kI64Min, kI64Max, -1,
       [](const std::string& v) { return MustReadGTI(InData("gtiSentTime", v)).data.gtiSentTime; }},
      {"PlayerInfo.score", kI32Min, kI32Max, 0,
       [](const std::string& v) {
         // The value sits inside an array element, so a refused value must still leave the element
         // in place with its default. If the element were dropped, at(0) would throw and fail the
         // test instead of reading out of bounds.
         return MustReadGTI(InData("pi", "[{\"score\":" + v + "}]")).data.pi.at(0).score;
       }},
      {"UserInfo.si", kI32Min, kI32Max, 0,
       [](const std::string& v) {
         return MustReadGTI(InData("pi", "[{\"ui\":{\"si\":" + v + "}}]")).data.pi.at(0).ui.si;
       }},
      {"UTS.pt", kI32Min, kI32Max, -1,
       [](const std::string& v) { return MustReadUTS(InData("pt", v)).data.pt; }},
      {"UTS.turnStartTime", kI64Min, kI64Max, -1,
       [](const std::string& v) {
         return MustReadUTS(InData("turnStartTime", v)).data.turnStartTime;
       }},
      {"PlayerData.TCount", kI32Min, kI32Max, 0,
       [](const std::string& v) {
         return MustReadUTS(InData("tbdata", "[{\"TCount\":" + v + "}]")).data.tbdata.at(0).TCount;
       }},
      {"MoveUserResp.dragSq", kI32Min, kI32Max, -1,
       [](const std::string& v) { return MustReadMove(InData("dragSq", v)).data.dragSq; }},
      {"MoveUserResp.swappedSq", kI32Min, kI32Max, -1,
       [](const std::string& v) { return MustReadMove(InData("swappedSq", v)).data.swappedSq; }},
      {"TurnTimeout.TCount", kI32Min, kI32Max, 0,
       [](const std::string& v) { return MustReadTimeout(InData("TCount", v)).data.TCount; }},
      {"LeaveTable.auto", kI32Min, kI32Max, -1,
       [](const std::string& v) { return MustReadLeave(InData("auto", v)).data.auto_; }},
  };
  // The value's integer, or nothing when it is not a JSON integer within int64.
  const std::pair<const char*, std::optional<std::int64_t>> values[] = {
      {"20", 20},
      {"0", 0},
      {"-0", 0},
      {"-7", -7},
      {"2147483647", kI32Max},
      {"-2147483648", kI32Min},
      {"2147483648", std::int64_t{2147483648}},
      {"-2147483649", std::int64_t{-2147483649}},
      {"4294967296", std::int64_t{4294967296}},
      {"9223372036854775807", kI64Max},
      {"-9223372036854775808", kI64Min},
      {"9223372036854775808", std::nullopt},   // uint64 beyond int64
      {"18446744073709551616", std::nullopt},  // beyond uint64: a float to the parser
      {"-9223372036854775809", std::nullopt},
      {"20.0", std::nullopt},
      {"20.5", std::nullopt},
      {"2e1", std::nullopt},
      {"\"20\"", std::nullopt},
      {"true", std::nullopt},
      {"false", std::nullopt},
      {"null", std::nullopt},
      {"[20]", std::nullopt},
      {"{\"v\":20}", std::nullopt},
  };
  for (const IntField& field : fields) {
    for (const auto& [text, value] : values) {
      // The expected value depends on the field: 2147483648 is one too many for "stt", which stays
      // 15, but "gtiSentTime" takes it whole. 4294967296 would become 0 if cut to 32 bits, so the
      // default of 15 also tells a refusal from a wrapped value.
      const bool fits = value && *value >= field.min && *value <= field.max;
      EXPECT_EQ(field.read(text), fits ? *value : field.fallback) << field.name << " = " << text;
    }
  }
}

// Unlike the integer fields, these accept any JSON number form, with or without a fraction or
// exponent, as long as the result is finite and within float range.
TEST(RecordsTest, FloatFieldsTakeFiniteNumbersThatFitAFloat) {
  const std::pair<const char*, std::function<float(const std::string&)>> fields[] = {
      {"Data.bv", [](const std::string& v) { return MustReadGTI(InData("bv", v)).data.bv; }},
      {"Data.pv", [](const std::string& v) { return MustReadGTI(InData("pv", v)).data.pv; }},
      {"UTS.ngt", [](const std::string& v) { return MustReadUTS(InData("ngt", v)).data.ngt; }},
  };
  // The largest float. The texts with 3.4028234663852886e38 write it out as a double and must
  // still be accepted, which places the edge of the range exactly; 3.5e38 lies past it and leaves
  // the default.
  const float kMax = std::numeric_limits<float>::max();
  // A refused value and a true zero look alike here, since the default of these fields is 0. The
  // integer 18446744073709551615 is the largest unsigned 64-bit value and must be converted
  // without passing through a signed type; the 30-digit one no longer fits an integer and arrives
  // as a double.
  const std::pair<std::string, float> values[] = {
      {"12.5", 12.5f},
      {"3", 3.0f},
      {"-7", -7.0f},
      {"0.1", 0.1f},
      {"-0.0", 0.0f},
      {"1e-50", 0.0f},  // finite, fits (underflows to zero)
      {"3.4028234663852886e38", kMax},
      {"-3.4028234663852886e38", -kMax},
      {"3.5e38", 0.0f},  // beyond float
      {"-1e300", 0.0f},
      {"18446744073709551615", 18446744073709551615.0f},
      {"123456789012345678901234567890", static_cast<float>(123456789012345678901234567890.0)},
      {"\"12.5\"", 0.0f},
      {"true", 0.0f},
      {"null", 0.0f},
      {"[1]", 0.0f},
      {"{}", 0.0f},
  };
  for (const auto& [name, read] : fields) {
    for (const auto& [text, expected] : values) {
      // Exact equality is intended: 0.1 must come back as the float nearest to it, 0.1f, and -0.0
      // compares equal to 0.0f.
      EXPECT_EQ(read(text), expected) << name << " = " << text;
    }
  }
}

TEST(RecordsTest, BoolAndTextFieldsTakeOnlyTheirJsonType) {
  // No value is converted to a bool: the number 1 and the string "true" leave the field false, as
  // a missing key does.
  const std::pair<const char*, std::function<bool(const std::string&)>> bools[] = {
      {"GTI.flag", [](const std::string& v) { return MustReadGTI("{\"flag\":" + v + "}").flag; }},
      {"Data.rjt", [](const std::string& v) { return MustReadGTI(InData("rjt", v)).data.rjt; }},
      {"LeaveTable.isLeft",
       [](const std::string& v) { return MustReadLeave(InData("isLeft", v)).data.isLeft; }},
  };
  const std::pair<const char*, bool> boolValues[] = {{"true", true},  {"false", false},
                                                     {"1", false},    {"\"true\"", false},
                                                     {"null", false}, {"[true]", false}};
  for (const auto& [name, read] : bools) {
    for (const auto& [text, expected] : boolValues) {
      EXPECT_EQ(read(text), expected) << name << " = " << text;
    }
  }

  // Picks text fields at different depths, from "data" itself down to an object inside an array
  // element, so that the same type rule is seen to hold at each level.
  const std::pair<const char*, std::function<std::string(const std::string&)>> texts[] = {
      {"Data._id", [](const std::string& v) { return MustReadGTI(InData("_id", v)).data._id; }},
      {"Data.boardInfo",
       [](const std::string& v) { return MustReadGTI(InData("boardInfo", v)).data.boardInfo; }},
      {"UserInfo._id",
       [](const std::string& v) {
         return MustReadGTI(InData("pi", "[{\"ui\":{\"_id\":" + v + "}}]")).data.pi.at(0).ui._id;
       }},
      {"PlayerData.id",
       [](const std::string& v) {
         return MustReadMove(InData("tbdata", "[{\"id\":" + v + "}]")).data.tbdata.at(0).id;
       }},
      {"UTS.bfs", [](const std::string& v) { return MustReadUTS(InData("bfs", v)).data.bfs; }},
      {"LeaveTable.tbStatus",
       [](const std::string& v) { return MustReadLeave(InData("tbStatus", v)).data.tbStatus; }},
  };
  const std::pair<const char*, std::string> textValues[] = {
      {R"("t1")", "t1"},
      {R"("")", ""},
      {R"("a\"b\\c\n\u00e9\ud83d\ude00")", "a\"b\\c\n\xc3\xa9\xf0\x9f\x98\x80"},
      {"5", ""},
      {"true", ""},
      {"null", ""},
      {R"(["t1"])", ""},
      {R"({"t":"1"})", ""}};
  for (const auto& [name, read] : texts) {
    for (const auto& [text, expected] : textValues) {
      EXPECT_EQ(read(text), expected) << name << " = " << text;
    }
  }
}

TEST(RecordsTest, ArraysAndNestedRecordsOfTheWrongTypeKeepDefaults) {
  // Array fields that are not arrays stay empty.
  for (const char* value : {"5", "\"x\"", "null", "{}", "{\"0\":{}}", "true"}) {
    // The object with the key "0" is in the list because it resembles an indexed list; it must not
    // be taken for an array.
    EXPECT_TRUE(MustReadGTI(InData("pi", value)).data.pi.empty()) << value;
    EXPECT_TRUE(MustReadUTS(InData("tbdata", value)).data.tbdata.empty()) << value;
    EXPECT_TRUE(MustReadMove(InData("bsArray", value)).data.bsArray.empty()) << value;
  }
  // Elements of the wrong type become default elements, in place.
  const GTI gti = MustReadGTI(InData("pi", R"([5,null,"x",[],{"si":1,"ui":"u1"},{"si":2}])"));
  // Fatal, because the checks below index into the vector and would run past its end if elements
  // had been dropped.
  ASSERT_EQ(gti.data.pi.size(), 6u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(gti.data.pi[i], PlayerInfo{}) << i;
  // A bad nested value costs just that value: "si" from the same element is still read, and the
  // next element is unaffected.
  EXPECT_EQ(gti.data.pi[4], PlayerInfo{.si = 1});  // "ui" not an object: defaults
  EXPECT_EQ(gti.data.pi[5], PlayerInfo{.si = 2});
  // Positions are kept: "34" is the sixth element in the JSON and stays sixth, with four empty
  // strings holding the places of the wrong-typed entries.
  EXPECT_EQ(MustReadMove(InData("bsArray", R"(["01",1,null,["2"],{},"34"])")).data.bsArray,
            (std::vector<std::string>{"01", "", "", "", "", "34"}));
  EXPECT_EQ(MustReadUTS(InData("tbdata", R"([{"score":3},7])")).data.tbdata,
            (std::vector<PlayerData>{{.score = 3}, {}}));

  // A nested record that is not an object is created with defaults; siblings still read.
  for (const char* value : {"5", "null", "\"x\"", "[]", "[{\"stt\":20}]", "false"}) {
    // "flag" is written before the bad "data" so that GTI can show a good sibling surviving. The
    // other records have no such key and ignore it, so they must equal their plain defaults.
    const std::string text = std::string(R"({"flag":true,"data":)") + value + "}";
    EXPECT_EQ(MustReadGTI(text), (GTI{.flag = true})) << text;
    EXPECT_EQ(MustReadUTS(text), UTS{}) << text;
    EXPECT_EQ(MustReadMove(text), MoveUserResp{}) << text;
    EXPECT_EQ(MustReadTimeout(text), TurnTimeout{}) << text;
    EXPECT_EQ(MustReadLeave(text), LeaveTable{}) << text;
  }
}

// The events that act on a seat or a move need their `data`: without an object there,
// there is nothing to read, not a default record.
TEST(RecordsTest, DataOfAnEventIsThereOnlyAsAnObject) {
  // Covers a missing key, wrong types, a key in the wrong case and texts that do not parse. The
  // array that holds a proper object counts as a wrong type too: the readers do not look inside
  // it.
  for (const char* text : {"{}", R"({"data":null})", R"({"data":5})", R"({"data":"x"})",
                           R"({"data":[{"si":1}]})", R"({"Data":{"si":1}})", "not json", ""}) {
    EXPECT_FALSE(ReadUTSData(text).has_value()) << text;
    EXPECT_FALSE(ReadMoveUserRespData(text).has_value()) << text;
    EXPECT_FALSE(ReadLeaveTableData(text).has_value()) << text;
  }
  // An empty object is data with every default; the fields read as in the whole record.
  EXPECT_EQ(MustRead(ReadUTSData(R"({"data":{}})"), "{}"), UTS::Data{});
  // Ties the two ways of reading together: the data reader must give the same fields as the "data"
  // part of the whole record, so the two cannot drift apart.
  EXPECT_EQ(MustRead(ReadUTSData(InData("nt", "1")), "nt"), MustReadUTS(InData("nt", "1")).data);
  EXPECT_EQ(MustRead(ReadMoveUserRespData(InData("dragSq", "7")), "dragSq"),
            MustReadMove(InData("dragSq", "7")).data);
  EXPECT_EQ(MustRead(ReadLeaveTableData(InData("uid", "\"u\"")), "uid"),
            (LeaveTable::Data{.uid = "u"}));
}

TEST(RecordsTest, KeysAreCaseSensitiveAndUnknownKeysAreIgnored) {
  struct Case {
    const char* text;
    GTI expected;
  };
  // The first two rows hold near misses alone, so nothing may change. In the third, "stt" also
  // appears as 30 inside an unknown object and as 1 inside an unknown array; neither may leak, and
  // the result is the 16 that stands directly in "data".
  const Case cases[] = {
      {R"({"data":{"timer":9,"TIMER":8,"Stt":20,"STT":21,"_ID":"x","id":"y","Bfs":"0"}})", {}},
      {R"({"Data":{"stt":20},"FLAG":true,"Flag":true})", {}},
      {R"({"data":{"Timer":4,"timer":9,"extra":{"deep":[1,{"x":null}],"stt":30},"stt":16},
          "other":[{"data":{"stt":1}}],"flag":true})",
       {.flag = true, .data = {.stt = 16, .Timer = 4}}},
      // A repeated key: the last one counts.
      {R"({"data":{"stt":20,"stt":30}})", {.data = {.stt = 30}}},
      {R"({"data":{"pi":[{"SI":1,"Score":5,"ui":{"UN":"x","un":"y"}}]}})",
       {.data = {.pi = {{.ui = {.un = "y"}}}}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MustReadGTI(c.text), c.expected) << c.text;
  // "auto_" is the name of the C++ field, not a key in the JSON, so it must be ignored like any
  // other unknown key.
  EXPECT_EQ(MustReadLeave(R"({"data":{"Auto":0,"auto_":0,"UID":"u"}})"), LeaveTable{});
  EXPECT_EQ(MustReadMove(R"({"data":{"dragsq":1,"DragSq":2,"swappedsq":3}})"), MoveUserResp{});
}

class PayoutRuleTest : public ::testing::Test {
 protected:
  // The log switch is static and outlives the test. Turning it back on here, whatever the test did
  // or however it ended, keeps one test from silencing the log for those that follow.
  ~PayoutRuleTest() override { CustomLog::isLogginEnabled.store(true); }
  // Collects what the readers log during one test, so that the lines can be compared and not
  // merely printed.
  testing::ScopedLogCapture capture_;
};

// Each row pairs the amounts with the exact log line, so the line is shown to report the values
// after the rule has run and not what the mapper had filled in before.
TEST_F(PayoutRuleTest, KeysOneAndTwoReplaceTheMappedRecord) {
  struct Case {
    const char* text;
    PayoutDistribution expected;
    const char* logLine;  // nullptr: no "Payout Dist" line
  };
  // The row with "first" and "2" shows that the rule replaces the record as a whole: "first":7
  // does not survive beside "2":3, and the result is 0 and 3. The log prints 0.1f as 0.1, the
  // shortest text for the float, not as the longer digits of its double value.
  const Case cases[] = {
      {R"({"data":{"stt":20}})", {}, nullptr},
      {R"({"data":{"payoutDistribution":{"1":100}}})",
       {100, 0},
       R"(Payout Dist {"first":100.0,"second":0.0})"},
      {R"({"data":{"payoutDistribution":{"1":100.5,"2":40}}})",
       {100.5f, 40},
       R"(Payout Dist {"first":100.5,"second":40.0})"},
      {R"({"data":{"payoutDistribution":{"2":0.1}}})",
       {0, 0.1f},
       R"(Payout Dist {"first":0.0,"second":0.1})"},
      // The mapper fills first/second from their own names; the rule replaces them.
      {R"({"data":{"payoutDistribution":{"first":7,"second":8}}})",
       {0, 0},
       R"(Payout Dist {"first":0.0,"second":0.0})"},
      {R"({"data":{"payoutDistribution":{"first":7,"2":3}}})",
       {0, 3},
       R"(Payout Dist {"first":0.0,"second":3.0})"},
      // Values that are not numbers that fit a float leave 0, like a float field.
      {R"({"data":{"payoutDistribution":{"1":"100","2":true}}})",
       {0, 0},
       R"(Payout Dist {"first":0.0,"second":0.0})"},
      {R"({"data":{"payoutDistribution":{"1":null,"2":{"v":1}}}})",
       {0, 0},
       R"(Payout Dist {"first":0.0,"second":0.0})"},
      {R"({"data":{"payoutDistribution":{"1":1e39,"2":-5}}})",
       {0, -5},
       R"(Payout Dist {"first":0.0,"second":-5.0})"},
      // Present but not an object: a fresh (zero) record, and the line.
      {R"({"data":{"payoutDistribution":null}})",
       {0, 0},
       R"(Payout Dist {"first":0.0,"second":0.0})"},
      {R"({"data":{"payoutDistribution":5}})", {0, 0}, R"(Payout Dist {"first":0.0,"second":0.0})"},
      {R"({"data":{"payoutDistribution":[100,50]}})",
       {0, 0},
       R"(Payout Dist {"first":0.0,"second":0.0})"},
      // No data object: the rule does not run.
      {R"({"data":null})", {}, nullptr},
      {R"({"data":[{"payoutDistribution":{"1":5}}]})", {}, nullptr},
      {R"({"payoutDistribution":{"1":5}})", {}, nullptr},
  };
  for (const Case& c : cases) {
    // The sink keeps its lines across reads, so without clearing it the lines of earlier rows
    // would be counted in this one.
    capture_.sink().Clear();
    EXPECT_EQ(MustReadGTI(c.text).data.payoutDistribution, c.expected) << c.text;
    const auto lines = capture_.sink().Lines();
    if (c.logLine == nullptr) {
      // Rows without a payout check for this one kind of line alone; any other line would be
      // allowed.
      EXPECT_EQ(capture_.sink().Count(engine::LogLevel::Debug, "Payout Dist"), 0) << c.text;
    } else {
      // Exactly one line is expected, so a rule that ran twice would fail here. It is fatal
      // because lines[0] is read next.
      ASSERT_EQ(lines.size(), 1u) << c.text;
      EXPECT_EQ(lines[0].level, engine::LogLevel::Debug);
      EXPECT_EQ(lines[0].text, c.logLine);
    }
  }
}

TEST_F(PayoutRuleTest, LogSwitchOffStillAppliesTheRule) {
  // The switch affects the line and not the amounts: the rule may not sit inside the logging
  // branch. The fixture's destructor turns the switch back on.
  CustomLog::isLogginEnabled.store(false);
  EXPECT_EQ(MustReadGTI(R"({"data":{"payoutDistribution":{"1":9,"2":4}}})").data.payoutDistribution,
            (PayoutDistribution{9, 4}));
  EXPECT_TRUE(capture_.sink().Lines().empty());
}

// Texts that are not one JSON object: no record from any reader, and no crash.
TEST(RecordsTest, UnreadableTextsYieldNothing) {
  // Builds balanced nesting: deep("[", "]", 2) gives [[]]. With "{\"a\":" as the opening piece the
  // innermost key has no value, so that text is invalid as well as deep.
  const auto deep = [](std::string_view open, std::string_view close, std::size_t depth) {
    return Repeat(open, depth) + Repeat(close, depth);
  };
  // Texts with a NUL are built with an explicit length, since the constructor from a plain literal
  // would stop at the NUL and leave "{}", which is valid. The text marked depth 65 has one level
  // for the outer object and 64 for the repeated ones, one more than is accepted.
  const std::string texts[] = {
      "", " ", "\n\t", "not json", "{", "}", R"({"data":)", R"({"data":{})", "{}}", "{} {}", "{}x",
      "[]", "[{}]", "5", "-1", R"("{}")", "null", "true", "{'data':{}}", "{data:{}}",
      R"({"data":{},})", R"({"data":{"bv":NaN}})", R"({"data":{"bv":Infinity}})",
      R"({"data":{"stt":0x10}})", R"({"data":{"stt":01}})", "/* c */ {}",
      "{\"data\":{\"_id\":\"\xff\"}}",   // not UTF-8
      "{\"data\":{\"_id\":\"a\x01\"}}",  // raw control character in a string
      std::string("{}\0", 3),            // a NUL after the object
      std::string("{}\0{\"x\":1}", 10), std::string("{\"a\0\":1}", 8),  // a NUL inside a key
      // Numbers beyond double: nlohmann refuses the whole text ("number overflow").
      InData("bv", "1e400"), InData("unknownKey", "-1e400"),
      InData("stt", "9" + std::string(10000, '9')), Repeat("[", 100000), Repeat("{\"a\":", 100000),
      deep("[", "]", 100000),                             // valid, top level an array
      "{\"a\":" + deep("[", "]", 100000) + "}",           // valid, too deep
      "{\"data\":" + deep("{\"a\":", "}", 100000) + "}",  // deep, and no innermost value
      "{\"data\":" + Repeat("{\"a\":", 64) + "1" + Repeat("}", 64) + "}",  // depth 65
      "{\"data\":{\"_id\":\"" + std::string(1 << 18, 'x'),  // unterminated long string
  };
  for (const std::string& text : texts) {
    // Some texts are hundreds of kilobytes long, so failure messages quote just the first 60
    // bytes.
    const std::string shown = text.substr(0, 60);
    // All five whole-record readers get each text: the refusal must not depend on which record was
    // asked for, even where the bad part is under a key that the record does not have.
    EXPECT_FALSE(ReadGTI(text).has_value()) << shown;
    EXPECT_FALSE(ReadUTS(text).has_value()) << shown;
    EXPECT_FALSE(ReadMoveUserResp(text).has_value()) << shown;
    EXPECT_FALSE(ReadTurnTimeout(text).has_value()) << shown;
    EXPECT_FALSE(ReadLeaveTable(text).has_value()) << shown;
  }
}

// Every reader names what it refused: the logs and reports carry nothing else to go on.
TEST(RecordsTest, RefusedTextsNameTheirReason) {
  struct Case {
    // A std::string and not a character pointer, because two of the texts contain a NUL and need
    // their length carried along.
    std::string text;
    std::string reason;  // a part of the error's reason
  };
  // Lines and columns count from 1, NUL offsets from 0. In {"data":{},} the comma is column 11 and
  // the brace where a key should stand is column 12; in the text "{}", NUL, and more, the NUL has
  // offset 2. For "not json" the error is at column 2, since the n could still begin null.
  const Case cases[] = {
      {"", "parse error at line 1, column 1: syntax error while parsing value - unexpected end"},
      {"not json", "line 1, column 2: syntax error while parsing value - invalid literal"},
      {R"({"data":{},})", "line 1, column 12: syntax error while parsing object key"},
      {"{\"data\":{\n\"si\":1,,}}", "line 2, column 8"},
      {"{}x", "line 1, column 3"},
      {"[]", "top level: expected an object, found array"},
      {"5", "top level: expected an object, found number"},
      {"null", "top level: expected an object, found null"},
      {R"("{}")", "top level: expected an object, found string"},
      {std::string("{}\0{\"x\":1}", 10), "a NUL byte at offset 2"},
      {std::string("{\"a\0\":1}", 8), "a NUL byte at offset 3"},
      {InData("bv", "1e400"), "number overflow parsing '1e400'"},
      {"{\"data\":{\"_id\":\"a\x01\"}}", "control character U+0001"},
      {"{\"data\":" + Repeat("{\"a\":", 64) + "1" + Repeat("}", 64) + "}",
       "nested deeper than 64 objects and arrays"},
      // Closing brackets inside strings, after an escaped quote too, close nothing.
      {"{\"data\":" + Repeat(R"({"x":"\"}]","a":)", 64) + "1" + Repeat("}", 64) + "}",
       "nested deeper than 64 objects and arrays"},
      // Too deep only after the error: the error is what the parser meets first.
      {"{\"data\":1,," + Repeat("[", 100), "line 1, column 11: syntax error"},
  };
  // Generic because each reader has its own result type. A text that is read after all yields
  // "(read)", which matches no expected reason, so the check below fails and shows what happened.
  const auto reasonOf = [](const auto& result) {
    return result ? std::string("(read)") : result.error().reason;
  };
  for (const Case& c : cases) {
    const std::string shown = c.text.substr(0, 60);
    // The data readers are in the list as well: a text that cannot be parsed must give the same
    // kind of reason there, not a complaint about a missing "data".
    for (const std::string& reason :
         {reasonOf(ReadGTI(c.text)), reasonOf(ReadUTS(c.text)), reasonOf(ReadMoveUserResp(c.text)),
          reasonOf(ReadTurnTimeout(c.text)), reasonOf(ReadLeaveTable(c.text)),
          reasonOf(ReadUTSData(c.text)), reasonOf(ReadMoveUserRespData(c.text)),
          reasonOf(ReadLeaveTableData(c.text))}) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << shown << " -> " << reason;
      // No parser tag: the reason is read by people in a log or a report.
      EXPECT_EQ(reason.find("[json.exception"), std::string::npos) << reason;
    }
  }
}

// Only the data readers report this, as the whole-record readers accept such texts and use
// defaults. A missing key is reported as "none" and an explicit null as "null", so the two can be
// told apart; a key written "Data" counts as missing.
TEST(RecordsTest, DataThatIsNotAnObjectIsNamedWithWhatStoodThere) {
  const std::pair<const char*, const char*> cases[] = {
      {"{}", R"(key "data": expected an object, found none)"},
      {R"({"Data":{"si":1}})", R"(key "data": expected an object, found none)"},
      {R"({"data":null})", R"(key "data": expected an object, found null)"},
      {R"({"data":[{"si":1}]})", R"(key "data": expected an object, found array)"},
      {R"({"data":"x"})", R"(key "data": expected an object, found string)"},
      {R"({"data":false})", R"(key "data": expected an object, found boolean)"},
  };
  for (const auto& [text, reason] : cases) {
    // The full reason is compared here, not a part of it as in the test above, so nothing may be
    // added before or after.
    EXPECT_EQ(ReadUTSData(text).error().reason, reason) << text;
    EXPECT_EQ(ReadMoveUserRespData(text).error().reason, reason) << text;
    EXPECT_EQ(ReadLeaveTableData(text).error().reason, reason) << text;
  }
}

// The parser quotes the last token it read, which can be a whole unterminated string: the
// reason is cut, and never inside a character.
TEST(RecordsTest, ReasonQuotingALongTextIsCutBetweenCharacters) {
  const std::string ka = "\xe0\xa4\x95";  // U+0915, three bytes
  // Shifts the three-byte characters by 0, 1 and 2 bytes. A cut at a fixed byte count would then
  // fall inside a character for two of the three shifts, so a cut that ignores character
  // boundaries cannot pass by luck.
  for (std::size_t lead = 0; lead < 3; ++lead) {
    // The string is never closed, so the parser reads all 65536 characters, 196608 bytes, as one
    // token before it gives up.
    const std::string text = "{\"data\":{\"_id\":\"" + std::string(lead, 'x') + Repeat(ka, 1 << 16);
    const std::string reason = ReadGTI(text).error().reason;
    // rfind with position 0 can match at the very start alone, so this checks the prefix: the
    // place of the error must survive the cut.
    EXPECT_EQ(reason.rfind("parse error at line 1, column ", 0), 0u) << reason.substr(0, 80);
    EXPECT_LE(reason.size(), 300u);
    // Fatal because the next line removes these three bytes, and the subtraction would wrap for a
    // shorter reason.
    ASSERT_TRUE(reason.ends_with("...")) << reason;
    // What stands before the dots must end in a whole character; a cut inside one would leave just
    // its first one or two bytes there.
    EXPECT_TRUE(reason.substr(0, reason.size() - 3).ends_with(ka)) << reason;
  }
}

TEST(RecordsTest, LargeAndDeepButValidTextsAreRead) {
  // Depth 64 is the limit: {"data": + 63 objects = 64 levels.
  const std::string atLimit = "{\"data\":" + Repeat("{\"a\":", 62) + "{}" + Repeat("}", 62) + "}";
  // The nesting sits under the unknown key "a", so it is accepted and then ignored, which leaves a
  // default record.
  EXPECT_EQ(MustReadGTI(atLimit), GTI{});
  // Brackets inside strings do not count, also after escaped quotes and backslashes.
  const std::string bracketText = "\\\"" + Repeat("[{", 5000) + "\\\\";
  // In the JSON the content starts with an escaped quote and ends with an escaped backslash. A
  // scanner that took the first for the end of the string would count the brackets after it and
  // refuse the text as too deep.
  const GTI inString = MustReadGTI(InData("boardInfo", "\"" + bracketText + "\""));
  EXPECT_EQ(inString.data.boardInfo, "\"" + Repeat("[{", 5000) + "\\");
  // Megabytes: a 2 MB level text, a 100000-element unknown array.
  const std::string level(2 << 20, 'L');
  // Long strings have no size limit of their own: the text must come back complete, not cut as
  // error reasons are.
  EXPECT_EQ(MustReadGTI(InData("boardInfo", "\"" + level + "\"")).data.boardInfo, level);
  const std::string bigArray = "[" + Repeat("0,", 100000) + "0]";
  // The large unknown array comes before "data", so it has to be passed over completely before the
  // known key is reached.
  const GTI withArray = MustReadGTI(R"({"junk":)" + bigArray + R"(,"data":{"stt":20}})");
  EXPECT_EQ(withArray.data.stt, 20);
  // The 10000 repeated strings each end in a comma, and the empty string at the end closes the
  // list validly; it counts as an element too, which makes 10001.
  EXPECT_EQ(MustReadMove(InData("bsArray", "[" + Repeat("\"0123\",", 10000) + "\"\"]"))
                .data.bsArray.size(),
            10001u);
}

// Compares exact texts, so the key order is part of what is checked, and so is the form of
// numbers: a whole float keeps its ".0", and 0.1f is written as 0.1.
TEST(RecordsTest, ToJsonWritesKeysInFieldOrder) {
  EXPECT_EQ(ToJson(PayoutDistribution{}), R"({"first":0.0,"second":0.0})");
  EXPECT_EQ(ToJson(PayoutDistribution{100, 0.1f}), R"({"first":100.0,"second":0.1})");
  // JSON has no NaN, so it is written as null. Read back, null is not a number and would leave the
  // field at its default.
  EXPECT_EQ(ToJson(PayoutDistribution{std::nanf(""), -2.5f}), R"({"first":null,"second":-2.5})");
  EXPECT_EQ(ToJson(LeaveTable{}),
            R"({"data":{"si":0,"uid":"","auto":-1,"isLeft":false,"tbStatus":""}})");
  // The quote inside "_id" must come out escaped, or the written text could not be parsed again.
  EXPECT_EQ(ToJson(PlayerInfo{.ui = {._id = "u\"1"}}),
            R"({"si":0,"ui":{"_id":"u\"1","un":"","pp":"","si":0,"TCount":0},"s":0,"TCount":0,)"
            R"("kalvoUserId":0,"tc":0,"score":0})");
  EXPECT_EQ(ToJson(MoveUserResp{.data = {.tbdata = {{.id = "a"}}, .bsArray = {"0", "1"}}}),
            R"({"data":{"si":0,"dragSq":-1,"swappedSq":-1,"tbdata":[{"id":"a","si":0,"TCount":0,)"
            R"("score":0,"tc":0}],"bfs":"","bsArray":["0","1"]}})");
  // The first 45 characters end right after "ms":0 and its comma, which is enough to pin the order
  // of the leading keys without repeating the whole record.
  EXPECT_EQ(ToJson(GTI{}).substr(0, 45), R"({"flag":false,"data":{"_id":"","ap":0,"ms":0,)");
}

TEST(RecordsTest, WrittenRecordsReadBack) {
  // The values differ from the defaults, so a key that was written under one name and read under
  // another would show as a difference. 3.25 is exact as a float and survives the trip through
  // text unchanged.
  const UTS uts{.data = {.pt = 2,
                         .nt = 1,
                         .tbid = "t",
                         .uid = "u",
                         .si = 1,
                         .ngt = 3.25f,
                         .tc = 4,
                         .tbdata = {{.id = "a", .si = 1, .TCount = 2, .score = 3, .tc = 4}},
                         .turnStartTime = 1767225600000,
                         .bfs = "0123"}};
  EXPECT_EQ(MustReadUTS(ToJson(uts)), uts);
  // "tbdata" and "bfs" are left out on purpose or not, they are written as empty values, and those
  // must read back as empty too.
  const MoveUserResp move{.data = {.si = 1, .dragSq = 3, .swappedSq = 4, .bsArray = {"1", "2"}}};
  EXPECT_EQ(MustReadMove(ToJson(move)), move);
  const TurnTimeout timeout{.data = {.si = 1, .TCount = 3}};
  EXPECT_EQ(MustReadTimeout(ToJson(timeout)), timeout);
  const LeaveTable leave{
      .data = {.si = 1, .uid = "u", .auto_ = 1, .isLeft = true, .tbStatus = "x"}};
  EXPECT_EQ(MustReadLeave(ToJson(leave)), leave);
  // GTI writes payoutDistribution with its field names, which the payout rule does not
  // read back ("1" and "2" on the wire), so the amounts come back as zero.
  testing::ScopedLogCapture quiet;
  // The amounts 5 and 6 are not zero, so the comparison below can tell that they were dropped and
  // not carried over.
  GTI gti{.flag = true,
          .data = {._id = "t",
                   .pi = {{.si = 1}},
                   .bv = 2.5f,
                   .gtiSentTime = 9,
                   .payoutDistribution = {5, 6}}};
  GTI back = MustReadGTI(ToJson(gti));
  // Cleared after the text has been written, so the JSON still held 5 and 6. The comparison that
  // follows then requires the amounts to be zero and the other fields to be unchanged.
  gti.data.payoutDistribution = {};
  EXPECT_EQ(back, gti);
}

}  // namespace
}  // namespace duomatch
