#include "engine/component.h"

#include <atomic>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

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

Transform& Component::transform() const {
  return gameObject_->transform();
}

Scene& Component::scene() const {
  return gameObject_->scene();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  enabled_ = enabled;
  scene().SyncComponent(*this);
}

TaskHandle Component::StartCoroutine(Task task) {
  if (!gameObject_->activeInHierarchy() || destroyed_ || dead_) {
    PlatformLog(LogLevel::Warning,
                "frame task not started: '" + gameObject_->name() + "' is inactive or destroyed");
    return {};
  }
  return scene().tasks().Start(std::move(task), this);
}

std::string Component::TaskOwnerName() const {
  return gameObject_->name();
}

void Component::StopAllCoroutines() {
  scene().tasks().StopOwned(*this);
}

}  // namespace duomatch::engine
