#include "engine/game_object.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"

namespace duomatch::engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

namespace {
std::uint64_t deactivations = 0;
}  // namespace

std::uint64_t GameObject::DeactivationCount() {
  return deactivations;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active)
    return;
  activeSelf_ = active;
  if (!active)
    ++deactivations;
  scene_->RefreshActive(*this);
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    if (o == &ancestor)
      return true;
  }
  return false;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_)
    return;
  if (parent != nullptr && (parent->scene_ != scene_ || parent->IsChildOf(*this))) {
    PlatformLog(LogLevel::Error, "SetParent refused: '" + parent->name_ +
                                     "' cannot become the parent of '" + name_ + "'");
    return;
  }
  const Vec3 worldPosition = transform_.position();
  const Vec3 worldAngles = transform_.eulerAngles();
  const Vec3 worldScale = transform_.lossyScale();

  auto& oldSiblings = scene_->SiblingsOf(*this);
  oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
  parent_ = parent;
  scene_->SiblingsOf(*this).push_back(this);

  if (worldPositionStays) {
    transform_.SetPosition(worldPosition);
    transform_.SetEulerAngles(worldAngles);
    const Vec3 parentScale = parent != nullptr ? parent->transform_.lossyScale() : Vec3::One();
    auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.localScale = {divide(worldScale.x, parentScale.x),
                             divide(worldScale.y, parentScale.y),
                             divide(worldScale.z, parentScale.z)};
  }
  if (parent != nullptr && parent->destroyed_ && !destroyed_)
    scene_->Destroy(*this);
  scene_->RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  components_.push_back(std::move(component));
  if (destroyed_)
    c.destroyed_ = true;
  scene_->SyncComponent(c);
}

}  // namespace duomatch::engine
