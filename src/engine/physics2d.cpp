/*
 * Answers point, line and ray queries by testing the enabled colliders one after another.
 * Colliders enter a registry sorted by instance id in OnEnable and leave it in OnDisable or their
 * destructor. A query walks that registry, filters by layer, lets each shape test itself in world
 * space and orders the results, with the id order settling ties. A second list logs the colliders
 * that joined. This state is global and has no lock, so one thread must make all the calls.
 */
#include "engine/physics2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace duomatch::engine {

namespace {

// Counter-clockwise. The box tests turn points by minus the box's angle into its own frame, and
// normals back by plus the angle.
Vec2 Rotate(Vec2 v, float degrees) {
  if (degrees == 0)
    return v;
  const float rad = degrees * kDegToRad;
  const float c = std::cos(rad);
  const float s = std::sin(rad);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Instance ids are unique, so this is a strict total order and the binary searches find at most
// one place for a collider.
bool ByInstanceId(const Collider2D* a, const Collider2D* b) {
  return a->instanceId() < b->instanceId();
}

// Live colliders sorted by instance id. Plain globals, constant-initialised, so that the
// queries asked for every falling piece in every frame pass no guard of a local static.
constinit std::vector<Collider2D*> registry;

// `number` goes up whenever `joined` is emptied. A reader that remembers how far it has read must
// start over when the number has changed.
struct JoinLog {
  std::vector<ObjectRef<Collider2D>> joined;
  std::uint64_t number = 0;
};

constinit JoinLog joinLog;

std::vector<Collider2D*>& Registry() {
  return registry;
}

JoinLog& Joins() {
  return joinLog;
}

// Kept to a few times the live colliders, so that a long run does not grow it for ever.
void RecordJoin(Collider2D& collider, std::size_t live) {
  JoinLog& log = Joins();
  // With 10 live colliders the log is emptied at 4 * 10 + 1024 = 1064 entries. Colliders that
  // joined earlier and are still live are not entered again.
  if (log.joined.size() >= 4 * live + 1024) {
    log.joined.clear();
    ++log.number;
  }
  log.joined.emplace_back(collider);
}

bool OnLayer(const Collider2D& collider, std::string_view layer) {
  return layer.empty() || collider.gameObject().layer == layer;
}

// Nearer the viewer first, then older; the registry is already in instance id order,
// so a stable sort by z gives both.
float WorldZ(const Collider2D& collider) {
  return collider.transform().position().z;
}

// A stable sort; a ray meets few colliders, and insertion needs no buffer (the
// library's stable sort allocates one for every call).
template <class T, class Less>
void StableSort(std::vector<T>& items, Less less) {
  if (items.size() > 32) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  for (std::size_t i = 1; i < items.size(); ++i) {
    // Swaps only when strictly less, so equal items keep their order.
    for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j)
      std::swap(items[j], items[j - 1]);
  }
}

template <class Visit>
void ForEachLive(std::string_view layer, Visit visit) {
  // The visitor must not enable, disable or free colliders: that would change the vector while it
  // is being walked.
  for (Collider2D* collider : Registry()) {
    if (OnLayer(*collider, layer))
      visit(*collider);
  }
}

void CastAll(Vec2 origin, Vec2 direction, float maxDistance, std::string_view layer,
             std::vector<RaycastHit2D>& out) {
  const float length = direction.Magnitude();
  // Written as a negation so that a NaN length counts as degenerate too. Such a cast becomes a
  // point test at the origin, with distance 0 and a zero normal.
  const bool degenerate = !(length > 1e-6f);
  const Vec2 unit = degenerate ? Vec2{} : direction / length;
  // Kept between casts for its capacity; a cast calls nothing that casts again.
  static std::vector<std::pair<RaycastHit2D, float>> hits;
  hits.clear();
  ForEachLive(layer, [&](Collider2D& collider) {
    std::optional<RayEntry> entry;
    if (degenerate) {
      if (collider.OverlapPoint(origin))
        entry = RayEntry{0, {}};
    } else {
      entry = collider.CastRay(origin, unit, maxDistance);
    }
    if (!entry)
      return;
    RaycastHit2D hit;
    hit.collider = &collider;
    hit.distance = entry->distance;
    hit.point = origin + unit * entry->distance;
    hit.normal = entry->normal;
    // A hit at distance 3 of at most 12 gives 0.25. An endless or zero-length cast has no
    // meaningful share and gets 0.
    hit.fraction =
        std::isfinite(maxDistance) && maxDistance > 0 ? entry->distance / maxDistance : 0;
    // The depth is stored with the hit so that sorting does not walk the transforms at every
    // comparison.
    hits.emplace_back(hit, WorldZ(collider));
  });
  StableSort(hits, [](const auto& a, const auto& b) {
    // Nearest first, then lower z; remaining ties keep the registry's id order because the sort is
    // stable.
    if (a.first.distance != b.first.distance)
      return a.first.distance < b.first.distance;
    return a.second < b.second;
  });
  out.clear();
  out.reserve(hits.size());
  for (const auto& h : hits)
    out.push_back(h.first);
}

std::vector<RaycastHit2D> CastAll(Vec2 origin, Vec2 direction, float maxDistance,
                                  std::string_view layer) {
  std::vector<RaycastHit2D> out;
  CastAll(origin, direction, maxDistance, layer, out);
  return out;
}

// The ray's entry into the axis-aligned box |x| <= half.x, |y| <= half.y.
std::optional<RayEntry> CastLocalBox(Vec2 origin, Vec2 direction, float maxDistance, Vec2 half) {
  // An origin inside or on the edge hits at once, with a normal that points back along the ray.
  if (std::fabs(origin.x) <= half.x && std::fabs(origin.y) <= half.y) {
    return RayEntry{0, -direction};
  }
  // Each axis gives the span of t in which the ray is between two opposite faces. The ray is in
  // the box from the latest entry to the earliest exit. From (-5, 0) along (1, 0) with half (1,
  // 1), x gives 4..6 and y sets no limit, so it enters at 4 with normal (-1, 0).
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  Vec2 normal;
  const float o[2] = {origin.x, origin.y};
  const float d[2] = {direction.x, direction.y};
  const float h[2] = {half.x, half.y};
  for (int axis = 0; axis < 2; ++axis) {
    // Parallel to these faces: dividing would fail, and the ray either misses or is between them
    // all the way.
    if (d[axis] == 0) {
      if (std::fabs(o[axis]) > h[axis])
        return std::nullopt;
      continue;
    }
    float t0 = (-h[axis] - o[axis]) / d[axis];
    float t1 = (h[axis] - o[axis]) / d[axis];
    // The face the ray enters through faces against the ray.
    float side = -1;
    // A ray in the negative direction meets the positive face first, so the normal's sign flips
    // along with the order.
    if (t0 > t1) {
      std::swap(t0, t1);
      side = 1;
    }
    if (t0 > tEnter) {
      tEnter = t0;
      normal = axis == 0 ? Vec2{side, 0} : Vec2{0, side};
    }
    tExit = std::min(tExit, t1);
  }
  // A gap between entry and exit is a miss, and a negative entry means the box lies behind the
  // origin. Grazing a corner, where both are equal, counts as a hit.
  if (tEnter > tExit || tEnter < 0 || tEnter > maxDistance)
    return std::nullopt;
  return RayEntry{tEnter, normal};
}

}  // namespace

