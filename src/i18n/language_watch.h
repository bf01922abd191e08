#pragma once
// Tells main-thread code that the host chose a language since it last looked. The
// host's parameter call raises the language notice on its own thread; the watch only
// records it and wakes its owner through the scene's wake post, and the owner
// re-translates what it shows when it next takes the change. So an owner may rest
// between notices.
// Start/Stop/TakeChange/Missed: main thread; the record is shared with the handler, so a
// raise already under way never touches a freed owner.

#include <atomic>
#include <memory>

#include "engine/event.h"

namespace duomatch {

namespace engine {
class Component;
class WakePost;
}  // namespace engine

class LanguageWatch {
 public:
  LanguageWatch();

  // Listens from now on (call when `owner` is enabled); each notice wakes `owner`.
  void Start(engine::Component& owner);
  // Stops listening; a change already recorded stays to be taken.
  void Stop();
  // True once for every run of notices since the last call.
  bool TakeChange();
  // A change is recorded but no wake of `owner` waits to be handed on: a resting owner
  // missed it (for the debug checks of resting owners).
  bool Missed(engine::Component& owner) const;

 private:
  std::shared_ptr<std::atomic<bool>> changed_;
  std::shared_ptr<engine::WakePost> post_;
  engine::ScopedSubscription subscription_;
};

}  // namespace duomatch
