/*
 * Walks the object tree to answer ancestry, path and coordinate questions. No world value is
 * cached: each read combines the local values from an object up to its root, so a change to an
 * ancestor shows at the next read, at a cost that grows with depth. The setters for world position
 * and angles go the other way, turning the value into the parent's space and storing only the
 * local result.
 */
#include "engine/game_object.h"

#include <cmath>
#include <string>

// The members of components and transforms that read their object's insides are defined
// here, with the object, so that neither of their rooms includes the object's. Members
// that change the scene's lists (activation, parents, siblings, attaching components)
// are defined with the scene (scene.cpp).

namespace duomatch::engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = this; o != nullptr; o = o->parent_) {
    if (o == &ancestor)
      return true;
  }
  return false;
}

// Component

Transform& Component::transform() const {
  return gameObject_->transform();
}

Scene& Component::scene() const {
  return gameObject_->scene();
}

std::string Component::TaskOwnerName() const {
  return gameObject_->name();
}

// Transform

Transform* Transform::parent() const {
  GameObject* p = gameObject_->parent();
  return p != nullptr ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  gameObject_->SetParent(parent != nullptr ? &parent->gameObject() : nullptr, worldPositionStays);
}

// Each level scales, then rotates about z, then offsets, from this transform up to the root. With
// scale 2, no rotation and position 5, a local x of 1 becomes 7.
Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = local;
  for (const GameObject* at = gameObject_; at != nullptr; at = at->parent()) {
    const Transform& t = at->transform_;
    p = t.localPosition + RotateZ(Scale(t.localScale, p), t.localEulerAngles.z);
  }
  return p;
}

Vec3 Transform::TransformPoint(Vec3 local, Vec3& lossyScale) const {
  Vec3 p = local;
  lossyScale = localScale;
  for (const GameObject* at = gameObject_; at != nullptr; at = at->parent()) {
    const Transform& t = at->transform_;
    p = t.localPosition + RotateZ(Scale(t.localScale, p), t.localEulerAngles.z);
    // This transform's own scale is already the starting value; counting it here would square it.
    if (at != gameObject_)
      lossyScale = Scale(lossyScale, t.localScale);
  }
  return p;
}

// The recursion undoes the root first, and each level reverses the steps of TransformPoint:
// subtract, rotate back, divide. World x 7 at position 5 and scale 2 gives 1.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Transform* up = parent();
  const Vec3 p = up != nullptr ? up->InverseTransformPoint(world) : world;
  const Vec3 r = RotateZ(p - localPosition, -localEulerAngles.z);
  // An axis scaled to zero has lost its coordinate, so it yields 0 rather than infinity or NaN.
  auto divide = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {divide(r.x, localScale.x), divide(r.y, localScale.y), divide(r.z, localScale.z)};
}

// The same steps as parent()->TransformPoint(localPosition), as a loop: this is asked for
// every square and piece each frame.
Vec3 Transform::position() const {
  Vec3 p = localPosition;
  for (const GameObject* up = gameObject_->parent(); up != nullptr; up = up->parent()) {
    const Transform& t = up->transform_;
    p = t.localPosition + RotateZ(Scale(t.localScale, p), t.localEulerAngles.z);
  }
  return p;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* up = parent();
  localPosition = up != nullptr ? up->InverseTransformPoint(world) : world;
}

// Sums the angles per axis without wrapping: 350 under a parent at 20 reads 370.
Vec3 Transform::eulerAngles() const {
  Vec3 angles = localEulerAngles;
  for (const Transform* up = parent(); up != nullptr; up = up->parent()) {
    angles += up->localEulerAngles;
  }
  return angles;
}

void Transform::SetEulerAngles(Vec3 world) {
  const Transform* up = parent();
  localEulerAngles = up != nullptr ? world - up->eulerAngles() : world;
}

// A per-axis product that ignores rotation, so it is inexact for a rotated child of an unevenly
// scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 scale = localScale;
  for (const Transform* up = parent(); up != nullptr; up = up->parent()) {
    scale = Scale(scale, up->localScale);
  }
  return scale;
}

std::size_t Transform::childCount() const {
  return gameObject_->children().size();
}

Transform* Transform::GetChild(std::size_t index) const {
  const auto& children = gameObject_->children();
  return index < children.size() ? &children[index]->transform() : nullptr;
}

// Takes the first child with a matching name at each level and does not backtrack: for "a/b", a
// second child "a" is not tried when the first has no "b". Inactive children match too, and an
// empty path gives nullptr.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (GameObject* child : at->gameObject_->children()) {
      if (child->name() == name) {
        next = &child->transform();
        break;
      }
    }
    if (next == nullptr)
      return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

}  // namespace duomatch::engine
