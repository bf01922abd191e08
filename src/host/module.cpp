/*
 * Builds the match scene on top of process-wide services, drives it frame by frame and takes it
 * down again. The constructor registers preferences, random seed, host and screen size before the
 * scene objects are built; the destructor frees the scene while host and preferences are still
 * registered. Standard exceptions from a frame or a pause notice are logged and go no further.
 */
#include "host/duomatch.h"

#include <exception>

#include "engine/image_fetch.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "host/custom_log.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/module_impl.h"

namespace duomatch {

Module::Module(const ModuleOptions& options) : impl_(std::make_unique<Impl>()) {
  if (options.prefsPath.empty()) {
    impl_->prefs = std::make_unique<engine::MemoryPrefStore>();
  } else {
    impl_->prefs = std::make_unique<engine::FilePrefStore>(options.prefsPath);
  }
  engine::SetPrefStore(impl_->prefs.get());
  engine::Rng().Seed(options.seed);
  SetCurrentHostActivity(options.host);
  impl_->scene = std::make_unique<engine::Scene>();
  engine::Screen::SetResolution(options.screenWidth, options.screenHeight);
  impl_->objects = BuildMatchScene(*impl_->scene);
  // The host's music switch goes to the sound player; the port is safe from any thread.
  impl_->musicSubscription = engine::ScopedSubscription(
      JavaBridge::onMusicGet, [](bool on) { engine::CurrentSoundPlayer().SetMusicOn(on); });
}

Module::~Module() {
  impl_->musicSubscription.Reset();
  impl_->scene.reset();
  SetCurrentHostActivity(nullptr);
  // impl_ owns the store and frees it only after this body, so the global pointer is cleared while
  // its target still exists.
  engine::SetPrefStore(nullptr);
}

void Module::Frame(double seconds) {
  try {
    // If this throws, the picture delivery below is skipped for this frame.
    impl_->scene->Tick(seconds);
    // Downloaded profile pictures reach the scene on the main thread, after the frame.
    engine::CurrentImageFetcher().DeliverCompleted();
  } catch (const std::exception& e) {
    CustomLog::Log(std::string("Frame failed: ") + e.what(), LogType::error);
  }
}

void Module::SetPaused(bool paused) {
  try {
    if (GameEventHandler* handler = impl_->objects.gameEventHandler) {
      handler->OnApplicationPause(paused);
    }
  } catch (const std::exception& e) {
    CustomLog::Log(std::string("Pause notice failed: ") + e.what(), LogType::error);
  }
}

}  // namespace duomatch
