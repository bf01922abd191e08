/*
 * Drives the path of a host event from the listener call, through the main-thread queue and the
 * event handler, to the task or notification it causes. Most tests send parameters with a user id
 * first, because events are dropped without one, then send events and run a chosen number of
 * frames. Recording tasks replace the real ones, so the order of their start and end entries shows
 * how events were queued, discarded or run. Other tests cover what is applied directly within a
 * host call, pausing and resuming, error reporting, logging and stored preferences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/custom_log.h"
#include "engine/prefs_manager.h"
#include "engine/task.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/response_codes.h"
#include "host/vexel_thread.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "scoring/score_manager.h"
#include "support/event_test_hook.h"
#include "support/match_fixture.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::LogLevel;

// Event tasks of the tests' own: each records its start and end and waits `frames`.
struct TaskLog {
  std::vector<std::string> entries;
};

// The name is taken by value so that the coroutine keeps its own copy across frames; the log is
// only pointed to and must outlive the task. With frames at 0 it runs through without waiting. A
// failing task leaves a start entry but no end entry.
engine::Task RecordingTask(TaskLog* log, std::string name, int frames, bool fail) {
  log->entries.push_back("start " + name);
  for (int i = 0; i < frames; ++i)
    co_await engine::NextFrame();
  if (fail)
    throw std::runtime_error("task " + name + " failed");
  log->entries.push_back("end " + name);
}

// Records how long the turn-started running list is during its first step, then fails.
engine::Task ProbeThenFail(GameEventHandler* handler, std::vector<std::size_t>* seen) {
  // Read before the first wait, so the value shows whether the handler listed the task before
  // running its body.
  seen->push_back(handler->_utsQueue.size());
  // Two waits leave a gap between the first step and the failure in which a test can inspect the
  // running list.
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  throw std::runtime_error("probe failed");
}

// Starts each test with a built scene whose controller has already registered with the host, so a
// test can use the listener straight away.
class EventFlowTest : public testing::MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    Frames(1);  // the controller starts: registers with the host
  }

  GameEventHandler& handler() { return *objects_.gameEventHandler; }

  // Every queued code gets a task that names itself after the event's JSON.
  void InstallRecordingTasks(int frames) {
    for (std::int32_t code : {1006, 1012, 1014, 5024}) {
      // The event's JSON doubles as the task's name, so tests send plain words such as "A" instead
      // of real payloads. A text containing "fail" makes the task throw.
      handler().SetEventTask(code, [this, frames](std::string json) {
        return RecordingTask(&log, json, frames, json.find("fail") != std::string::npos);
      });
    }
  }

  TaskLog log;
};

TEST_F(EventFlowTest, StartRegistersWithHostThenAnnouncesRoom) {
  // The exact list also fixes the order: the callback is handed over before the room is announced
  // as ready.
  EXPECT_EQ(host_.MethodNames(), (std::vector<std::string>{"setVexelCallback", "onRoomReady"}));
  EXPECT_NE(Listener(), nullptr);
  EXPECT_TRUE(objects_.uiManager->loadingMenuShown);
  // Before the host's parameter call the translator answers in Hindi.
  EXPECT_EQ(objects_.uiManager->loadingText, "खेल शुरू");
}

TEST_F(EventFlowTest, WithoutHostNothingIsCalledAndNoBridgeExists) {
  // Replaces the scene that SetUp built. The call record must be empty afterwards, although the
  // first scene has already made its two calls.
  BuildScene(/*withHost=*/false);
  Frames(1);
  EXPECT_TRUE(host_.Calls().empty());
  EXPECT_EQ(objects_.candyBoard->javaBridge, nullptr);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "JavaBridge not created"));
}

