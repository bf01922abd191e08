#include "ui/exit_manager.h"

#include "engine/prefs_manager.h"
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
  paramsSubscription_ = engine::ScopedSubscription(JavaBridge::onGameParamsSet,
                                                   [flag = paramsSet_] { flag->store(true); });
}

void ExitManager::OnDisable() {
  backPressed_.Reset();
  paramsSubscription_.Reset();
}

void ExitManager::Start() {
  Init();
}

void ExitManager::Update() {
  if (paramsSet_->exchange(false))
    Init();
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
