// The host's thread and the main thread meet only at the event entry, the main-thread
// queue and the values the host's calls write. This hammers all of them at once; under
// ThreadSanitizer any unsynchronised access fails the run.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/prefs_manager.h"
#include "host/game_event_handler.h"
#include "match/candy_board.h"
#include "support/match_fixture.h"

namespace duomatch {
namespace {

engine::Task CountingTask(std::atomic<int>* done) {
  co_await engine::NextFrame();
  done->fetch_add(1);
}

class HostThreadHammerTest : public testing::MatchFixture {};

TEST_F(HostThreadHammerTest, ListenerCallsFromHostThreadWhileFramesRun) {
  Frames(1);
  GameplayVexelListener* listener = Listener();
  ASSERT_NE(listener, nullptr);
  listener->setGamePlayParams("me", 0, 15, "en", true, true, false, 30);
  std::atomic<int> done{0};
  objects_.gameEventHandler->SetEventTask(1012,
                                          [&done](std::string) { return CountingTask(&done); });

  constexpr int kEvents = 300;
  std::atomic<bool> hostFinished{false};
  std::thread hostThread([&] {
    for (int i = 0; i < kEvents; ++i) {
      listener->javaToVexelGamePlaySocketEvent(1012,
                                               "{\"data\":{\"nt\":" + std::to_string(i % 2) + "}}");
      listener->javaToVexelGamePlaySocketEvent(1013, "{}");
      listener->UpdateSkew("me", i);
      if (i % 50 == 0) {
        listener->ConnectionRetry(true);
        listener->setGamePlayParams("me", i, 15, i % 100 == 0 ? "hi" : "en", i % 2 == 0, true,
                                    false, 30);
      }
    }
    hostFinished.store(true);
  });
  while (!hostFinished.load())
    Frames(1);
  hostThread.join();
  for (int i = 0; i < 4 * kEvents && done.load() < kEvents; ++i)
    Frames(1);
  EXPECT_EQ(done.load(), kEvents);
  EXPECT_TRUE(objects_.gameEventHandler->wasReconnecting.load());
  EXPECT_EQ(GameProperties::skew.load(), kEvents - 1);
  EXPECT_TRUE(PrefsManager::GetBool(PrefsManager::MUSIC_KEY));  // the last call, i = 250
}

}  // namespace
}  // namespace duomatch