// The controller and scoring hear the host's notifications through their links while
// enabled only, and once each after coming back.
TEST_F(EventFlowTest, DisabledControllerAndScoringStopHearingTheHostAndComeBackOnce) {
  CandyBoard& board = *objects_.candyBoard;
  ScoreManager& scoring = *objects_.scoreManager;
  // Baselines are taken from the running scene because other objects may listen to the same
  // events; the checks below compare differences, not absolute counts.
  const std::size_t boardData = GameEventHandler::onBoardDataRecieved.Count();
  const std::size_t params = JavaBridge::onGameParamsSet.Count();
  const std::size_t tables = GameEventHandler::OnGtiReceived.Count();
  const std::size_t scores = GameEventHandler::onScoreReceived.Count();

  board.SetEnabled(false);
  scoring.SetEnabled(false);
  EXPECT_EQ(GameEventHandler::onBoardDataRecieved.Count(), boardData - 1);
  EXPECT_EQ(JavaBridge::onGameParamsSet.Count(), params - 1);
  EXPECT_EQ(GameEventHandler::OnGtiReceived.Count(), tables - 1);
  EXPECT_EQ(GameEventHandler::onScoreReceived.Count(), scores - 1);
  // The game-start event sets alpha to 1 when the board hears it, so 0 serves as a marker that it
  // did not.
  board.alpha = 0;
  engine::EventTestHook::Raise(GameEventHandler::onGameStart);
  EXPECT_EQ(board.alpha, 0);
  GTI table;
  // A value to look for: a listening score manager copies it into normalCandyScore.
  table.data.nlsc = 7;
  engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, table);
  EXPECT_NE(scoring.normalCandyScore, 7);

  board.SetEnabled(true);
  scoring.SetEnabled(true);
  // Matching the baseline exactly catches a double subscription as well as a missing one.
  EXPECT_EQ(GameEventHandler::onBoardDataRecieved.Count(), boardData);
  EXPECT_EQ(JavaBridge::onGameParamsSet.Count(), params);
  EXPECT_EQ(GameEventHandler::OnGtiReceived.Count(), tables);
  EXPECT_EQ(GameEventHandler::onScoreReceived.Count(), scores);
  engine::EventTestHook::Raise(GameEventHandler::onGameStart);
  EXPECT_EQ(board.alpha, 1);
  engine::EventTestHook::Raise(GameEventHandler::OnGtiReceived, table);
  EXPECT_EQ(scoring.normalCandyScore, 7);
}

TEST_F(EventFlowTest, ParameterCallAppliesEverythingInOrder) {
  std::vector<std::string> order;
  // Each subscriber records the state visible at the moment it is called, not just its argument.
  // This proves that a value is stored before its notification goes out; a preference not yet
  // written would show as -1.
  engine::ScopedSubscription a(LanguageTranslator::OnLanguageChanged, [&] {
    order.push_back("language " + std::to_string(LanguageTranslator::Instance().languageKey));
  });
  engine::ScopedSubscription b(JavaBridge::onMusicGet, [&](bool on) {
    order.push_back("music " + std::to_string(on) + " stored " +
                    std::to_string(prefs_.GetInt("Muisc").value_or(-1)));
  });
  engine::ScopedSubscription c(JavaBridge::onSoundGet, [&](bool on) {
    order.push_back("sound " + std::to_string(on) + " stored " +
                    std::to_string(prefs_.GetInt("Sound").value_or(-1)));
  });
  engine::ScopedSubscription d(JavaBridge::onGameStuckThresholdReceived, [&](std::int32_t s) {
    order.push_back("stuck " + std::to_string(s) + " log " +
                    std::to_string(CustomLog::isLogginEnabled.load()));
  });
  engine::ScopedSubscription e(JavaBridge::onGameParamsSet, [&] { order.push_back("set"); });
  // The three flags are music, sound and logging in that order, giving "music 0", "sound 1" and
  // "log 0" below. The other numbers are the skew, the slow-table timer and the stuck threshold.
  Listener()->setGamePlayParams("u1", -250, 20, "EN", false, true, false, 45);
  EXPECT_EQ(order, (std::vector<std::string>{"language 0", "music 0 stored 0", "sound 1 stored 1",
                                             "stuck 45 log 0", "set"}));
  EXPECT_EQ(objects_.candyBoard->Game.myUid(), "u1");
  EXPECT_EQ(GameProperties::skew.load(), -250);
  EXPECT_EQ(GameProperties::SLOW_TABLE_TIMER.load(), 20);
}

TEST_F(EventFlowTest, LanguageKeyIsEnglishOnlyForEnInAnyCase) {
  // The whole string has to match: "english" and " en" with its leading space both give key 1, as
  // does an empty language.
  const std::pair<const char*, int> cases[] = {{"en", 0}, {"EN", 0},      {"En", 0}, {"hi", 1},
                                               {"", 1},   {"english", 1}, {" en", 1}};
  for (const auto& [lang, key] : cases) {
    SendParams("me", lang);
    EXPECT_EQ(LanguageTranslator::Instance().languageKey.load(), key) << '"' << lang << '"';
  }
}

