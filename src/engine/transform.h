#pragma once
// The position, rotation and scale of a game object relative to its parent.
//
// 2D rules: only the z angle of rotations is applied (x and y angles are kept as data);
// a point is mapped to world space by applying each level's scale, then its z rotation,
// then its position, up the parent chain (exact for any scales and z angles). World
// rotation is the sum of the z angles and lossy scale the product of the scales, which
// are exact while no negative or non-uniform scale sits above a rotated level.

#include <cstddef>
#include <string_view>

#include "engine/math.h"

namespace duomatch::engine {

class GameObject;

class Transform {
 public:
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  // Local values, relative to the parent (world values for a root).
  Vec3 localPosition;
  Vec3 localEulerAngles;  // degrees
  Vec3 localScale = Vec3::One();

  GameObject& gameObject() const { return *gameObject_; }
  Transform* parent() const;
  // See GameObject::SetParent.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  // World space.
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 world);
  Vec3 lossyScale() const;

  // Maps a point between this transform's local space and world space.
  Vec3 TransformPoint(Vec3 local) const;
  // TransformPoint(local) and lossyScale() in one walk up the parents, for the colliders
  // that a cast asks for both.
  Vec3 TransformPoint(Vec3 local, Vec3& lossyScale) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  std::size_t childCount() const;
  // The child at `index` in sibling order; nullptr when out of range.
  Transform* GetChild(std::size_t index) const;
  // A descendant by name or by a path of names ("Panel/Score"); nullptr when absent.
  // Inactive children are found too.
  Transform* Find(std::string_view path) const;
  std::size_t GetSiblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

 private:
  friend class GameObject;
  explicit Transform(GameObject& owner) : gameObject_(&owner) {}

  GameObject* gameObject_;
};

}  // namespace duomatch::engine
