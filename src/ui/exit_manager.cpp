/*
 * Connects the back key, the dialog's buttons and the host's parameter event to the sliding panel
 * and its switches. The host's event does no drawing: it raises an atomic flag through the wake
 * post, and Update takes the flag, redraws through Init and goes back to sleep.
 */
#include "ui/exit_manager.h"

#include <cstdio>
#include <cstdlib>

#include "engine/prefs_manager.h"
#include "engine/scene.h"
#include "host/java_bridge.h"
#include "input/input_receiver.h"
#include "match/match_commands.h"
#include "ui/rect_lerper.h"
#include "ui/switch.h"

namespace duomatch {

namespace {

void Show(const engine::ObjectRef<Switch>& view, bool on) {
  if (Switch* live = view.get()) {
    live->isSwitchOn = on;
    live->ResetUI();
  }
}

}  // namespace

ExitManager::ExitManager() : paramsSet_(std::make_shared<std::atomic<bool>>(false)) {}

void ExitManager::OnEnable() {
  backPressed_ =
      engine::ScopedSubscription(InputReceiver::OnBackPressed, [this] { OnBackPressed(); });
  // Must be fetched before the subscription below, whose handler captures a copy of it.
  post_ = scene().wakePost();
  paramsSubscription_ = engine::ScopedSubscription(
      JavaBridge::onGameParamsSet,
      [flag = paramsSet_, post = post_, self = engine::ObjectRef<engine::Component>(this)] {
        post->Post(self, [&flag] { flag->store(true); });
      });
}

void ExitManager::OnDisable() {
  backPressed_.Reset();
  paramsSubscription_.Reset();
}

void ExitManager::Start() {
  Init();
}

void ExitManager::Update() {
  // The exchange reads and clears in one step, so a raise arriving during Init stays set; a
  // separate load and store could wipe it out.
  if (paramsSet_->exchange(false))
    Init();
  SleepUpdate();  // until the host's next parameter call
}

void ExitManager::CheckAsleep() {
  // A raised flag is in order while its wake still waits in the post; a flag without a waiting
  // wake would mean a redraw that never comes.
  if (post_->Inspect(this, [this](bool waiting) { return paramsSet_->load() && !waiting; })) {
    std::fprintf(stderr, "exit dialog rests with the host's parameters to show\n");
    std::abort();
  }
}

void ExitManager::Init() {
  Show(musicSwitch, PrefsManager::GetBool(PrefsManager::MUSIC_KEY));
  Show(soundSwitch, PrefsManager::GetBool(PrefsManager::SOUND_KEY));
  Show(vibrationSwitch, PrefsManager::GetBool(PrefsManager::VIBRATION_KEY));
}

void ExitManager::OnBackPressed() {
  if (RectLerper* lerper = rectLerper.get())
    lerper->TranslateToTarget();
}

void ExitManager::OnExitClick() {
  if (MatchCommands* match = MatchCommands::Current.get())
    match->LeaveTable();
  if (RectLerper* lerper = rectLerper.get())
    lerper->TranslateToDefault();
}

void ExitManager::OnCloseClick() {
  if (RectLerper* lerper = rectLerper.get())
    lerper->TranslateToDefault();
}

}  // namespace duomatch
