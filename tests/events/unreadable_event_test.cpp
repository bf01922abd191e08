#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/event_fixture.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::EventTaskTest;
using testing::TableInfo;

class UnreadableEventTest : public EventTaskTest {};

// An event whose text is not its record is dropped; the log line says why, so that a bad
// server message can be told from a lost one.
TEST_F(UnreadableEventTest, EachHandlerLogsWhyItDroppedTheEvent) {
  struct Case {
    std::int32_t code;
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {1006, R"({"data":)", "Table info not read: parse error at line 1, column 9"},
      {1012, R"({"data":null})",
       R"(Turn start not read: key "data": expected an object, found null)"},
      {5024, R"({"data":[1]})",
       R"(Move result not read: key "data": expected an object, found array)"},
      {1014, "[]", "Turn time-out not read: top level: expected an object, found array"},
      {1009, "{}", R"(Leave table not read: key "data": expected an object, found none)"},
      {1009, std::string("{\"data\":{}}\0", 12), "Leave table not read: a NUL byte at offset 11"},
  };
  StartTable();
  for (const Case& c : cases) {
    log_.sink().Clear();
    SendEvent(c.code, c.text);
    Frames(3);
    EXPECT_TRUE(QueueIdle()) << c.code;
    EXPECT_EQ(log_.sink().Count(LogLevel::Warning, c.line), 1) << c.code << " " << c.text;
  }
  // The table info's report keeps its own text; the reason is in the log.
  EXPECT_EQ(NonFatals(), (std::vector<std::string>{"Null GTI"}));
}

TEST_F(UnreadableEventTest, LevelThatIsNotJsonIsReportedWithWhereItWentWrong) {
  nlohmann::json table = TableInfo();
  table["data"]["boardInfo"] = "{\"levelData\":{\n\"fields\":[}]}}";
  ASSERT_TRUE(Deliver(1006, table, 10));
  EXPECT_EQ(board(), nullptr);
  ASSERT_EQ(NonFatals().size(), 1u);
  const std::string report = NonFatals()[0];
  EXPECT_EQ(report.rfind("VexelError ", 0), 0u) << report;
  EXPECT_NE(report.find("the level of the table info cannot be read: parse error at line 2, "
                        "column 11: syntax error while parsing value - unexpected '}'"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace duomatch
