// A piece's falls: the resting check, taking a new square, the path, and the fall task
// that moves the piece along it (speed curve, spacing behind falling pieces, claiming the
// squares ahead, teleports, pauses while falls are held back, landing).

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/board_host.h"
#include "board/field_board.h"
#include "board/on_fall_listener.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/custom_log.h"
#include "engine/physics2d.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sound_base.h"
#include "engine/text_format.h"
#include "engine/transform.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "items/piece_ray_grid.h"

namespace duomatch {
namespace {

// Falling pieces are drawn this much towards the viewer from their target.
constexpr float kDepth = 0.2f;
constexpr float kSideFall = 2.0f;
// A waypoint closer than this is passed over.
constexpr float kSkipDistance = 0.2f;
// A step is done at this share of its distance.
constexpr float kStepDone = 0.9f;
// Past this share of a step the piece may claim the square after its own.
constexpr float kClaimShare = 0.5f;
// The spacing ray starts this far behind the piece and reaches this far.
constexpr float kRayBack = 0.5f;
constexpr float kRayLength = 0.8f;
// A teleport exit this far from the piece means the piece has not been taken through.
constexpr float kTeleportReach = 2.0f;
// A landing after a step longer than this plays the drop sound.
constexpr float kDropSoundDistance = 0.5f;
constexpr const char* kItemLayer = "Item";

engine::Vec3 TowardsViewer(engine::Vec3 p) {
  return {p.x, p.y, p.z - kDepth};
}

// Directions are equal within a squared distance of 1e-10, so float noise does not part them.
bool SameDirection(engine::Vec2 a, engine::Vec2 b) {
  return (a - b).SqrMagnitude() < 1e-10f;
}

engine::Vec2 Position2D(const engine::Component& c) {
  return c.transform().position().xy();
}

// The first collider of the piece layer on the ray, leaving out `self`'s own, as the
// scene-wide cast sorts them.
const engine::Collider2D* FirstOnRayByCast(const engine::GameObject& self, engine::Vec2 origin,
                                           engine::Vec2 dir) {
  // Kept for its capacity: every falling piece casts in every frame. Casts do not nest.
  thread_local std::vector<engine::RaycastHit2D> hits;
  engine::Physics2D::RaycastAll(origin, dir, kRayLength, kItemLayer, hits);
  for (const engine::RaycastHit2D& hit : hits) {
    if (&hit.collider->gameObject() != &self)
      return hit.collider;
  }
  return nullptr;
}

// The direction of a fall step, as the spacing ray is cast along it: the cast takes the
// length of `dir` and its own unit vector from it.
struct SpacingRay {
  engine::Vec2 dir;
  float length = 0;
  engine::Vec2 unit;
};

SpacingRay RayAlong(engine::Vec2 from, engine::Vec2 to) {
  SpacingRay ray;
  ray.dir = (to - from).Normalized();
  ray.length = ray.dir.Magnitude();
  if (ray.length > 1e-6f)
    ray.unit = ray.dir / ray.length;
  return ray;
}

// The same collider from the grid of the pieces near the ray. Debug builds check every
// answer against the scene-wide cast.
const engine::Collider2D* FirstOnRay(const engine::GameObject& self, engine::Vec2 origin,
                                     const SpacingRay& ray) {
  const engine::Vec2 dir = ray.dir;
  if (!(ray.length > 1e-6f))
    return FirstOnRayByCast(self, origin, dir);  // a point test, not a ray
  // The cast's own unit vector, so that both meet the same colliders at the same distances.
  const engine::Collider2D* first =
      PieceRayGrid::ForFrame().FirstHit(origin, ray.unit, kRayLength, &self);
#ifndef NDEBUG
  if (first != FirstOnRayByCast(self, origin, dir)) {
    std::fprintf(stderr, "piece ray grid disagrees with the cast at frame %llu\n",
                 static_cast<unsigned long long>(engine::Time::frameCount()));
    std::abort();
  }
#endif
  return first;
}

// The running match, or what a piece sees outside one.
const ItemMatchView& Match() {
  static const ItemMatchView none;
  const ItemMatchView* match = Item::matchView();
  return match != nullptr ? *match : none;
}

}  // namespace

const engine::AnimationCurve& ItemMatchView::fallingCurve() const {
  static const engine::AnimationCurve flat = engine::AnimationCurve::Linear(0, 0, 1, 0);
  return flat;
}

struct Item::FallState {
  std::vector<Waypoint> waypoints;
  bool animate = true;
  engine::Vec3 destPos;
  engine::Vec3 startPos;
  // The step's direction from startPos to destPos, found once after either changes: every
  // frame of the step casts along it.
  void SetStart(engine::Vec3 p) {
    startPos = p;
    rayKnown = false;
  }
  void SetDest(engine::Vec3 p) {
    destPos = p;
    rayKnown = false;
  }
  const SpacingRay& Ray() const {
    if (!rayKnown) {
      ray = RayAlong(startPos.xy(), destPos.xy());
      rayKnown = true;
    }
#ifndef NDEBUG
    // The kept direction stands for the one found again, checked in debug builds.
    const SpacingRay fresh = RayAlong(startPos.xy(), destPos.xy());
    if (std::memcmp(&fresh, &ray, sizeof ray) != 0) {
      std::fprintf(stderr, "fall step direction kept from before its start or end moved\n");
      std::abort();
    }
#endif
    return ray;
  }
  float distance = 0;
  double startTime = 0;
  double startTimeGlobal = 0;
  float sideFall = kSideFall;
  double pauseTime = 0;
  double totalPauseTime = 0;
  bool fallStopped = false;
  std::size_t i = 0;
  std::optional<Waypoint> waypoint;
  float fracJourney = 0;

