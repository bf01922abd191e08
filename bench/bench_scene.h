/*
 * Runs a match scene on log, clock, preference and host hooks that point into BenchScene's own
 * members, so only one instance should live at a time. The constructor installs the hooks, builds
 * the scene and starts it; after that, a benchmark advances it with Frame. The destructor undoes
 * this.
 */
#pragma once
// A started match scene for benchmarks: silent log, virtual clock, in-memory
// preferences, a host that only keeps the listener, and the parameter call made.

#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "duomatch/duomatch.h"
#include "engine/clock.h"
#include "engine/custom_log.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "host/java_bridge.h"
#include "scene/match_scene.h"

namespace duomatch::bench {

class NullSink final : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override {}
};

class ListenerHost final : public HostActivity {
 public:
  void Call(std::string_view, std::span<const HostArg> args) override {
    for (const HostArg& arg : args) {
      // Picks the listener by argument type, whatever the call's name; a later one replaces it.
      if (auto* l = std::get_if<GameplayVexelListener*>(&arg))
        listener = *l;
    }
  }
  GameplayVexelListener* listener = nullptr;
};

struct BenchScene {
  BenchScene() {
    engine::SetLogSink(&sink);
    engine::SetClockSource(&clock);
    engine::SetPrefStore(&prefs);
    SetCurrentHostActivity(&host);
    scene = std::make_unique<engine::Scene>();
    objects = BuildMatchScene(*scene);
    // host.listener must be set by the end of this frame, because the next line calls through it.
    Frame();
    host.listener->setGamePlayParams("me", 0, 15, "en", true, true, false, 3600);
    Frame();
    CustomLog::isLogginEnabled.store(false);
  }
  ~BenchScene() {
    // The scene goes first, while the hooks its objects may use are still installed.
    scene.reset();
    SetCurrentHostActivity(nullptr);
    engine::SetPrefStore(nullptr);
    engine::SetClockSource(nullptr);
    engine::SetLogSink(nullptr);
    CustomLog::isLogginEnabled.store(true);
  }
  BenchScene(const BenchScene&) = delete;
  BenchScene& operator=(const BenchScene&) = delete;

  void Frame() {
    // The clock moves before the tick, so code run by Tick reads the new time.
    clock.Advance(1.0 / 60);
    scene->Tick(1.0 / 60);
  }

  NullSink sink;
  engine::VirtualClock clock;
  engine::MemoryPrefStore prefs;
  ListenerHost host;
  std::unique_ptr<engine::Scene> scene;
  MatchSceneObjects objects;
};

}  // namespace duomatch::bench