Collider2D::~Collider2D() {
  // The registry holds raw pointers, so a collider that is freed while enabled must take itself
  // out.
  Unregister();
}

Vec2 Collider2D::worldCenter() const {
  return transform().TransformPoint(Vec3(offset)).xy();
}

void Collider2D::OnEnable() {
  auto& colliders = Registry();
  // Inserting at the lower bound keeps the id order. A repeated call finds the collider present
  // and neither adds nor logs it again.
  const auto at = std::lower_bound(colliders.begin(), colliders.end(), this, ByInstanceId);
  if (at == colliders.end() || *at != this) {
    colliders.insert(at, this);
    RecordJoin(*this, colliders.size());
  }
}

void Collider2D::OnDisable() {
  Unregister();
}

void Collider2D::Unregister() {
  auto& colliders = Registry();
  const auto at = std::lower_bound(colliders.begin(), colliders.end(), this, ByInstanceId);
  // Comparing the pointer makes a second removal harmless, such as the destructor's after
  // OnDisable.
  if (at != colliders.end() && *at == this) {
    colliders.erase(at);
  }
}

float CircleCollider2D::worldRadius() const {
  const Vec3 scale = transform().lossyScale();
  // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 with scale
  // (2, -3) gives 1.5.
  return radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

BoundingCircle CircleCollider2D::Bounds() const {
  Vec3 scale;
  const Vec2 centre = transform().TransformPoint(Vec3(offset), scale).xy();
  return {centre, radius * std::max(std::fabs(scale.x), std::fabs(scale.y))};
}

bool CircleCollider2D::OverlapPoint(Vec2 world) const {
  const float r = worldRadius();
  return (world - worldCenter()).SqrMagnitude() <= r * r;
}

std::optional<RayEntry> CircleCollider2D::CastRay(Vec2 origin, Vec2 direction,
                                                  float maxDistance) const {
  // worldCenter() and worldRadius(), from one walk up the parents.
  Vec3 scale;
  const Vec2 centre = transform().TransformPoint(Vec3(offset), scale).xy();
  const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  const Vec2 m = origin - centre;
  // Solves |m + t * direction| = r for t; direction must have length 1. From (-5, 0) along (1, 0)
  // to a unit circle at the origin, c = 24, b = -5 and disc = 1, so t = 5 - 1 = 4.
  const float c = m.SqrMagnitude() - r * r;
  if (c <= 0)
    return RayEntry{0, -direction};
  const float b = m.x * direction.x + m.y * direction.y;
  if (b > 0)
    return std::nullopt;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0)
    return std::nullopt;
  const float t = -b - std::sqrt(disc);
  if (t > maxDistance)
    return std::nullopt;
  const Vec2 point = origin + direction * t;
  // With radius 0 there is no outward direction to divide out, so the normal faces the ray.
  return RayEntry{t, r > 0 ? (point - centre) / r : -direction};
}

