#pragma once
// The exit dialog: opened by the back key, it offers leaving the table or closing it
// again, and shows the music, sound and vibration switches as stored. The host's
// parameter call overwrites music and sound, so the switches are redrawn after it; that
// call arrives on the host's thread and wakes the resting dialog through the scene's wake
// post, and the redraw is done in the next frame on the main thread. Main thread only otherwise.

#include <atomic>
#include <memory>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/wake_post.h"

namespace duomatch {

class RectLerper;
class Switch;

class ExitManager : public engine::Component {
 public:
  // Slides the dialog between its hidden (default) and shown (target) positions.
  engine::ObjectRef<RectLerper> rectLerper;
  engine::ObjectRef<Switch> musicSwitch;
  engine::ObjectRef<Switch> soundSwitch;
  engine::ObjectRef<Switch> vibrationSwitch;

  ExitManager();

  // Shows the stored preferences on the three switches.
  void Init();
  void OnBackPressed();
  void OnExitClick();
  void OnCloseClick();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  // Set by the host's thread, taken by Update; shared with the handler so that a raise
  // under way never touches a freed dialog.
  std::shared_ptr<std::atomic<bool>> paramsSet_;
  std::shared_ptr<engine::WakePost> post_;
  engine::ScopedSubscription backPressed_;
  engine::ScopedSubscription paramsSubscription_;
};

}  // namespace duomatch