TEST_F(EventFlowTest, EventsBeforeAUserIdAreDroppedNotDeferred) {
  InstallRecordingTasks(0);
  int seen = 0;
  engine::ScopedSubscription s(GameEventHandler::onNewEventRecieved, [&] { ++seen; });
  // An empty user id counts as none. "early" then raises no notification and starts no task, and
  // it does not turn up later once "me" is set.
  SendParams("");
  SendEvent(1012, "early");
  Frames(3);
  EXPECT_EQ(seen, 0);
  EXPECT_TRUE(log.entries.empty());
  SendParams("me");
  SendEvent(1012, "late");
  Frames(3);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start late", "end late"}));
}

TEST_F(EventFlowTest, QueuedEventsRunOneAfterAnotherEachToItsEnd) {
  // Three waits per task make any overlap visible: if B started before A had finished, its start
  // entry would come before "end A".
  InstallRecordingTasks(3);
  SendParams();
  SendEvent(5024, "A");
  SendEvent(5024, "B");  // both arrive in the same frame
  SendEvent(1012, "C");
  Frames(1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start A"}));
  // A has left the waiting queue and is running, so only B and C are counted.
  EXPECT_EQ(handler().GetFrameTaskCount(), 2);  // the running task is not counted
  Frames(20);
  EXPECT_EQ(log.entries,
            (std::vector<std::string>{"start A", "end A", "start B", "end B", "start C", "end C"}));
}

TEST_F(EventFlowTest, RunningListHoldsTheTaskFromItsFirstStepUntilItFails) {
  SendParams();
  std::vector<std::size_t> seenInFirstStep;
  handler().SetEventTask(1012, [this, &seenInFirstStep](std::string) {
    return ProbeThenFail(&handler(), &seenInFirstStep);
  });
  SendEvent(1012, "{}");
  Frames(2);
  // One entry, not zero: the task was already in the list when its body began.
  EXPECT_EQ(seenInFirstStep, (std::vector<std::size_t>{1}));
  // After two frames the probe is still waiting, so the list and the running code both refer to
  // it.
  EXPECT_EQ(handler()._utsQueue.size(), 1u);
  EXPECT_EQ(handler().RunningEventCode(), 1012);
  Frames(3);
  // A task that throws must be removed like one that finishes, or the handler would go on
  // reporting it as running.
  EXPECT_TRUE(handler()._utsQueue.empty());
  EXPECT_FALSE(handler().RunningEventCode().has_value());
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Error, "probe failed"));
  // The failure ended only that task: the next event is processed normally.
  InstallRecordingTasks(0);
  SendEvent(1012, "next");
  Frames(4);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start next", "end next"}));
}

TEST_F(EventFlowTest, LeaveAndBootValueActAtOnceWhileAQueuedTaskPlays) {
  // Ten waits are more than the three frames this test runs, so the replay is still playing when
  // the other events are handled.
  InstallRecordingTasks(10);
  SendParams();
  std::vector<std::string> order;
  handler().SetLeaveHandler([&](const std::string&) { order.push_back("leave"); });
  engine::ScopedSubscription a(GameEventHandler::OnBootValueCollected,
                               [&] { order.push_back("boot"); });
  engine::ScopedSubscription b(GameEventHandler::onGameStart, [&] { order.push_back("start"); });
  SendEvent(5024, "replay");
  Frames(2);
  SendEvent(1009, "{}");
  // The text is deliberately not JSON: the boot notification has to go out whatever the payload
  // holds.
  SendEvent(1015, "not json at all");
  SendEvent(1013, "{}");
  Frames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"leave", "boot", "start"}));
  EXPECT_FALSE(objects_.uiManager->loadingMenuShown);
  // There is no "end replay" yet, which proves that the three events did not wait for the queued
  // task.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start replay"}));
}

