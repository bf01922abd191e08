// The host's thread keeps calling the listener while Modules are created, run and
// destroyed on the main thread: no call may reach a module that is being freed. Under
// AddressSanitizer or ThreadSanitizer any such access fails the run.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "duomatch/duomatch.h"
#include "support/match_fixture.h"
#include "support/recording_host.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

GameplayVexelListener* LastListener(const testing::RecordingHost& host) {
  GameplayVexelListener* listener = nullptr;
  for (const testing::HostCall& call : host.CallsTo("setVexelCallback")) {
    if (auto* handed = std::get_if<GameplayVexelListener*>(&call.args.at(0)))
      listener = *handed;
  }
  return listener;
}

TEST(ModuleLifetimeTest, HostCallsWhileModulesComeAndGo) {
  testing::ResetModuleStatics();
  testing::ScopedVirtualClock clock;
  testing::ScopedLogCapture log;
  testing::RecordingHost host;
  ModuleOptions options;
  options.host = &host;

  std::atomic<GameplayVexelListener*> listener{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0};
  std::thread hostThread([&] {
    while (!stop.load()) {
      GameplayVexelListener* l = listener.load();
      if (l == nullptr) {
        std::this_thread::yield();
        continue;
      }
      l->setGamePlayParams("me", 0, 15, "en", true, true, false, 30);
      l->javaToVexelGamePlaySocketEvent(1012, R"({"data":{"nt":0}})");
      l->UpdateSkew("me", 1);
      l->ConnectionRetry(true);
      calls.fetch_add(1);
    }
  });
  for (int round = 0; round < 20; ++round) {
    Module module(options);
    module.Frame(1.0 / 60);
    listener.store(LastListener(host));
    for (int frame = 0; frame < 5; ++frame) {
      clock.clock().Advance(1.0 / 60);
      module.Frame(1.0 / 60);
    }
  }  // each module is destroyed while the host's thread goes on calling
  const int before = calls.load();
  while (calls.load() < before + 10)
    std::this_thread::yield();
  stop.store(true);
  hostThread.join();
  testing::ResetModuleStatics();
  EXPECT_NE(listener.load(), nullptr);
}

}  // namespace
}  // namespace duomatch
