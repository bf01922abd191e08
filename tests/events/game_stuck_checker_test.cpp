#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "host/game_event_handler.h"
#include "host/game_stuck_checker.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "support/event_fixture.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::EventTaskTest;
using testing::Report;
using testing::TableInfo;

class GameStuckCheckerTest : public EventTaskTest {
 protected:
  GameStuckChecker* checker() const { return objects_.stuckChecker; }
  // Runs frames until `seconds` of game time have passed since the scene was built.
  void RunUntil(double seconds) {
    while (engine::Time::time() < seconds)
      Frames(1);
  }
  std::vector<Report> Stuck() const { return Reports("BOARD_STATE_NOT_CHANGED"); }
  // The NetworkState part of a report's meta data.
  static std::string NetworkText(const Report& report) {
    const std::string key = " NetworkState ";
    const std::size_t from = report.metaData.find(key) + key.size();
    return report.metaData.substr(from, report.metaData.find(' ', from) - from);
  }
};

TEST_F(GameStuckCheckerTest, PeriodFromTheHostDecidesWhenAnUnchangedBoardIsReported) {
  Listener()->setGamePlayParams("me", 0, 15, "en", true, true, true, 45);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Setting game Check timer to 45"));
  StartTable();
  // The first sample, at 3 s, sees the new board and restarts the countdown.
  RunUntil(47.5);
  EXPECT_TRUE(Stuck().empty());
  RunUntil(48.5);
  const std::vector<Report> reports = Stuck();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].tableId, "table-1");
  EXPECT_EQ(reports[0].clientState, "0123123023013012");
  EXPECT_EQ(reports[0].serverState, "");
  const std::string network = NetworkText(reports[0]);
  EXPECT_EQ(reports[0].metaData, "User me , for 45 seconds NetworkState " + network +
                                     " coroutineQueue 0 isBoardInView True");
  EXPECT_GE(network.size(), 44u) << network;
  EXPECT_LE(network.size(), 45u) << network;
  EXPECT_EQ(network.find_first_not_of('1'), std::string::npos) << network;
  // An unchanged board is reported once per period.
  RunUntil(92.5);
  EXPECT_EQ(Stuck().size(), 1u);
  RunUntil(93.5);
  EXPECT_EQ(Stuck().size(), 2u);
}

// A period below 1 s would report every frame: it turns the watchdog off, with one
// warning per such call, until a usable period comes.
TEST_F(GameStuckCheckerTest, PeriodBelowOneSecondTurnsTheWatchdogOff) {
  for (std::int32_t period : {0, -3}) {
    log_.sink().Clear();
    Listener()->setGamePlayParams("me", 0, 15, "en", true, true, true, period);
    EXPECT_EQ(log_.sink().Count(LogLevel::Warning, "below 1 s"), 1) << period;
    EXPECT_TRUE(checker()->IsOff()) << period;
  }
  StartTable();
  RunUntil(60);
  EXPECT_TRUE(Stuck().empty());
  EXPECT_EQ(log_.sink().Count(LogLevel::Warning, "below 1 s"), 1);

  Listener()->setGamePlayParams("me", 0, 15, "en", true, true, true, 2);
  EXPECT_FALSE(checker()->IsOff());
  RunUntil(67);
  ASSERT_FALSE(Stuck().empty());
  EXPECT_EQ(Stuck()[0].metaData.rfind("User me , for 2 seconds ", 0), 0u) << Stuck()[0].metaData;
}

TEST_F(GameStuckCheckerTest, NetworkTextMarksTheSecondsSpentReconnecting) {
  StartTable();
  RunUntil(10);
  Listener()->ConnectionRetry(true);
  RunUntil(15);
  controller().SetGameStatus(GameState::WaitingForNextTurn);
  RunUntil(35);
  const std::vector<Report> reports = Stuck();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].metaData.rfind("User me , for 30 seconds NetworkState ", 0), 0u);
  const std::string network = NetworkText(reports[0]);
  EXPECT_GE(network.size(), 29u) << network;
  EXPECT_LE(network.size(), 30u) << network;
  // About the five seconds from 10 s on, in one stretch.
  const auto zeros = std::count(network.begin(), network.end(), '0');
  EXPECT_GE(zeros, 4) << network;
  EXPECT_LE(zeros, 6) << network;
  EXPECT_EQ(network.find_last_of('0') - network.find_first_of('0') + 1,
            static_cast<std::size_t>(zeros))
      << network;
}

