#include "duomatch/duomatch.h"

#include <atomic>
#include <exception>
#include <stdexcept>

#include "engine/custom_log.h"
#include "engine/image_fetch.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/listener_gate.h"
#include "module/module_impl.h"

namespace duomatch {

namespace {

// Set while a Module exists: the module's singletons and ports are process-wide.
std::atomic<bool> moduleExists{false};

// Takes the process's one Module place, or throws.
void ClaimModulePlace() {
  if (moduleExists.exchange(true)) {
    throw std::logic_error(
        "duomatch: a Module already exists in this process; destroy it before creating "
        "another");
  }
}

}  // namespace

Module::Module(const ModuleOptions& options) {
  ClaimModulePlace();
  try {
    Build(options);
  } catch (...) {
    TearDown();
    throw;
  }
}

Module::~Module() {
  TearDown();
}

void Module::Build(const ModuleOptions& options) {
  impl_ = std::make_unique<Impl>();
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

void Module::TearDown() {
  // First of all no host call may reach the scene any more; calls already inside it
  // finish before anything is freed.
  ListenerGate::Instance().Close();
  if (impl_) {
    impl_->musicSubscription.Reset();
    impl_->scene.reset();
  }
  impl_.reset();
  SetCurrentHostActivity(nullptr);
  engine::SetPrefStore(nullptr);
  moduleExists.store(false);
}

void Module::Frame(double seconds) {
  try {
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
