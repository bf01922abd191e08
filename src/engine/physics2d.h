#pragma once
// 2D colliders and the point and line queries against them (queries only: there is no
// simulation).
//
// A collider counts while it is live: enabled, on an object active in hierarchy. It
// joins a registry in OnEnable and leaves it in OnDisable, so a query walks only the
// live colliders, never the scene. The layer is the object's `layer`, read at query
// time; kAllLayers matches every layer. Shapes follow the object's world transform:
// position, z rotation and lossy scale (a circle's radius scales by the larger of |x| and
// |y|). Edges count as inside. Main thread only.
//
// Order, chosen so that results never depend on enable order:
// - point queries: lowest world z first (nearest the viewer, as 2D engines pick), then
//   lowest instance id;
// - line and ray casts: nearest hit first, ties as for point queries.
// Casts that start inside a collider report it at distance 0 with the normal opposite to
// the cast direction (the usual 2D engine default); callers that must skip their own
// collider filter it out of the *All results.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace duomatch::engine {

inline constexpr std::string_view kAllLayers{};

// A circle around a shape, in world space.
struct BoundingCircle {
  Vec2 centre;
  float radius = 0;
};

// Where a ray enters a shape: distance along the ray and the surface normal there.
struct RayEntry {
  float distance = 0;
  Vec2 normal;
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  // The shape's centre in the object's local space.
  Vec2 offset;

  // The shape's centre in world space.
  Vec2 worldCenter() const;
  // A circle around the shape at its centre, from one walk up the parents; for an index
  // that places colliders by where they are.
  virtual BoundingCircle Bounds() const = 0;
  virtual bool OverlapPoint(Vec2 world) const = 0;
  // The entry of the ray from `origin` along unit `direction` within `maxDistance`
  // (may be infinite); nullopt when it misses. An origin inside gives distance 0.
  virtual std::optional<RayEntry> CastRay(Vec2 origin, Vec2 direction, float maxDistance) const = 0;

 protected:
  Collider2D() = default;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unregister();
};

class CircleCollider2D final : public Collider2D {
 public:
  float radius = 0.5f;

  // Radius in world units.
  float worldRadius() const;
  BoundingCircle Bounds() const override;
  bool OverlapPoint(Vec2 world) const override;
  std::optional<RayEntry> CastRay(Vec2 origin, Vec2 direction, float maxDistance) const override;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vec2 size = Vec2::One();

  BoundingCircle Bounds() const override;
  bool OverlapPoint(Vec2 world) const override;
  std::optional<RayEntry> CastRay(Vec2 origin, Vec2 direction, float maxDistance) const override;

 private:
  // World half extents and z angle of the box.
  Vec2 HalfExtents() const;
  float Angle() const;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;  // transient: do not store across frames
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  // distance / cast length; 0 for an infinite ray.
  float fraction = 0;

  explicit operator bool() const { return collider != nullptr; }
};

struct Physics2D {
  // The collider at `point`, or nullptr.
  static Collider2D* OverlapPoint(Vec2 point, std::string_view layer = kAllLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vec2 point, std::string_view layer = kAllLayers);
  // The first collider on the segment from `from` to `to`; none when nothing is hit.
  static RaycastHit2D Linecast(Vec2 from, Vec2 to, std::string_view layer = kAllLayers);
  static std::vector<RaycastHit2D> LinecastAll(Vec2 from, Vec2 to,
                                               std::string_view layer = kAllLayers);
  // A ray of `distance` along `direction` (normalised here; a zero direction only hits
  // colliders containing `origin`).
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance,
                              std::string_view layer = kAllLayers);
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                              std::string_view layer = kAllLayers);
  // The same hits, into `hits` (cleared first), for a caller that keeps the list.
  static void RaycastAll(Vec2 origin, Vec2 direction, float distance, std::string_view layer,
                         std::vector<RaycastHit2D>& hits);

  // For a caller that keeps its own index of the live colliders: the live colliders in
  // instance id order; those that have joined since the join log was last cleared, oldest
  // first (some may have left since); and the number of the log, which changes when it is
  // cleared.
  static const std::vector<Collider2D*>& LiveColliders();
  static const std::vector<ObjectRef<Collider2D>>& JoinedColliders();
  static std::uint64_t JoinLogNumber();
};

}  // namespace duomatch::engine
