#include "engine/component.h"

#include <atomic>
#include <stdexcept>

// The members that read the component's object are defined with the object
// (game_object.cpp), and those that change the scene's lists with the scene (scene.cpp),
// so that this room includes neither.

namespace duomatch::engine {

namespace detail {
GameObject* constructingOwner = nullptr;

std::uint32_t NextComponentClass() {
  // Classes are first added on any thread.
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

Component::Component() : gameObject_(detail::constructingOwner) {
  if (gameObject_ == nullptr) {
    throw std::logic_error("a Component is made by GameObject::AddComponent only");
  }
}

Component::~Component() = default;

}  // namespace duomatch::engine