TEST_F(EventFlowTest, UnlistedCodePassesTheEntryAndIsDroppedAtDispatch) {
  InstallRecordingTasks(0);
  SendParams();
  int seen = 0;
  engine::ScopedSubscription s(GameEventHandler::onNewEventRecieved, [&] { ++seen; });
  SendEvent(4242, "{}");
  SendEvent(1020, "{}");
  Frames(2);
  // The new-event notification is raised for both codes, although neither has a task and nothing
  // is queued for them.
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(handler().GetFrameTaskCount(), 0);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(EventFlowTest, PausedTurnStartsDiscardWhatIsWaiting) {
  InstallRecordingTasks(0);
  SendParams();
  // No frame runs between pause and resume here, so only the arrival of events can change what is
  // waiting.
  handler().OnApplicationPause(true);
  SendEvent(5024, "A");
  SendEvent(1012, "B");  // discards A
  SendEvent(5024, "C");
  SendEvent(1012, "D");  // discards B and C
  // Code 1014 is not a turn start and discards nothing, so D survives and plays before E.
  SendEvent(1014, "E");
  handler().OnApplicationPause(false);
  Frames(8);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start D", "end D", "start E", "end E"}));
  // The flag stays set after the resume.
  EXPECT_TRUE(handler().wasInBackground);
}

// A host may go on running frames while the app is paused: the events still wait in
// the queue, so the turn starts that arrive meanwhile discard what waits before them.
TEST_F(EventFlowTest, PausedFramesRunNoEventAndTheDiscardRulesHold) {
  InstallRecordingTasks(0);
  SendParams();
  std::vector<std::string> atOnce;
  handler().SetLeaveHandler([&](const std::string& json) { atOnce.push_back(json); });
  handler().OnApplicationPause(true);
  SendEvent(5024, "A");
  // A must still be waiting after these frames, otherwise B would have nothing to discard.
  Frames(5);
  // A leave event normally acts at once, but while paused it waits like the others and can be
  // discarded like them.
  SendEvent(1009, "L");
  SendEvent(1012, "B");  // discards A and L
  Frames(5);
  // M arrives after the turn start B, and C discards nothing, so M is still there to reach the
  // leave handler on resume.
  SendEvent(1009, "M");
  SendEvent(1014, "C");
  Frames(5);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(atOnce.empty());
  // Paused events are held before dispatch, so they have not yet become entries in the task queue.
  EXPECT_EQ(handler().GetFrameTaskCount(), 0);
  handler().OnApplicationPause(false);
  Frames(8);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start B", "end B", "start C", "end C"}));
  EXPECT_EQ(atOnce, (std::vector<std::string>{"M"}));
}

TEST_F(EventFlowTest, PausedTableInfoStopsTurnStartsFromDiscarding) {
  InstallRecordingTasks(0);
  SendParams();
  handler().OnApplicationPause(true);
  // Table info marks itself as pending, and while that mark is set a turn start keeps what waits
  // before it. Without it, U would discard T as B discards A in the tests above.
  SendEvent(1006, "T");
  SendEvent(1012, "U");
  EXPECT_TRUE(handler().isGtiPending.load());
  handler().OnApplicationPause(false);
  Frames(8);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start T", "end T", "start U", "end U"}));
}

TEST_F(EventFlowTest, ResumeAsksARunningLoopToLookAgainUnlessAMoveResultWaits) {
  SendParams();
  CandyBoard& board = *objects_.candyBoard;
  // Stands in for a match search in progress; on resume it is asked to check once more.
  board.FindMatchesStarted = true;
  handler().OnApplicationPause(true);
  handler().OnApplicationPause(false);
  EXPECT_TRUE(board.checkMatchesAgain);

  board.checkMatchesAgain = false;
  // Puts a move result directly into the queue. No frame runs before the resume, so it is still
  // waiting when the handler decides, and the flag must stay clear.
  handler().frameTaskQueue.push_back(QueueHolder{RecordingTask(&log, "M", 0, false), 5024});
  handler().OnApplicationPause(true);
  handler().OnApplicationPause(false);
  EXPECT_FALSE(board.checkMatchesAgain);
}

// The queue registers itself when it is created: asking for one again makes none, and
// the count at resume gives the last batch's real length.
TEST_F(EventFlowTest, MainThreadQueueIsMadeOnceAndCountsItsLastBatch) {
  // Counts root objects by name, so a second holder would be noticed even if the static instance
  // still pointed to the first.
  auto holders = [this] {
    return std::count_if(
        scene_->roots().begin(), scene_->roots().end(),
        [](const engine::GameObject* o) { return o->name() == "MainThreadExecuter"; });
  };
  ASSERT_EQ(holders(), 1);
  EXPECT_EQ(VexelThread::instance.get(), scene_->FindObjectOfType<VexelThread>());
  VexelThread::initVexelThread(false);
  EXPECT_EQ(holders(), 1);

  SendParams();
  for (int i = 0; i < 3; ++i)
    SendEvent(1013, "{}");
  // One frame takes all three actions as a single batch, which leaves 0 in the queue and 3 in the
  // copy. The copy's count must still be there at resume, after the actions have run.
  Frames(1);
  handler().OnApplicationPause(true);
  handler().OnApplicationPause(false);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Action Update Queue Count 0 Copy count 3"));
}

TEST_F(EventFlowTest, DoOnExceptionReportsToHostAndLogsError) {
  handler().DoOnException(std::runtime_error("bad seat"), "turn start");
  auto reports = host_.CallsTo("logNonFatalToFirebase");
  ASSERT_EQ(reports.size(), 1u);
  const auto& text = std::get<std::string>(reports[0].args[0]);
  // Searching backwards from position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(text.rfind("VexelError bad seat on processing events ", 0), 0u) << text;
  EXPECT_EQ(text.back(), ' ');
  EXPECT_NE(text.find("turn start"), std::string::npos);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Error, "Excetption "));
}

