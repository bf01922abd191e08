#pragma once
// A whole match scene on a virtual clock with a recording host, a recording log and an
// in-memory preference store: the fixture of the host-link and match-state tests.

#include <gtest/gtest.h>

#include <memory>

#include "engine/pref_store.h"
#include "engine/scene.h"
#include "host/java_bridge.h"
#include "scene/match_scene.h"
#include "support/recording_host.h"
#include "support/scoped_ports.h"

namespace duomatch::testing {

class MatchFixture : public ::testing::Test {
 protected:
  // Builds the scene; with `withHost` false the bridge stays absent.
  void BuildScene(bool withHost = true);
  void SetUp() override { BuildScene(); }
  void TearDown() override;

  // Runs frames of 1/60 s each, moving the virtual clock along.
  void Frames(int count);
  // The listener the module handed to the host, or nullptr.
  GameplayVexelListener* Listener() const;
  // The usual parameter call of a host, with the given user id.
  void SendParams(const std::string& uid = "me", const std::string& lang = "en");
  void SendEvent(std::int32_t code, const std::string& json);

  ScopedVirtualClock clock_;
  ScopedLogCapture log_;
  RecordingHost host_;
  engine::MemoryPrefStore prefs_;
  std::unique_ptr<engine::Scene> scene_;
  MatchSceneObjects objects_;
};

// Puts every class-wide value of the module back to its start-of-program state.
void ResetModuleStatics();

}  // namespace duomatch::testing