TEST_F(GameStuckCheckerTest, TableInfoRestartsTheCountdownAndClearsTheNetworkText) {
  StartTable();
  RunUntil(20);
  ASSERT_TRUE(Deliver(1006, TableInfo()));
  EXPECT_TRUE(checker()->networkStability.empty());
  RunUntil(49.5);
  EXPECT_TRUE(Stuck().empty());
  RunUntil(51);
  EXPECT_EQ(Stuck().size(), 1u);
}

// Changes are seen only at the samples, every 3 s.
TEST_F(GameStuckCheckerTest, OnlyTheBoardAtEachSampleCounts) {
  struct Case {
    const char* name;
    bool differsAtSamples;
    std::size_t reports;
  };
  const Case cases[] = {
      {"changes between samples, the same at each", false, 1},
      {"different at each sample", true, 0},
  };
  for (const Case& c : cases) {
    BuildScene();
    Frames(1);
    SendParams("me", "en");
    StartTable();
    Item& piece = PieceAt(0, 0);
    int samples = 0;
    float lastTimer = checker()->tempTimer;
    while (engine::Time::time() < 36) {
      if (checker()->tempTimer > lastTimer)
        ++samples;  // a sample was taken in the last frame
      lastTimer = checker()->tempTimer;
      // Between samples the board is changed in the middle of each interval only.
      const bool midInterval = checker()->tempTimer > 1.0f && checker()->tempTimer < 2.0f;
      const bool alternate = c.differsAtSamples ? samples % 2 == 1 : midInterval;
      piece.SetColor(alternate ? 1 : 0);
      Frames(1);
    }
    EXPECT_EQ(Stuck().size(), c.reports) << c.name;
  }
}

TEST_F(GameStuckCheckerTest, WithoutABoardTheReportSaysNothingAboutTheView) {
  RunUntil(29.5);
  EXPECT_TRUE(Stuck().empty());
  RunUntil(30.5);
  const std::vector<Report> reports = Stuck();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].tableId, "");
  EXPECT_EQ(reports[0].clientState, "");
  const std::string tail = " coroutineQueue 0 isBoardInView ";
  ASSERT_GE(reports[0].metaData.size(), tail.size());
  EXPECT_EQ(reports[0].metaData.substr(reports[0].metaData.size() - tail.size()), tail);
}

TEST_F(GameStuckCheckerTest, AStuckQueueIsReportedWithItsWaitingEvents) {
  // A piece that never lands keeps the table info waiting for its board.
  engine::ScopedSubscription s(GameEventHandler::onBoardDataRecieved,
                               [this](levelData&) { PieceAt(0, 0).falling = true; });
  SendEvent(1006, TableInfo().dump());
  SendEvent(1012, nlohmann::json{{"data", {{"nt", 0}}}}.dump());
  RunUntil(34);
  const std::vector<Report> reports = Stuck();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].metaData.find(" coroutineQueue 1 isBoardInView "), std::string::npos)
      << reports[0].metaData;
}

TEST_F(GameStuckCheckerTest, WithoutAHostTheTimersRunOnAndNothingIsSent) {
  BuildScene(/*withHost=*/false);
  RunUntil(31);
  EXPECT_TRUE(host_.Calls().empty());
  // The period ended and the countdown restarted.
  EXPECT_GT(checker()->tempStateChecker.load(), 28.0f);
  EXPECT_LE(checker()->networkStability.size(), 2u);
}

}  // namespace
}  // namespace duomatch
