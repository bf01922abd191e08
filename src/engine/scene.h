#pragma once
// The scene: owns the game objects and runs the frame loop.
//
// One Tick(dt) is one frame, in this order:
//   1. input sample (the host filled the InputState before the Tick);
//   2. fixed steps, 0.02 s each, as many as the accumulated frame time allows: for each,
//      Start of the components that became live since, FixedUpdate of the live, started
//      components, then the tasks waiting for a fixed step;
//   3. Start of the components that became live since the last update phase, then
//      Update of every live, started component;
//   4. frame tasks (waits for the next frame, seconds, conditions, handles);
//   5. tweens;
//   6. LateUpdate;
//   7. the render hook, when set;
//   8. end-of-frame tasks;
//   9. deferred destruction (OnDisable, OnDestroy, then the objects are freed).
// The update phases call only the components whose class overrides that hook (found as
// each is added), in the order they started; the others would do nothing there. A
// component resting until a notice (Component::SleepUpdate) keeps its place in the
// Update order but is skipped (LateUpdate likewise, Component::SleepLateUpdate); a wake
// asked from another thread (Scene::wakePost) is
// handed on just before the Update walk.
// Frame time is clamped to [0, kMaxDeltaTime] so that a debugger pause does not spiral.
//
// One scene is current at a time: the constructor and Tick make it current, the
// destructor clears it. Time (below) reads the current scene, so game code needs no
// scene at hand to read the frame's time.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/task_scheduler.h"
#include "engine/tween.h"
#include "engine/wake_post.h"

namespace duomatch::engine {

class Scene {
 public:
  static constexpr double kFixedDeltaTime = 0.02;
  static constexpr double kMaxDeltaTime = 0.333;

  Scene();
  // Destroys every object (OnDisable and OnDestroy run) and stops every task.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Current() { return current_; }
  void MakeCurrent() { current_ = this; }

  // A new, active root object, or the last child of `parent`.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroys the object and its children at the end of the frame (after `delay` seconds
  // of game time when given). From the call on, their components get no more Update,
  // LateUpdate or FixedUpdate, their tasks are stopped, and they are not found by Find.
  void Destroy(GameObject& object, double delay = 0);
  // Destroys one component at the end of the frame.
  void Destroy(Component& component);

