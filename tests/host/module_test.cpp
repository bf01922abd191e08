// The Module as an integrator holds it: one per process at a time, and a listener that
// the host may still call after the Module is gone.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/game_properties.h"
#include "duomatch/duomatch.h"
#include "host/vexel_thread.h"
#include "items/destroying_pipeline.h"
#include "items/item_events.h"
#include "items/match_port.h"
#include "items/object_pooler.h"
#include "match/candy_board.h"
#include "module/module_impl.h"
#include "scoring/score_manager.h"
#include "support/match_fixture.h"
#include "support/recording_host.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

using engine::LogLevel;

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ResetModuleStatics(); }
  void TearDown() override { testing::ResetModuleStatics(); }

  ModuleOptions Options() {
    ModuleOptions options;
    options.host = &host_;
    return options;
  }
  // The listener handed over in "setVexelCallback", or nullptr.
  GameplayVexelListener* Listener() const {
    for (const testing::HostCall& call : host_.CallsTo("setVexelCallback")) {
      if (auto* listener = std::get_if<GameplayVexelListener*>(&call.args.at(0)))
        return *listener;
    }
    return nullptr;
  }

  testing::ScopedVirtualClock clock_;
  testing::ScopedLogCapture log_;
  testing::RecordingHost host_;
};

TEST_F(ModuleTest, OneModuleAtATimeAndASecondIsRefusedWithAClearError) {
  std::optional<Module> first(std::in_place, Options());
  try {
    Module second(Options());
    ADD_FAILURE() << "a second Module was created";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("a Module already exists"), std::string::npos) << e.what();
  }
  // The refused one left the first alone.
  first->Frame(1.0 / 60);
  GameplayVexelListener* listener = Listener();
  ASSERT_NE(listener, nullptr);
  listener->setGamePlayParams("me", 0, 15, "en", true, true, true, 30);
  EXPECT_EQ(first->impl().objects.candyBoard->Game.myUid(), "me");

  // One after another is fine, as many times as wanted.
  first.reset();
  for (int i = 0; i < 3; ++i) {
    Module next(Options());
    next.Frame(1.0 / 60);
  }
}

TEST_F(ModuleTest, ListenerCallsAfterTheModuleIsGoneAreIgnored) {
  std::optional<Module> module(std::in_place, Options());
  module->Frame(1.0 / 60);
  GameplayVexelListener* listener = Listener();
  ASSERT_NE(listener, nullptr);
  listener->setGamePlayParams("me", 0, 15, "en", true, true, true, 30);
  module.reset();
  log_.sink().Clear();

  // Each would touch the match controller, its handler or the queue.
  listener->setGamePlayParams("late", 99, 20, "hi", false, false, true, 10);
  listener->UpdateSkew("late", 77);
  listener->javaToVexelGamePlaySocketEvent(1012, R"({"data":{"nt":0}})");
  listener->ConnectionRetry(true);
  EXPECT_EQ(GameProperties::skew.load(), 0);
  EXPECT_EQ(CandyBoard::Singelton.get(), nullptr);
  EXPECT_FALSE(log_.sink().Contains(LogLevel::Debug, "MORVA_LOGS"));

  // The next Module answers on the same listener.
  Module next(Options());
  next.Frame(1.0 / 60);
  listener->UpdateSkew("me", 5);
  EXPECT_EQ(GameProperties::skew.load(), 5);
}

// Every service the scene's components register is gone with the Module: one left behind
// would point the next Module's pieces and clock at freed components.
TEST_F(ModuleTest, DestroyingTheModuleClearsEveryService) {
  const std::vector<std::pair<const char*, std::function<const void*()>>> services = {
      {"match controller", [] { return CandyBoard::Singelton.get(); }},
      {"match port", [] { return MatchPort::Current.get(); }},
      {"score manager", [] { return ScoreManager::Singelton.get(); }},
      {"destruction scoring", [] { return DestructionScoring::Current.get(); }},
      {"object pool", [] { return ObjectPooler::Instance(); }},
      {"destroying pipeline", [] { return DestroyingPipeline::THIS.get(); }},
      {"main-thread queue", [] { return VexelThread::instance.get(); }},
  };
  std::optional<Module> module(std::in_place, Options());
  module->Frame(1.0 / 60);
  for (const auto& [name, registered] : services)
    EXPECT_NE(registered(), nullptr) << name;
  module.reset();
  for (const auto& [name, registered] : services)
    EXPECT_EQ(registered(), nullptr) << name;
  EXPECT_THROW(MatchPort::Current.Required(), std::logic_error);
}

}  // namespace
}  // namespace duomatch
