#pragma once
// Tells main-thread code that the host chose a language since it last looked. The
// host's parameter call raises the language notice on its own thread; the watch only
// records it, and its owner re-translates what it shows when it next takes the change.
// Start/Stop/TakeChange: main thread; the record is shared with the handler, so a raise
// already under way never touches a freed owner.

#include <atomic>
#include <memory>

#include "engine/event.h"

namespace duomatch {

class LanguageWatch {
 public:
  LanguageWatch();

  // Listens from now on (call when the owner is enabled).
  void Start();
  // Stops listening; a change already recorded stays to be taken.
  void Stop();
  // True once for every run of notices since the last call.
  bool TakeChange();

 private:
  std::shared_ptr<std::atomic<bool>> changed_;
  engine::ScopedSubscription subscription_;
};

}  // namespace duomatch
