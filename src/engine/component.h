#pragma once
// The base of behaviour attached to a game object: the scene calls its lifecycle
// callbacks and steps the frame tasks it starts.
//
// Lifecycle:
// - Awake: once, when the component is added to an object that is active in hierarchy,
//   otherwise when its object first becomes active in hierarchy (so a template built
//   inactive has all its components in place before the first Awake).
// - OnEnable / OnDisable: whenever "enabled and active in hierarchy" turns true / false;
//   OnEnable follows Awake at once. OnDisable also comes before OnDestroy when the
//   component is live as it is destroyed.
// - Start: once, before the component's first FixedUpdate or Update: at the next fixed
//   step or update phase after it first became live. A component added during an update
//   phase gets its Start and first Update in the next frame.
// - FixedUpdate, Update, LateUpdate: each frame phase, for started, live components that
//   are not destroyed, in the order the components started.
// - OnDestroy: at the end of the frame in which the component or its object was
//   destroyed, when Awake had run.
// An exception thrown by one of these is logged at error level and the frame goes on.

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/task_scheduler.h"

namespace duomatch::engine {

class GameObject;
class Scene;
class Transform;

namespace detail {
// The frame phases with per-phase lists in the scene, as bits of Component::phases_.
enum PhaseBit : std::uint8_t { kFixedPhase = 1, kUpdatePhase = 2, kLatePhase = 4 };
}  // namespace detail

class Component : public Object, public detail::TaskOwner {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in hierarchy, and not destroyed.
  bool isActiveAndEnabled() const { return live_; }
  // The number of this component's class (see detail::ComponentClassOf); 0 when it was
  // not added through GameObject::AddComponent.
  std::uint32_t classNumber() const { return classNumber_; }

  // Starts a frame task owned by this component (see task.h). Refused with a warning,
  // returning a finished handle, when the object is not active in hierarchy or the
  // component is destroyed.
  TaskHandle StartCoroutine(Task task);
  // StartCoroutine would start a task now: the object is active in hierarchy and the
  // component is not destroyed.
  bool CanStartCoroutine() const;
  void StopCoroutine(TaskHandle handle) { handle.Stop(); }
  void StopAllCoroutines();
  // The object's name, for the log lines of this component's tasks.
  std::string TaskOwnerName() const override;

  // Resting: the scene skips this component's Update, keeping its place in the update
  // order, until WakeUpdate. A component rests only while its Update would do nothing
  // until some notice, and whoever gives the notice wakes it: woken before the walk
  // reaches its place, it updates in the same frame. The scene wakes every resting
  // component after any object was freed, as weak references may then read as none.
  void SleepUpdate() { SetUpdateAsleep(true); }
  void WakeUpdate() {
    if (updateAsleep_)
      SetUpdateAsleep(false);
  }
  bool UpdateAsleep() const { return updateAsleep_; }
  // The same for LateUpdate. The LateUpdate list is short and its walk reads each entry
  // anyway, so the flag lives on the component.
  void SleepLateUpdate();
  void WakeLateUpdate() { lateAsleep_ = false; }
  bool LateUpdateAsleep() const { return lateAsleep_; }

 protected:
  // Components are made by GameObject::AddComponent only; the object is known here
  // already, so a constructor may use gameObject() and transform().
  Component();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Debug builds call this in place of Update while the component rests, to prove that
  // no notice was missed.
  virtual void CheckAsleep() {}
  // The same in place of LateUpdate.
  virtual void CheckLateAsleep() {}

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* gameObject_;
  // Position + 1 in each of the scene's phase lists (FixedUpdate, Update, LateUpdate);
  // 0: not in that list.
  std::uint32_t phaseIndex_[3] = {0, 0, 0};
  std::uint32_t classNumber_ = 0;
  std::uint8_t phases_ = 0;  // the phases this class overrides, see GameObject::PhasesOf
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;  // Destroy was called
  bool dead_ = false;       // its destruction is being carried out
  bool updateAsleep_ = false;
  bool lateAsleep_ = false;
  void SetUpdateAsleep(bool asleep);
};

}  // namespace duomatch::engine
