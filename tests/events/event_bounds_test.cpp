// What one oversized event may cost: entries beyond the seats, refill steps beyond the
// bound and texts beyond any real size are cut with one warning, and the match goes on.

#include <gtest/gtest.h>

#include <string>

#include "host/event_bounds.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "support/event_fixture.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::EventTaskTest;

constexpr const char* kBoard = "0123123023013012";

class EventBoundsTest : public EventTaskTest {
 protected:
  void SetUp() override {
    EventTaskTest::SetUp();
    StartTable();
  }
  // Alternating seats 0 and 1, seat 1's last entry with score `lastScore`.
  static nlohmann::json ManyEntries(int count) {
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < count; ++i)
      entries.push_back({{"si", i % 2}, {"score", i}, {"tc", 1}});
    return entries;
  }
  int Warnings(const std::string& needle) { return log_.sink().Count(LogLevel::Warning, needle); }
  std::size_t HostCalls() const { return host_.Calls().size(); }
};

TEST_F(EventBoundsTest, ScoreEntriesBeyondTheSeatsAreIgnored) {
  struct Case {
    std::int32_t code;
    nlohmann::json event;
    const char* warning;
  };
  const Case cases[] = {
      {5024,
       {{"data", {{"si", 0}, {"bfs", kBoard}, {"tbdata", ManyEntries(5000)}}}},
       "the move result's tbdata holds 5000 entries; only the first 2 are used"},
      {1012,
       {{"data", {{"nt", 0}, {"bfs", kBoard}, {"tbdata", ManyEntries(5000)}}}},
       "the turn start's tbdata holds 5000 entries; only the first 2 are used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    log_.sink().Clear();
    const std::size_t callsBefore = HostCalls();
    ASSERT_TRUE(Deliver(c.code, c.event));
    EXPECT_EQ(Warnings(c.warning), 1);
    // The first two entries were applied, nothing after them.
    EXPECT_EQ(player(0)->score(), 0);
    EXPECT_EQ(player(1)->score(), 1);
    EXPECT_LT(HostCalls() - callsBefore, 20u);
  }
}

TEST_F(EventBoundsTest, TableInfoSeatsAtMostTheBoundOfPlayers) {
  nlohmann::json table = testing::TableInfo();
  nlohmann::json& pi = table["data"]["pi"];
  for (int seat = 2; seat < 3000; ++seat)
    pi.push_back({{"si", seat}, {"ui", {{"_id", "x" + std::to_string(seat)}}}});
  ASSERT_TRUE(Deliver(1006, table));
  EXPECT_EQ(controller().players.size(), kMaxTableSeats);
  EXPECT_EQ(Warnings("the table info's pi holds 3000 entries"), 1);
}

TEST_F(EventBoundsTest, RefillStepsBeyondTheBoundAreNotPainted) {
  nlohmann::json steps = nlohmann::json::array();
  for (int i = 0; i < 10000; ++i)
    steps.push_back(kBoard);
  const nlohmann::json event = {{"data", {{"si", 0}, {"bfs", kBoard}, {"bsArray", steps}}}};
  const int passesBefore = DebugLines("Find Matches Called");
  // Unbounded, the steps would hold the queue for at least 50,000 frames.
  ASSERT_TRUE(Deliver(5024, event, 3000));
  EXPECT_EQ(DebugLines("Find Matches Called") - passesBefore, static_cast<int>(kMaxRefillSteps));
  EXPECT_EQ(Warnings("the move result's bsArray holds 10000 entries; only the first 100"), 1);
}

TEST_F(EventBoundsTest, EventTextBeyondTheBoundIsDroppedBeforeItIsQueued) {
  const std::string huge =
      nlohmann::json{{"data", {{"si", 0}, {"bfs", std::string(kMaxEventTextBytes, '1')}}}}.dump();
  const std::size_t callsBefore = HostCalls();
  ASSERT_TRUE(Deliver(5024, huge));
  EXPECT_EQ(Warnings("MORVA_LOGS event 5024 dropped: its text of"), 1);
  EXPECT_EQ(HostCalls(), callsBefore);
  // No line quotes the text.
  for (const auto& line : log_.sink().Lines())
    EXPECT_LT(line.text.size(), 1000u);
  // Just within the bound, the same event is processed.
  const std::string fits =
      nlohmann::json{
          {"data",
           {{"si", 0}, {"bfs", kBoard}, {"pad", std::string(kMaxEventTextBytes - 100, ' ')}}}}
          .dump();
  ASSERT_LE(fits.size(), kMaxEventTextBytes);
  ASSERT_TRUE(Deliver(5024, fits));
  EXPECT_GT(HostCalls(), callsBefore);
}

}  // namespace
}  // namespace duomatch
