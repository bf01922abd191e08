/*
 * Feeds table info, event 1006, to the event handler as JSON and checks what it leaves behind in
 * the players, the board, the HUD and the turn clock. The tests take the table from TableInfo(),
 * change the fields under test and send it with StartTable or Deliver; those that look at the
 * state between frames use SendEvent and Frames instead. Some queue a turn start, event 1012,
 * behind the table info, so that a Playing status proves the queue moved on. State carries over
 * from one delivery to the next within a test, so looping tests either rely on the order of their
 * cases or reset what they check.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "clock/turn_timer.h"
#include "host/game_event_handler.h"
#include "host/kalvo_utils.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "support/event_fixture.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::EventTaskTest;
using testing::TableInfo;

class TableInfoTest : public EventTaskTest {};

TEST_F(TableInfoTest, FirstTableInfoSeatsPlayersSetsTheTableAndBuildsTheBoard) {
  nlohmann::json table = TableInfo();
  table["data"]["nlsc"] = 2;
  table["data"]["spsc"] = 5;
  table["data"]["scc"] = 3;
  table["data"]["rjt"] = false;
  // Seat 1 gets a different number for score, moves and skips (40, 3, 1), so two fields read the
  // wrong way round cannot pass.
  table["data"]["pi"][1]["score"] = 40;
  table["data"]["pi"][1]["tc"] = 3;
  table["data"]["pi"][1]["TCount"] = 1;
  table["data"]["pi"][1]["ui"]["pp"] = "http://pic";
  // The payouts travel as an object with the keys "1" and "2" and are expected as two floats in
  // that order. 9.5 and 0.5 are exact in binary, so they can be compared for equality.
  table["data"]["payoutDistribution"] = {{"1", 9.5}, {"2", 0.5}};
  std::vector<std::int32_t> added;
  // The subscriptions must exist before StartTable, because the events are raised while the table
  // info is handled. The variables they capture are declared first and so outlive them.
  engine::ScopedSubscription s(GameEventHandler::onNewPlayerAdded,
                               [&](Player& p) { added.push_back(p.seatIndex); });
  int levels = 0;
  engine::ScopedSubscription b(GameEventHandler::onBoardDataRecieved,
                               [&](levelData&) { ++levels; });

  StartTable(table);

  const GameProperties& game = controller().Game;
  EXPECT_EQ(game.tableId, "table-1");
  EXPECT_EQ(game.maxSeat, 2);
  EXPECT_EQ(game.totalMovesCount, 10);
  EXPECT_EQ(game.normalCandyScore, 2);
  EXPECT_EQ(game.specialCandyScore, 5);
  EXPECT_EQ(game.specialCandyColor, 3);
  EXPECT_FALSE(game.hasUserRejoined);
  // boardInfo is a string that itself holds the level's JSON; it is kept as the same text, not as
  // a parsed object.
  EXPECT_EQ(GameProperties::levelJson, table["data"]["boardInfo"].get<std::string>());
  EXPECT_EQ(added, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(levels, 1);
  ASSERT_TRUE(handler().gti.has_value());
  EXPECT_EQ(handler().gti->data.payoutDistribution, (PayoutDistribution{9.5f, 0.5f}));
  EXPECT_FALSE(handler().GTI_FAILED);

  Player* them = player(1);
  ASSERT_NE(them, nullptr);
  EXPECT_EQ(them->uid, "them");
  EXPECT_EQ(them->score(), 40);
  EXPECT_EQ(them->moveCount(), 3);
  EXPECT_EQ(them->skips(), 1);
  EXPECT_EQ(them->profileUrl, "http://pic");
  EXPECT_EQ(them->name(), "Them");
  EXPECT_TRUE(them->isActive);
  // The HUD bound each seat's panel to its player.
  EXPECT_EQ(objects_.myPlayer->player, player(0));
  EXPECT_EQ(objects_.opponent->player, them);
  // Sixteen squares, row by row from the first row, with a slash between rows of four.
  EXPECT_EQ(Colours(), "0123/1230/2301/3012");
}

TEST_F(TableInfoTest, OwnSeatIsTheSeatOfTheLocalUserIdOtherwiseKept) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::string>> seats;
    std::int32_t expected;
  };
  // The order of the cases matters, as they share one controller. The first sets seat 1, and the
  // second must keep that 1 because neither id is "me". In the third "me" is listed at seat 0 and
  // again at seat 1, and the earlier entry wins.
  const Case cases[] = {
      {"second seat", {{0, "them"}, {1, "me"}}, 1},
      {"absent keeps the previous seat", {{0, "a"}, {1, "b"}}, 1},
      {"the first that matches", {{1, "x"}, {0, "me"}, {1, "me"}}, 0},
  };
  for (const Case& c : cases) {
    nlohmann::json table = TableInfo();
    table["data"]["pi"] = nlohmann::json::array();
    for (const auto& [si, uid] : c.seats)
      table["data"]["pi"].push_back({{"si", si}, {"ui", {{"_id", uid}}}});
    ASSERT_TRUE(Deliver(1006, table)) << c.name;
    EXPECT_EQ(controller().Game.selfSeatIndex, c.expected) << c.name;
  }
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Self Seat Index Updated 1"));
}

TEST_F(TableInfoTest, LaterTableInfoUpdatesPlayersInPlaceAndRepaintsTheBoard) {
  StartTable();
  // Kept to show that the second table info changes this same object; other code, such as the seat
  // panels, holds pointers to it.
  Player* first = player(1);
  int added = 0;
  // Subscribed after StartTable, so the two seats and the level of the first table info are not
  // counted.
  engine::ScopedSubscription s(GameEventHandler::onNewPlayerAdded, [&](Player&) { ++added; });
  int levels = 0;
  engine::ScopedSubscription b(GameEventHandler::onBoardDataRecieved,
                               [&](levelData&) { ++levels; });

  nlohmann::json table = TableInfo();
  table["data"]["pi"][1]["score"] = 12;
  table["data"]["pi"].push_back({{"si", 2}, {"ui", {{"_id", "late"}}}});
  table["data"]["bfs"] = "0123123023013010";  // square 15 differs
  ASSERT_TRUE(Deliver(1006, table));

  EXPECT_EQ(player(1), first);
  EXPECT_EQ(first->score(), 12);
  EXPECT_EQ(added, 1);  // only the new seat
  // The second table info raises no level event: the board stays and takes its new colours from
  // bfs. Square 15 is column 3 of row 3, which goes from 2 to 0.
  EXPECT_EQ(levels, 0);
  EXPECT_EQ(Colours(), "0123/1230/2301/3010");
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "ReSesetting Scene"));
}

TEST_F(TableInfoTest, RejoinHidesTheOverlayAndAnnouncesTheStartBeforeAnythingElse) {
  std::vector<std::string> order;
  // The entry also records whether the overlay is still up at that moment, so the one comparison
  // below checks both the order of the events and that the overlay was hidden before the start was
  // announced.
  engine::ScopedSubscription a(GameEventHandler::onGameStart, [&] {
    order.push_back(objects_.uiManager->loadingMenuShown ? "start, overlay" : "start");
  });
  engine::ScopedSubscription b(GameEventHandler::OnGtiReceived,
                               [&](const GTI&) { order.push_back("gti"); });
  nlohmann::json table = TableInfo();
  table["data"]["rjt"] = true;
  StartTable(table);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "gti"}));
  EXPECT_TRUE(controller().Game.hasUserRejoined);
}

TEST_F(TableInfoTest, UnreadableTableInfoReportsNullGtiAndAppliesNothing) {
  int received = 0;
  engine::ScopedSubscription s(GameEventHandler::OnGtiReceived, [&](const GTI&) { ++received; });
  // Passed as a string because the text is cut off after the first key and could not be built as a
  // JSON value.
  ASSERT_TRUE(Deliver(1006, std::string("{\"data\":")));
  EXPECT_EQ(NonFatals(), (std::vector<std::string>{"Null GTI"}));
  EXPECT_EQ(received, 0);
  EXPECT_FALSE(handler().gti.has_value());
  EXPECT_FALSE(handler().GTI_FAILED);  // a table info was started
  EXPECT_EQ(board(), nullptr);
  // The unreadable entry must leave the queue as well, or it would stay in front of later table
  // infos.
  EXPECT_TRUE(handler()._gtiQueue.empty());
}

// The turn the table says is running gets the time the server says is left, less the
// time the event spent on the way, bounded by the turn length only when a send time is
// given. Times are seconds; the task runs a few frames after delivery, hence no case
// sits within 0.1 s of a rounding step.
TEST_F(TableInfoTest, RunningTurnIsRestoredWithTheTimeLeft) {
  struct Case {
    const char* name;
    std::int32_t timer;
    std::int32_t stt;
    std::optional<double> sentAgo;      // none: no send time
    std::optional<std::int32_t> clock;  // none: no turn assigned
  };
  // The time left is rounded up: 10 - 3.2 = 6.8 gives 7, and 10 - 9.5 = 0.5 gives 1. At 0 or below
  // no turn is assigned. A send time 5 s ahead adds time, 10 + 5 = 15, which a turn length of 12
  // cuts to 12 and one of 20 leaves at 15. Without a send time 30 stays 30 even though the turn
  // length is 15.
  const Case cases[] = {
      {"3.2 s on the way", 10, 15, 3.2, 7},
      {"9.5 s on the way", 10, 15, 9.5, 1},
      {"exactly the time left", 10, 15, 10.0, std::nullopt},
      {"longer than the time left", 10, 15, 12.0, std::nullopt},
      {"bounded by the turn length", 30, 15, 0.0, 15},
      {"no send time, no bound", 30, 15, std::nullopt, 30},
      {"sent ahead of the local clock", 10, 12, -5.0, 12},
      {"sent ahead, within the turn length", 10, 20, -5.0, 15},
      {"no time left, no send time", 0, 15, std::nullopt, std::nullopt},
  };
  StartTable();
  for (const Case& c : cases) {
    // -1 marks a clock that was not touched, which 0 could not show. Status and turn index are
    // reset too, since the previous case may have left the very values this one expects.
    objects_.turnTimer->totalSec = -1;
    controller().SetGameStatus(GameState::PrepareGame);
    GameProperties::currTurnIndex = 0;
    nlohmann::json table = TableInfo();
    table["data"]["tst"] = "RoundStarted";
    // The running turn belongs to the opponent's seat, hence WaitingForNextTurn rather than
    // Playing when it is restored.
    table["data"]["tos"] = 1;
    table["data"]["Timer"] = c.timer;
    table["data"]["stt"] = c.stt;
    if (c.sentAgo) {
      // Taken just before delivery to keep the test's own delay small. Seconds become milliseconds
      // before the cast, so 3.2 turns into 3200 and keeps its fraction; a negative value gives a
      // time in the future.
      table["data"]["gtiSentTime"] =
          KalvoUtils::CurrentTimeMillis() - static_cast<std::int64_t>(*c.sentAgo * 1000);
    }
    ASSERT_TRUE(Deliver(1006, table)) << c.name;
    if (c.clock) {
      EXPECT_EQ(ClockSeconds(), static_cast<float>(*c.clock)) << c.name;
      EXPECT_EQ(GameProperties::currTurnIndex, 1) << c.name;
      EXPECT_EQ(controller().gameStatus(), GameState::WaitingForNextTurn) << c.name;
    } else {
      EXPECT_EQ(ClockSeconds(), -1.0f) << c.name;
      EXPECT_EQ(controller().gameStatus(), GameState::PrepareGame) << c.name;
    }
  }
  // The text stops before the measured time, which differs from run to run.
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "MORVA_LOGS,Time Left GTI 10 Time Passed "));
}

TEST_F(TableInfoTest, OnlyARunningRoundRestoresATurn) {
  // The last entry differs from "RoundStarted" in case alone, so the state must match exactly.
  // Timer is set to 10 below, so that a lack of time cannot be the reason why no turn starts.
  for (const char* state : {"", "WaitingForPlayers", "roundstarted"}) {
    nlohmann::json table = TableInfo();
    table["data"]["tst"] = state;
    table["data"]["Timer"] = 10;
    ASSERT_TRUE(Deliver(1006, table)) << state;
    EXPECT_NE(controller().gameStatus(), GameState::Playing) << state;
    EXPECT_EQ(ClockSeconds(), 0.0f) << state;
  }
  EXPECT_NE(board(), nullptr);
  EXPECT_NE(player(1), nullptr);
}

// Absurd send times must neither overflow nor hand out a turn longer than the table's.
TEST_F(TableInfoTest, ExtremeSendTimesStayWithinTheTurnLength) {
  StartTable();
  // Subtracting the smallest 64-bit value from the current time would overflow. It and 0 both mean
  // a message sent so long ago that nothing of the 10 s is left, so no turn is assigned. The
  // largest value lies far in the future and is held to the turn length of 15.
  const std::pair<std::int64_t, std::optional<float>> cases[] = {
      {std::numeric_limits<std::int64_t>::min(), std::nullopt},
      {0, std::nullopt},
      {std::numeric_limits<std::int64_t>::max(), 15.0f},
  };
  for (const auto& [sent, clock] : cases) {
    objects_.turnTimer->totalSec = -1;
    nlohmann::json table = TableInfo();
    table["data"]["tst"] = "RoundStarted";
    table["data"]["Timer"] = 10;
    table["data"]["gtiSentTime"] = sent;
    ASSERT_TRUE(Deliver(1006, table)) << sent;
    EXPECT_EQ(ClockSeconds(), clock.value_or(-1.0f)) << sent;
  }
}

TEST_F(TableInfoTest, LevelThatCannotBeBuiltIsReportedAndTheQueueMovesOn) {
  const std::string levels[] = {
      "not a level",
      testing::PlainLevel({}),  // no rows
      R"({"levelData":{"currentFieldIndex":3}})",
      // Readable levels whose board cannot be built: a ring of links, a layer count
      // beyond the type's variants.
      R"({"levelData":{"fields":[{"maxRows":1,"maxCols":1,"levelSquares":[
          {"teleportCoordinatesLinked":{"x":0,"y":0}}]}]}})",
      R"({"levelData":{"fields":[{"maxRows":1,"maxCols":2,"levelSquares":[
          {"block":4,"blockLayer":4},{}]}]}})",
      // Pieces handed out before a colour without a picture stops the build.
      R"({"levelData":{"fields":[{"maxRows":1,"maxCols":3,"levelSquares":[
          {"item":{"Color":0}},{"item":{"Color":1}},{"item":{"Color":7}}]}]}})",
  };
  // No piece may keep a square of the board that was given up.
  const auto piecesOnSquares = [] {
    // Counts the active pool entries whose piece still points to a square. The pool is shared and
    // outlives a board, so a build that stops halfway could leave such pieces behind.
    int count = 0;
    for (const ObjectPooler::PooledObject& entry : ObjectPooler::Instance()->pooledObjects) {
      if (entry.object && entry.object->activeSelf() && entry.item != nullptr &&
          entry.item->square != nullptr)
        ++count;
    }
    return count;
  };
  for (const std::string& level : levels) {
    // Reports add up over the loop, so each level is checked by the growth of the list: exactly
    // one more.
    const std::size_t before = NonFatals().size();
    nlohmann::json table = TableInfo();
    table["data"]["boardInfo"] = level;
    table["data"]["tst"] = "RoundStarted";
    table["data"]["Timer"] = 10;
    ASSERT_TRUE(Deliver(1006, table, 10)) << level;
    ASSERT_EQ(NonFatals().size(), before + 1) << level;
    // rfind with start position 0 can match at the very beginning alone, which makes this a
    // "starts with" test.
    EXPECT_EQ(NonFatals().back().rfind("VexelError ", 0), 0u) << NonFatals().back();
    EXPECT_EQ(board(), nullptr) << level;
    EXPECT_EQ(piecesOnSquares(), 0) << level;
    // The players were set up before the level was read; no turn runs without a board.
    EXPECT_NE(player(1), nullptr);
    EXPECT_EQ(ClockSeconds(), 0.0f) << level;
    // The next turn start asks for table info again and hands no turn out.
    const std::size_t asked = host_.CallsTo("sendGTIToServer").size();
    // The turn start needs the table id, as that is what the request for table info is sent with.
    ASSERT_TRUE(Deliver(1012, nlohmann::json{{"data", {{"nt", 0}, {"tbid", "table-1"}}}}));
    EXPECT_EQ(host_.CallsTo("sendGTIToServer").size(), asked + 1) << level;
    EXPECT_NE(controller().gameStatus(), GameState::Playing) << level;
    EXPECT_EQ(ClockSeconds(), 0.0f) << level;
  }
  // A good table info afterwards builds the board.
  StartTable();
}

TEST_F(TableInfoTest, FailureInTheGuardedSectionStillRestoresTheTurn) {
  StartTable();
  nlohmann::json table = TableInfo();
  // Applying the colours fails at the x and is reported once. Restoring the turn comes after that
  // section and must still happen: seat 0 is the local seat, so the status is Playing, and without
  // a send time the 8 s are used as they are.
  table["data"]["bfs"] = "01x3123023013012";  // not a colour at square 2
  table["data"]["tst"] = "RoundStarted";
  table["data"]["tos"] = 0;
  table["data"]["Timer"] = 8;
  ASSERT_TRUE(Deliver(1006, table));
  ASSERT_EQ(NonFatals().size(), 1u);
  EXPECT_NE(NonFatals()[0].find("ProcessGetTableInfo"), std::string::npos) << NonFatals()[0];
  EXPECT_EQ(ClockSeconds(), 8.0f);
  EXPECT_EQ(controller().gameStatus(), GameState::Playing);
}

TEST_F(TableInfoTest, FailureWithOnePlayerSkipsTheRestButNotTheBoard) {
  // The exception is thrown by a subscriber, in the middle of setting up seat 0. That seat's
  // player already exists but is not yet active, and seat 1 is never reached.
  engine::ScopedSubscription s(GameEventHandler::onNewPlayerAdded, [](Player& p) {
    if (p.seatIndex == 0)
      throw std::runtime_error("panel refused seat 0");
  });
  StartTable();
  ASSERT_EQ(NonFatals().size(), 1u);
  EXPECT_NE(NonFatals()[0].find("panel refused seat 0"), std::string::npos);
  EXPECT_NE(NonFatals()[0].find("SetupPlayersInfo"), std::string::npos);
  ASSERT_NE(player(0), nullptr);  // created before the failure
  EXPECT_FALSE(player(0)->isActive);
  EXPECT_EQ(player(1), nullptr);
}

TEST_F(TableInfoTest, BoardThatNeverComesUpHoldsTheQueue) {
  // A piece that never lands keeps the new board's start-up from ending.
  engine::ScopedSubscription s(GameEventHandler::onBoardDataRecieved,
                               [this](levelData&) { PieceAt(0, 0).falling = true; });
  // Both events are queued before any frame runs, so the turn start is waiting behind the table
  // info from the beginning.
  SendEvent(1006, TableInfo().dump());
  SendEvent(1012, nlohmann::json{{"data", {{"nt", 0}}}}.dump());
  Frames(300);
  EXPECT_FALSE(controller().levelLoaded);
  // The table info is still the running event after 300 frames. Its one task holds the queue, so
  // the turn start has not been able to set Playing.
  EXPECT_EQ(handler().RunningEventCode(), 1006);
  EXPECT_EQ(handler().GetFrameTaskCount(), 1);
  EXPECT_NE(controller().gameStatus(), GameState::Playing);

  PieceAt(0, 0).falling = false;
  Frames(10);
  EXPECT_TRUE(controller().levelLoaded);
  EXPECT_EQ(controller().gameStatus(), GameState::Playing);  // the turn start ran
  EXPECT_TRUE(QueueIdle());
}

// The host's reconnect notice can land in the frame between the board coming up and
// the table info looking at it: the table info still ends, and the events behind it run.
TEST_F(TableInfoTest, ReconnectNoticeAsTheBoardComesUpDoesNotHoldTheQueue) {
  engine::ScopedSubscription s(GameEventHandler::onBoardDataRecieved,
                               [this](levelData&) { PieceAt(0, 0).falling = true; });
  SendEvent(1006, TableInfo().dump());
  SendEvent(1012, nlohmann::json{{"data", {{"nt", 0}}}}.dump());
  Frames(10);
  ASSERT_FALSE(controller().levelLoaded);
  PieceAt(0, 0).falling = false;
  // Goes one frame at a time to stop right after the board came up, before the table info's task
  // has looked at it. The limit of 60 keeps a board that never loads from hanging the test.
  for (int frame = 0; frame < 60 && !controller().levelLoaded; ++frame)
    Frames(1);
  ASSERT_TRUE(controller().levelLoaded);
  // Without this the notice could arrive after the table info had ended, and the test would pass
  // without touching the case it is for.
  ASSERT_EQ(handler().RunningEventCode(), 1006);
  Listener()->ConnectionRetry(true);
  EXPECT_EQ(controller().gameStatus(), GameState::Reconnecting);

  Frames(10);
  EXPECT_TRUE(QueueIdle());
  EXPECT_EQ(controller().gameStatus(), GameState::Playing);  // the turn start ran
}

}  // namespace
}  // namespace duomatch