 private:
  mutable SpacingRay ray;
  mutable bool rayKnown = false;
};

bool Item::FallsHeld() const {
  return field != nullptr && field->host().StopFall();
}

// Resting and new squares.

void Item::CheckSquareBelow() {
  if (!falling && square != nullptr)
    square->CheckFallOut();
}

void Item::ReplaceCurrentSquareToFalling(Square& target) {
  Square* old = square;
  target.SetItem(this);
  if (old != nullptr)
    old->SetItem(nullptr);
  needFall = true;
  previousSquare = old;
  square = &target;
  // A plain piece still falling in from outside extends its own running path.
  if (justCreatedItem && currentType == ItemsTypes::NONE)
    return;
  StartFallingTo(GenerateWaypoints(target));
}

std::vector<Waypoint> Item::GenerateWaypoints(Square& targetSquare) {
  std::vector<Waypoint> path = TakeSpareFallPath();
  if (const FieldBoard* board = targetSquare.GetField()) {
    board->GetWaypoints(previousSquare, &targetSquare, path);
    if (path.empty() && !targetSquare.isEnterPoint)
      board->GetWaypoints(targetSquare.enterSquare, &targetSquare, path);
  }
  if (path.empty()) {
    // With room for the squares the fall may still claim below the target, as the fall
    // task reserves.
    path.reserve(2 + static_cast<std::size_t>(std::max(targetSquare.orderInSequence, 0)));
    const engine::Vec3 at = TowardsViewer(targetSquare.transform().position());
    path.emplace_back(at, nullptr);
    path.emplace_back(at, nullptr);
  }
  return path;
}

void Item::RecordMove() {
  PieceRayGrid::Moved(*this);
}

std::vector<Waypoint> Item::TakeSpareFallPath() {
  std::vector<Waypoint> path = std::move(spareFallPath_);
  spareFallPath_ = {};
  path.clear();
  return path;
}

void Item::KeepSpareFallPath(std::vector<Waypoint>&& path) {
  if (path.capacity() > spareFallPath_.capacity())
    spareFallPath_ = std::move(path);
}

void Item::StartFallingTo(std::vector<Waypoint> waypoints) {
  if (falling || !needFall || fallingID != 0) {
    KeepSpareFallPath(std::move(waypoints));
    return;
  }
  if (waypoints.empty())
    throw std::invalid_argument("fall of '" + gameObject().name() + "' without a path");
  falling = true;
  PieceRayGrid::Moved(*this);
  StartCoroutine(FallingCor(std::move(waypoints), true, {}));
}

void Item::StartFalling() {
  if (square != nullptr)
    StartFallingTo(GenerateWaypoints(*square));
}

bool Item::ShouldSkipItem(const Item& hit) const {
  if (square == nullptr)
    return false;
  return SkipsFrom(hit, Position2D(*this), Position2D(*square));
}

bool Item::SkipsFrom(const Item& hit, engine::Vec2 me, engine::Vec2 squareAt) const {
  if (hit.square == nullptr || square == nullptr)
    return false;
  return SameDirection(hit.square->direction, square->direction) &&
         engine::Distance(Position2D(*hit.square), me) > engine::Distance(squareAt, me);
}

void Item::StopFallFinished() {
  if (falling) {
    falling = false;
    if (fallListener != nullptr)
      fallListener->OnFallStopped(this);
  }
  if (square == nullptr || square->item() != this)
    DestroyBehaviour();
}

const engine::Collider2D* Item::SpacingCollider() {
  if (!spacingColliderFound_) {
    spacingCollider_ = gameObject().GetComponentInChildren<engine::Collider2D>(true);
    spacingColliderFound_ = true;
  }
  return spacingCollider_.get();
}

void Item::TeleportationEffect(Square& teleportSquare) {
  // Off and on again restarts the effect's animation.
  if (engine::GameObject* effect = teleportSquare.teleportEffect.get()) {
    effect->SetActive(false);
    effect->SetActive(true);
  }
}

// The fall task.

engine::Task Item::FallingCor(std::vector<Waypoint> waypoints, bool animate,
                              std::function<void()> callback) {
  if (fallingID > 0)
    co_return;
  fallingID = 1;
  if (fallListener != nullptr)
    fallListener->OnFallStarted(this);
  needFall = false;
  falling = true;
  PieceRayGrid::Moved(*this);

  FallState f;
  f.waypoints = std::move(waypoints);
  // Room for every square the piece may still claim below its own, so that the path
  // grows in place.
  if (square != nullptr)
    f.waypoints.reserve(f.waypoints.size() + static_cast<std::size_t>(square->orderInSequence));
  f.animate = animate;
  const double now = engine::Time::time();
  f.SetDest(TowardsViewer(f.waypoints.back().destPosition));
  f.startTime = now;
  f.SetStart(transform().position());
  f.distance = engine::Distance(f.startPos.xy(), f.waypoints.front().destPosition.xy());
  f.pauseTime = now;
  co_await engine::WaitWhile([this] { return FallsHeld(); });

  f.startTimeGlobal = engine::Time::time();
  for (f.i = 0; f.i < f.waypoints.size(); ++f.i) {
    f.waypoint = f.waypoints[f.i];
    f.SetDest(TowardsViewer(f.waypoint->destPosition));
    f.SetStart(transform().position());
    f.distance = engine::Distance(f.startPos.xy(), f.destPos.xy());
    if (f.distance < kSkipDistance)
      continue;
    f.fracJourney = 0;
    f.startTime = engine::Time::time();
    if (Square* s = f.waypoint->square;
        s != nullptr && (s->teleportDestination != nullptr || s->teleportOrigin != nullptr)) {
      TeleportationEffect(*s);
    }
    while (f.fracJourney < kStepDone) {
      if (FallsHeld()) {
        f.fallStopped = true;
        f.pauseTime = engine::Time::time();
        co_await engine::WaitWhile([this] { return FallsHeld(); });
      }
      FallStep(f);
      if (f.fracJourney < 1)
        co_await engine::EndOfFrame();
      if (f.waypoint->instant && square != nullptr &&
          engine::Distance(Position2D(*this), Position2D(*square)) > kTeleportReach) {
        TakeThroughTeleport(f);
        co_return;  // a new fall goes on from there
      }
      ClaimNextSquare(f);
    }
    f.waypoint.reset();
  }

  // Landing.
  SetJustCreatedItem(false);
  if (previousSquare != nullptr && previousSquare->item() == this)
    previousSquare->SetItem(nullptr);
  f.SetDest(TowardsViewer(f.waypoints.back().destPosition));
  // The path is done with: a fall that starts during the rest below writes into it.
  KeepSpareFallPath(std::move(f.waypoints));
  if (anim != nullptr)
    anim->SetTrigger("stop");
  if (f.distance > kDropSoundDistance && f.animate)
    SoundBase::PlayOneShot(engine::sound_roles::kDrop);
  fallingID = 0;
  StopFallFinished();
  co_await engine::NextFrame();
  co_await engine::WaitForSeconds(Match().waitAfterFall());

  CheckSquareBelow();
  if (callback)
    callback();
  transform().SetPosition(f.destPos);
  PieceRayGrid::Moved(*this);
  if (!needFall) {
    itemAnimTransform->localPosition = defaultTransformPosition;
    itemAnimTransform->localScale = defaultTransformScale;
    itemAnimTransform->localEulerAngles = defaultTransformRotation;
    OnStopFall();
  }
}

void Item::FallStep(FallState& f) {
  const double now = engine::Time::time();
  if (f.fallStopped && !FallsHeld()) {
    // Time spent paused does not count towards the speed curve.
    f.fallStopped = false;
    f.totalPauseTime += now - f.pauseTime;
    f.startTime += f.totalPauseTime;
    f.startTimeGlobal += f.totalPauseTime;
  }
  if (HeldBehind(f)) {
    f.SetStart(transform().position());
    f.startTime = now;
    f.startTimeGlobal = now;
    return;
  }
  const float c = Match().fallingCurve().Evaluate(static_cast<float>(now - f.startTimeGlobal));
  f.fracJourney = c * f.sideFall * static_cast<float>(now - f.startTime) / f.distance;
  const engine::Vec2 at = engine::LerpUnclamped(f.startPos.xy(), f.destPos.xy(), f.fracJourney);
  transform().SetPosition({at.x, at.y, 0});
  PieceRayGrid::Moved(*this);
}

bool Item::HeldBehind(const FallState& f) const {
  if (square == nullptr)
    return false;
  const SpacingRay& ray = f.Ray();
  const engine::Vec2 dir = ray.dir;
  // The square's own direction first: it needs no position.
  if (!SameDirection(dir, square->direction))
    return false;
  const engine::Vec2 squareAt = Position2D(*square);
  const engine::Vec2 towardsSquare = (squareAt - f.startPos.xy()).Normalized();
  if (!SameDirection(dir, towardsSquare))
    return false;
  const engine::Vec2 pos = Position2D(*this);
  const engine::Collider2D* first = FirstOnRay(gameObject(), pos - dir * kRayBack, ray);
  if (first == nullptr)
    return false;
  const Item* other = first->gameObject().GetComponentInParent<Item>();
  if (other == nullptr || !other->falling || !SkipsFrom(*other, pos, squareAt))
    return false;
  // Only a piece ahead in the direction of travel holds this one back. The ray starts
  // behind the piece, so two pieces close together see each other; if the one ahead
  // were held by the one behind as well, both would wait for ever.
  const engine::Vec2 towardsOther = Position2D(*other) - pos;
  return towardsOther.x * dir.x + towardsOther.y * dir.y > 0;
}

void Item::ClaimNextSquare(FallState& f) {
  // A square that lets no piece out (an empty wire cage) keeps the one falling into it.
  if (f.fracJourney < kClaimShare || square == nullptr || !square->CanGoOut())
    return;
  Square* next = square->nextSquare;
  if (next == nullptr || next->item() != nullptr || !next->IsFree())
    return;
  SetJustCreatedItem(false);
  square->SetItem(nullptr);
  next->SetItem(this);
  square = next;
  f.waypoints.emplace_back(TowardsViewer(next->transform().position()), next);
  f.distance = engine::Distance(f.startPos.xy(), f.destPos.xy());
}

void Item::TakeThroughTeleport(FallState& f) {
  const float squareHeight = square->GetField() != nullptr ? square->GetField()->squareHeight : 0;
  const engine::Vec2 back = square->GetReverseDirection() * squareHeight;
  transform().SetPosition({f.destPos.x + back.x, f.destPos.y + back.y, f.destPos.z - kDepth});
  PieceRayGrid::Moved(*this);
  SetJustCreatedItem(true);
  falling = false;
  CustomLog::Log(engine::Format("Time to fall {0}", engine::Time::time() - f.startTime),
                 LogType::debug);
  if (fallListener != nullptr)
    fallListener->OnFallStopped(this);
  fallingID = 0;
  needFall = true;
  // The running path's storage carries the last step: this fall ends here.
  std::vector<Waypoint> last = std::move(f.waypoints);
  last.clear();
  last.emplace_back(square->transform().position(), square);
  StartFallingTo(std::move(last));
}

}  // namespace duomatch