  // The first object, in creation order, that is active in hierarchy, not destroyed and
  // has this name; nullptr when there is none.
  GameObject* Find(std::string_view name) const;
  // The first live component of type T on an active object, in creation order.
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& o : objects_) {
      if (!o || o->destroyed_ || !o->activeInHierarchy_)
        continue;
      if (T* t = o->GetComponent<T>())
        return t;
    }
    return nullptr;
  }
  // Root objects in sibling order. Transient: do not keep the reference across a Tick.
  const std::vector<GameObject*>& roots() const { return roots_; }

  // A task that belongs to the scene rather than to a component: it is stopped only by
  // its handle or with the scene.
  TaskHandle StartTask(Task task) { return scheduler_.Start(std::move(task), nullptr); }

  // One frame of `dt` seconds.
  void Tick(double dt);

  // Called in the render phase of every frame; nothing by default.
  void SetRenderHook(std::function<void(Scene&)> hook) { renderHook_ = std::move(hook); }

  // Time, in seconds. Inside a fixed step, time() and deltaTime() are the fixed-step
  // clock and fixedDeltaTime().
  double time() const;
  double deltaTime() const;
  double unscaledDeltaTime() const { return static_cast<double>(deltaNanos_) / 1e9; }
  double fixedTime() const { return static_cast<double>(fixedTimeNanos_) / 1e9; }
  double fixedDeltaTime() const { return kFixedDeltaTime; }
  // From the clock source: real seconds, independent of frames.
  double realtimeSinceStartup() const;
  std::uint64_t frameCount() const { return frameCount_; }
  std::uint64_t fixedStepCount() const { return fixedStepCount_; }
  // Game time in nanoseconds (exact sum of the frame lengths).
  std::int64_t timeNanos() const { return timeNanos_; }

  // Off: no component rests (Component::SleepUpdate does nothing and the resting ones
  // wake), so that every Update runs every frame, the reference that resting must match.
  void AllowResting(bool allowed);
  bool RestingAllowed() const { return restingAllowed_; }

  // Wakes `component` whenever a frame's input sample has the pointer going down or up,
  // before the frame's phases, so that it may rest between presses; until
  // StopWakingOnPointer. Main thread.
  void WakeOnPointer(Component& component);
  void StopWakingOnPointer(Component& component);

  // Wakes for resting components asked from any thread; handed on before each Update walk.
  const std::shared_ptr<WakePost>& wakePost() const { return wakePost_; }

  InputState& input() { return input_; }
  // The scene's tweens, preallocated for TweenRunner::kDefaultCapacity (see tween.h).
  TweenRunner& tweens() { return tweens_; }
  detail::TaskScheduler& tasks() { return scheduler_; }

  // Internal: lifecycle plumbing used by GameObject and Component.
  void SyncComponent(Component& component);
  void RefreshActive(GameObject& object);
  std::vector<GameObject*>& SiblingsOf(GameObject& object);

 private:
  friend class Component;
  enum PhaseList { kFixedList, kUpdateList, kLateList };
  void RunStarts();
  void RunUpdates();
  std::size_t NextAwake(std::size_t i);
  void WakeResting();
  template <class F>
  void RunPhase(PhaseList list, const char* what, F call);
  void ProcessDestroyed();
  void FreeObjectTree(GameObject& root);
  void FreeComponent(Component& component);
  void NotifyDestroy(std::vector<Component*>& components);
  void ForgetComponent(Component& component);
  void Compact();

  static inline Scene* current_ = nullptr;

  detail::TaskScheduler scheduler_{timeNanos_};
  InputState input_;
  TweenRunner tweens_;
  std::shared_ptr<WakePost> wakePost_ = std::make_shared<WakePost>();
  std::vector<ObjectRef<Component>> pointerWatchers_;
  std::function<void(Scene&)> renderHook_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; null when freed
  std::vector<GameObject*> roots_;
  // Started components that override FixedUpdate, Update, LateUpdate (indexed by
  // PhaseList), each in start order; null when freed.
  std::vector<Component*> phaseLists_[3];
  // Beside the Update list: 1 for a component that is not resting. The walk reads these
  // bytes rather than each resting component.
  std::vector<std::uint8_t> updateAwake_;
  // Object::FreedCount at the last Update walk.
  std::uint64_t freedAtUpdates_ = 0;
  bool restingAllowed_ = true;
  std::vector<Component*> pendingStart_;
  std::vector<Component*> starting_;  // RunStarts' batch, kept for its capacity
  std::vector<ObjectRef<GameObject>> destroyObjects_;
  std::vector<ObjectRef<Component>> destroyComponents_;
  struct DelayedDestroy {
    ObjectRef<GameObject> object;
    std::int64_t dueNanos;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  bool needsCompaction_ = false;
  struct ActivationScratch {
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack;
  };
  std::vector<std::unique_ptr<ActivationScratch>> activationScratch_;  // one per depth
  std::size_t activationDepth_ = 0;

  std::uint64_t frameCount_ = 0;
  std::uint64_t fixedStepCount_ = 0;
  std::int64_t timeNanos_ = 0;
  std::int64_t deltaNanos_ = 0;
  std::int64_t fixedTimeNanos_ = 0;
  std::int64_t fixedAccumulatorNanos_ = 0;
  bool inFixedStep_ = false;
};

// The frame's times, read from the current scene (zero without one; real time always
// comes from the clock source).
struct Time {
  static double time();
  static double deltaTime();
  static double unscaledDeltaTime();
  static double fixedTime();
  static double fixedDeltaTime() { return Scene::kFixedDeltaTime; }
  static double realtimeSinceStartup();
  static std::uint64_t frameCount();
};

}  // namespace duomatch::engine
