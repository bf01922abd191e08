#pragma once
// Raises a notification in place of its owner, for a test that drives a unit by what it
// follows (a table record, a turn, the back key) without running the owner. Tests only.

#include <utility>

#include "engine/event.h"

namespace duomatch::engine {

struct EventTestHook {
  template <class Event, class... A>
  static void Raise(Event& event, A&&... args) {
    event.Raise(std::forward<A>(args)...);
  }
};

}  // namespace duomatch::engine
