/*
 * Checks that log messages reach the sink at the right level, or not at all when the global switch
 * is off. Messages are sent through CustomLog directly or through LogCatcher, whose ToString both
 * returns its JSON and logs it; the tests then read the captured lines back. The switch is shared
 * by the whole process, so the fixture turns it on again after each test. The last test covers the
 * length limit for a single line.
 */
#include "engine/custom_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/log_catcher.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

using engine::LogLevel;

class CustomLogTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ends a test early, so a switch left off cannot silence later
  // tests.
  ~CustomLogTest() override { CustomLog::isLogginEnabled.store(true); }

  std::vector<engine::RecordingLogSink::Line> Lines() { return capture_.sink().Lines(); }

  testing::ScopedLogCapture capture_;
};

TEST_F(CustomLogTest, SwitchOnWritesOneLineAtTheTypesLevel) {
  struct Case {
    LogType type;
    LogLevel level;
  };
  // The last case is a value outside the three types named above it; it is expected to fall back
  // to Debug.
  const Case cases[] = {{LogType::debug, LogLevel::Debug},
                        {LogType::error, LogLevel::Error},
                        {LogType::warning, LogLevel::Warning},
                        {static_cast<LogType>(7), LogLevel::Debug}};
  EXPECT_TRUE(CustomLog::isLogginEnabled.load());  // on from start
  for (const Case& c : cases) {
    // Clearing per case lets the size check below prove that one call writes exactly one line.
    capture_.sink().Clear();
    CustomLog::Log("MORVA_LOGS hello", c.type);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, c.level);
    EXPECT_EQ(lines[0].text, "MORVA_LOGS hello");
  }
}

TEST_F(CustomLogTest, SwitchOffWritesNothingAtAnyLevel) {
  CustomLog::isLogginEnabled.store(false);
  for (LogType type : {LogType::debug, LogType::error, LogType::warning}) {
    CustomLog::Log("quiet", type);
  }
  // ToString logs as a side effect, so it has to obey the switch too.
  LogCatcher("t", "c", "s", "m").ToString();
  EXPECT_TRUE(Lines().empty());
  CustomLog::isLogginEnabled.store(true);
  CustomLog::Log("loud", LogType::warning);
  // One line, not more: messages sent while the switch was off are lost, not held back until it is
  // on again.
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(CustomLogTest, LogCatcherWritesTheFourKeysInOrderAndLogsTheLine) {
  struct Case {
    LogCatcher record;
    std::string json;
  };
  const Case cases[] = {
      {{"", "", "", ""}, R"({"tableId":"","clientState":"","serverState":"","metaData":""})"},
      {{"tbl-1", "0123", "0124", ""},
       R"({"tableId":"tbl-1","clientState":"0123","serverState":"0124","metaData":""})"},
      // Meta data sorts before the others alphabetically; order is still field order.
      {{"", "", "", "UTS seat Index 1 id u2"},
       R"({"tableId":"","clientState":"","serverState":"","metaData":"UTS seat Index 1 id u2"})"},
      // Escaping: quote, backslash, newline, a control byte; UTF-8 kept; a stray byte
      // that is not UTF-8 becomes U+FFFD.
      {{"a\"b", "c\\d", "e\nf\x01", "\xe0\xa4\xb9\xff"},
       "{\"tableId\":\"a\\\"b\",\"clientState\":\"c\\\\d\",\"serverState\":\"e\\nf\\u0001\","
       "\"metaData\":\"\xe0\xa4\xb9\xef\xbf\xbd\"}"},
  };
  for (const Case& c : cases) {
    capture_.sink().Clear();
    EXPECT_EQ(c.record.ToString(), c.json);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Debug);
    EXPECT_EQ(lines[0].text, "LogCather " + c.json);
  }
}

TEST(LogCatcherFields, ConstructedInOrder) {
  const LogCatcher record("t", "c", "s", "m");
  EXPECT_EQ(record.tableId, "t");
  EXPECT_EQ(record.clientState, "c");
  EXPECT_EQ(record.serverState, "s");
  EXPECT_EQ(record.metaData, "m");
}

TEST_F(CustomLogTest, LongMessageIsCutAtACharacterBoundary) {
  const std::size_t limit = CustomLog::kMaxLineBytes;
  // "é" is two bytes; with one leading byte the limit falls inside a character.
  const std::string message = "x" + [&] {
    std::string text;
    while (text.size() < 10 * limit)
      text += "\xc3\xa9";
    return text;
  }();
  CustomLog::Log(message, LogType::debug);
  CustomLog::Log(std::string(limit, 'y'), LogType::debug);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string& cut = lines[0].text;
  const std::size_t kept = cut.find(" ... (");
  ASSERT_NE(kept, std::string::npos);
  // Characters end at byte counts 1, 3, 5 and so on, so with an even limit the last whole one ends
  // at limit - 1.
  EXPECT_EQ(kept, limit - 1);
  EXPECT_EQ(cut.substr(0, kept), message.substr(0, kept));
  // The count covers only the dropped bytes: the message has 10 * limit + 1, so 9 * limit + 2 are
  // reported.
  EXPECT_EQ(cut.substr(kept), " ... (" + std::to_string(message.size() - kept) + " bytes cut)");
  // A message of exactly the limit is left whole, without the suffix.
  EXPECT_EQ(lines[1].text, std::string(limit, 'y'));
}

}  // namespace
}  // namespace duomatch
