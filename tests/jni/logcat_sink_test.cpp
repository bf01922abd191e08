/*
 * Checks that log lines become logcat entries with the right priority and within the size limit.
 * The sink writes through a callback, which here collects priority and text pairs, and the
 * splitting function is also tested directly with small limits.
 */
#include "jni/logcat_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace duomatch::jni {
namespace {

using Entries = std::vector<std::pair<int, std::string>>;

TEST(LogcatSink, OneEntryPerLineAtTheLevelsPriority) {
  Entries entries;
  LogcatSink sink(
      [&](int priority, const std::string& text) { entries.emplace_back(priority, text); });
  sink.Write(engine::LogLevel::Debug, "d");
  sink.Write(engine::LogLevel::Warning, "w");
  sink.Write(engine::LogLevel::Error, "e");
  // 3, 5 and 6 are Android's debug, warning and error priorities.
  EXPECT_EQ(entries, (Entries{{3, "d"}, {5, "w"}, {6, "e"}}));
}

// A long line goes out whole, in pieces under logcat's limit, none of which starts
// inside a character.
TEST(LogcatSink, LongLinesAreSplitBetweenCharacters) {
  std::string line;
  while (line.size() < 3 * LogcatSink::kMaxEntryBytes)
    line += "ab\xE0\xA4\xB9";  // "abह"
  Entries entries;
  LogcatSink sink(
      [&](int priority, const std::string& text) { entries.emplace_back(priority, text); });
  sink.Write(engine::LogLevel::Error, line);
  ASSERT_GE(entries.size(), 3u);
  std::string joined;
  for (const auto& [priority, text] : entries) {
    EXPECT_EQ(priority, 6);
    EXPECT_LE(text.size(), LogcatSink::kMaxEntryBytes);
    // UTF-8 continuation bytes have 10 as their top two bits, so a piece must not begin with one.
    EXPECT_NE(static_cast<unsigned char>(text.front()) & 0xC0, 0x80)
        << "piece starts mid-character";
    joined += text;
  }
  EXPECT_EQ(joined, line);
}

struct SplitCase {
  const char* name;
  std::string line;
  std::size_t maxBytes;
  std::vector<std::string> pieces;
};

TEST(LogcatSink, SplitForLogcat) {
  // With a limit of 4, the cut in "ab", a 3-byte character and "c" moves back to byte 2, and the
  // other four bytes fit. Continuation bytes alone offer no boundary, so six of them are cut at
  // the limit into four and two.
  const SplitCase cases[] = {
      {"short", "abc", 8, {"abc"}},
      {"empty", "", 8, {""}},
      {"exact", "abcd", 4, {"abcd"}},
      {"cut before a 3-byte character",
       "ab\xE0\xA4\xB9"
       "c",
       4,
       {"ab",
        "\xE0\xA4\xB9"
        "c"}},
      {"not UTF-8 at all", "\x80\x80\x80\x80\x80\x80", 4, {"\x80\x80\x80\x80", "\x80\x80"}},
  };
  for (const SplitCase& c : cases) {
    std::vector<std::string> pieces;
    for (std::string_view piece : SplitForLogcat(c.line, c.maxBytes))
      pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }
}

}  // namespace
}  // namespace duomatch::jni