Vec2 BoxCollider2D::HalfExtents() const {
  const Vec3 scale = transform().lossyScale();
  return {std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2};
}

float BoxCollider2D::Angle() const {
  return transform().eulerAngles().z;
}

BoundingCircle BoxCollider2D::Bounds() const {
  Vec3 scale;
  const Vec2 centre = transform().TransformPoint(Vec3(offset), scale).xy();
  const float hx = size.x * scale.x / 2;
  const float hy = size.y * scale.y / 2;
  // Half the diagonal encloses the box at any rotation: size (3, 4) at scale 1 gives 2.5. Squaring
  // removes the sign of a mirrored scale.
  return {centre, std::sqrt(hx * hx + hy * hy)};
}

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
  const Vec2 local = Rotate(world - worldCenter(), -Angle());
  const Vec2 half = HalfExtents();
  return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y;
}

std::optional<RayEntry> BoxCollider2D::CastRay(Vec2 origin, Vec2 direction,
                                               float maxDistance) const {
  const float angle = Angle();
  const Vec2 localOrigin = Rotate(origin - worldCenter(), -angle);
  const Vec2 localDirection = Rotate(direction, -angle);
  // Rotation keeps lengths, so the distance holds in world space as it is and only the normal has
  // to be turned back.
  auto entry = CastLocalBox(localOrigin, localDirection, maxDistance, HalfExtents());
  if (entry)
    entry->normal = Rotate(entry->normal, angle);
  return entry;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, std::string_view layer) {
  Collider2D* best = nullptr;
  float bestZ = 0;
  ForEachLive(layer, [&](Collider2D& collider) {
    if (!collider.OverlapPoint(point))
      return;
    const float z = WorldZ(collider);
    // Strictly less: among equal z the first seen, i.e. the lowest instance id, stays.
    if (best == nullptr || z < bestZ) {
      best = &collider;
      bestZ = z;
    }
  });
  return best;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, std::string_view layer) {
  std::vector<std::pair<Collider2D*, float>> found;
  ForEachLive(layer, [&](Collider2D& collider) {
    if (collider.OverlapPoint(point))
      found.emplace_back(&collider, WorldZ(collider));
  });
  StableSort(found, [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<Collider2D*> out;
  out.reserve(found.size());
  for (const auto& f : found)
    out.push_back(f.first);
  return out;
}

RaycastHit2D Physics2D::Linecast(Vec2 from, Vec2 to, std::string_view layer) {
  const auto hits = LinecastAll(from, to, layer);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::LinecastAll(Vec2 from, Vec2 to, std::string_view layer) {
  const Vec2 delta = to - from;
  // The cast's limit is the line's own length, so a hit's fraction runs from 0 at `from` to 1 at
  // `to`. Equal ends become a point test.
  return CastAll(from, delta, delta.Magnitude(), layer);
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance,
                                std::string_view layer) {
  const auto hits = RaycastAll(origin, direction, distance, layer);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                std::string_view layer) {
  // A NaN length would compare as "not too far" everywhere and turn into an endless ray.
  if (std::isnan(distance))
    distance = 0;
  return CastAll(origin, direction, distance, layer);
}

void Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, std::string_view layer,
                           std::vector<RaycastHit2D>& hits) {
  if (std::isnan(distance))
    distance = 0;
  CastAll(origin, direction, distance, layer, hits);
}

const std::vector<Collider2D*>& Physics2D::LiveColliders() {
  // The registry itself, not a copy: enabling or disabling a collider changes it and can
  // invalidate a caller's iterators.
  return Registry();
}

const std::vector<ObjectRef<Collider2D>>& Physics2D::JoinedColliders() {
  return Joins().joined;
}

std::uint64_t Physics2D::JoinLogNumber() {
  return Joins().number;
}

}  // namespace duomatch::engine