TEST_F(EventFlowTest, ConnectionRetryAndSkewActWithinTheCall) {
  // No frames are run in this test: the effects must be there as soon as each host call returns.
  Listener()->ConnectionRetry(false);
  EXPECT_EQ(objects_.candyBoard->gameStatus(), GameState::PrepareGame);
  EXPECT_FALSE(handler().wasReconnecting.load());
  Listener()->ConnectionRetry(true);
  EXPECT_EQ(objects_.candyBoard->gameStatus(), GameState::Reconnecting);
  EXPECT_TRUE(handler().wasReconnecting.load());
  // An empty user id does not keep the skew from being stored, unlike events, which need an id.
  Listener()->UpdateSkew("", -1200);
  EXPECT_EQ(GameProperties::skew.load(), -1200);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "MORVA_LOGS updating skew -1200, UID "));
}

TEST_F(EventFlowTest, AFailingActionDoesNotStopTheRestOfItsBatch) {
  std::vector<int> ran;
  VexelThread::executeInUpdate([&] { ran.push_back(1); });
  // The exception must be caught around each single action; caught around the whole batch, it
  // would lose the 3.
  VexelThread::executeInUpdate([] { throw std::runtime_error("boom"); });
  VexelThread::executeInUpdate([&] { ran.push_back(3); });
  Frames(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Error, "boom"));
  // An empty action is refused at the call itself, so the error reaches the caller and not a later
  // frame.
  EXPECT_THROW(VexelThread::executeInUpdate(nullptr), std::invalid_argument);
}

TEST_F(EventFlowTest, LogSwitchOffSilencesEveryLevel) {
  CustomLog::isLogginEnabled.store(false);
  // Drops the lines written during start-up, so anything found below comes from the three calls.
  log_.sink().Clear();
  CustomLog::Log("d", LogType::debug);
  CustomLog::Log("w", LogType::warning);
  CustomLog::Log("e", LogType::error);
  EXPECT_TRUE(log_.sink().Lines().empty());
}

TEST_F(EventFlowTest, PreferencesDefaultsAndEncoding) {
  // Nothing has been written by this test yet, so these are the defaults: the switches read as on
  // and the match count as 0.
  EXPECT_TRUE(PrefsManager::GetBool("Sound"));
  EXPECT_TRUE(PrefsManager::GetBool("Muisc"));
  EXPECT_TRUE(PrefsManager::GetBool("Vibration"));
  EXPECT_EQ(PrefsManager::GetInt("MatchCount"), 0);
  EXPECT_EQ(PrefsManager::GetSoundPrefs(), 1);
  PrefsManager::IncrementMatchCount();
  PrefsManager::IncrementMatchCount();
  EXPECT_EQ(PrefsManager::GetInt("MatchCount"), 2);
  // Flags are stored as integers. Reading 5 as true shows that on is not limited to the value 1,
  // while SetBool writes false as 0.
  prefs_.SetInt("Sound", 5);
  EXPECT_TRUE(PrefsManager::GetBool("Sound"));
  PrefsManager::SetBool("Vibration", false);
  EXPECT_EQ(prefs_.GetInt("Vibration"), 0);
  EXPECT_FALSE(PrefsManager::GetBool("Vibration"));
}

}  // namespace
}  // namespace duomatch
