#pragma once
// The tweening facility owned by the scene: value, move, scale, rotation and colour tweens.
//
//   scene.tweens().Move(piece, target, 0.3).SetEase(Ease::SineInOut).SetDelay(0.2)
//        .OnComplete([ref = ObjectRef<GameObject>(piece)] { ... });
//
// - Kinds: value (float from -> to through a callback), move (world or local position),
//   scale (local scale), z rotation (local angle), colour (a getter/setter pair bound to
//   a target object), and a delayed call.
// - Timing: tweens advance in the scene's tween phase by game time. A tween started
//   during a frame begins at that frame's time, so its first advance is in the next
//   frame. A tween started inside another's completion callback begins where the other
//   ended: the unused part of that frame's time is handed on, so chains do not drift.
// - The start value of move, scale, rotation and colour tweens is read when the delay
//   is over (unless SetFrom gave one). Completion applies the exact end value before
//   OnComplete runs.
// - A tween bound to a target object ends quietly, with no further callback, once the
//   target is freed. CancelAll(target) ends every tween of a target, also quietly.
// - Capacity is fixed by Init (the scene calls Init(kDefaultCapacity)); starting a
//   tween beyond it is refused with a warning and returns an inactive handle.
// - An exception from a callback ends that tween and is logged at error level.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"

namespace duomatch::engine {

enum class Ease : std::int32_t {
  Linear,
  SineIn,
  SineOut,
  SineInOut,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  BackIn,
  BackOut,
  BackInOut,
  BounceIn,
  BounceOut,
  BounceInOut,
};

// The eased progress for t in [0, 1]; every curve gives 0 at 0 and 1 at 1 (back curves
// leave [0, 1] in between).
float EaseValue(Ease ease, float t);

enum class LoopType : std::int32_t { Restart, PingPong };

class TweenRunner;

// Refers to one running tween. Builder calls on a finished or refused tween do nothing.
// Cheap to copy; it must not be used after its scene is gone.
class TweenHandle {
 public:
  TweenHandle() = default;

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetEase(AnimationCurve curve);  // the curve maps progress 0..1 to 0..1
  TweenHandle& SetDelay(double seconds);
  TweenHandle& OnComplete(std::function<void()> callback);
  // Per-step callback with the eased progress (after the value is applied).
  TweenHandle& OnUpdate(std::function<void(float)> callback);
  TweenHandle& SetFrom(Vec3 from);
  TweenHandle& SetFrom(float from);
  TweenHandle& SetFrom(Color from);
  // count: further runs after the first (-1 repeats for ever, until cancelled).
  TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);

  bool IsActive() const;
  void Cancel();

 private:
  friend class TweenRunner;
  template <class F>
  TweenHandle& Edit(F&& edit);
  TweenHandle(TweenRunner* runner, std::uint32_t index, std::uint32_t generation)
      : runner_(runner), index_(index), generation_(generation) {}
  TweenRunner* runner_ = nullptr;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

class TweenRunner {
 public:
  static constexpr std::size_t kDefaultCapacity = 800;

  TweenRunner() { Init(kDefaultCapacity); }
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;
  ~TweenRunner();

  // Sets the number of tweens that can run at once and preallocates them. Tweens that
  // are running go on when the capacity grows; shrinking below the running count
  // cancels all of them.
  void Init(std::size_t capacity);
  std::size_t capacity() const { return capacity_; }
  std::size_t activeCount() const { return activeCount_; }

  TweenHandle Value(float from, float to, double seconds, std::function<void(float)> onValue,
                    GameObject* target = nullptr);
  TweenHandle Move(GameObject& target, Vec3 to, double seconds);             // world position
  TweenHandle MoveLocal(GameObject& target, Vec3 to, double seconds);        // local position
  TweenHandle Scale(GameObject& target, Vec3 to, double seconds);            // local scale
  TweenHandle RotateZ(GameObject& target, float toDegrees, double seconds);  // local z angle
  TweenHandle ColorTo(GameObject& target, std::function<Color()> get,
                      std::function<void(Color)> set, Color to, double seconds);
  // Calls `callback` after `seconds` (bound to `target` when given).
  TweenHandle DelayedCall(double seconds, std::function<void()> callback,
                          GameObject* target = nullptr);

  void Cancel(const TweenHandle& handle);
  // Ends every tween bound to the target, quietly; returns how many.
  int CancelAll(const GameObject& target);
  int CancelAll(const ObjectRef<GameObject>& target);
  void CancelAll();
  bool IsTweening(const GameObject& target) const;

  // Advances every tween by `dt` seconds (the scene's tween phase).
  void Step(double dt);

 private:
  friend class TweenHandle;
  enum class Kind : std::uint8_t { Value, Move, MoveLocal, Scale, RotateZ, Color, Call };

  struct Tween {
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
    bool active = false;
    bool started = false;
    bool hasTarget = false;
    bool fromSet = false;
    bool pingPongBack = false;
    Kind kind = Kind::Value;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    int loops = 0;
    ObjectRef<GameObject> target;
    std::int64_t lastNanos = 0;  // runner time up to which the tween has advanced
    std::int64_t delayNanos = 0;
    std::int64_t durationNanos = 0;
    std::int64_t elapsedNanos = 0;
    Vec3 from;
    Vec3 to;
    Color colorFrom;
    Color colorTo;
    std::shared_ptr<const AnimationCurve> curve;
    std::function<void(float)> onValue;
    std::function<void(float)> onUpdate;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    std::function<void()> onComplete;
  };
  struct Entry {
    std::uint32_t index;
    std::uint32_t generation;
  };

  TweenHandle Begin(Kind kind, GameObject* target, double seconds);
  Tween* Lookup(std::uint32_t index, std::uint32_t generation);
  void Release(std::uint32_t index);
  void ResetSlot(std::uint32_t index);  // back to the free list, functions destroyed
  void Advance(std::uint32_t index, std::int64_t nanos);
  // Applies the value at eased progress e; false when the tween ended (target gone,
  // cancelled by a callback, or a callback threw).
  bool Apply(std::uint32_t index, Tween& tween, float progress);
  void CaptureFrom(Tween& tween);
  // Runs a callback of the tween; a template so that no std::function is made per call.
  template <class F>
  bool Guard(std::uint32_t index, const char* what, F&& f);

  std::vector<Tween> slots_;  // index 0 unused
  std::vector<Entry> running_;
  std::vector<std::uint32_t> releasedWhileStepping_;
  std::uint32_t freeHead_ = 0;
  std::size_t capacity_ = 0;
  std::size_t activeCount_ = 0;
  std::size_t endedSinceStep_ = 0;  // tweens released since the last step's clean-up
  std::int64_t nowNanos_ = 0;
  std::int64_t carryNanos_ = 0;  // unused frame time of the tween completing right now
  bool stepping_ = false;
};

}  // namespace duomatch::engine
