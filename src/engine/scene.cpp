/*
 * Runs one scene: it owns the objects, calls their components' lifecycle callbacks and takes dead
 * objects apart. Tick drives a frame in a fixed order: input, fixed steps, Start, Update, frame
 * tasks, tweens, LateUpdate, the render hook, end-of-frame tasks and last the freeing. Activation,
 * enabling, reparenting and attaching lead to SyncComponent, which compares a component's wanted
 * state with live_ and runs the callbacks for the difference. Destroy flags, stops tasks and
 * queues; ProcessDestroyed frees later and leaves null holes that Compact closes. The phase lists,
 * their stored indices and the awake bytes must change together.
 */
#include "engine/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/clock.h"
#include "engine/log.h"

namespace duomatch::engine {

namespace {

constexpr std::int64_t kFixedNanos = 20'000'000;

// Time is kept in whole nanoseconds so that sums over many frames do not drift; rounding keeps a
// product just below a whole number from losing a nanosecond.
std::int64_t SecondsToNanos(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

void LogCallbackException(const Component& c, const char* what, const char* error) {
  PlatformLog(LogLevel::Error, std::string("exception in ") + what + " of '" +
                                   c.gameObject().name() + "': " + error);
}

// Runs one lifecycle callback; an exception ends that callback only, not the frame.
template <class F>
void Guarded(const Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogCallbackException(c, what, e.what());
  } catch (...) {
    LogCallbackException(c, what, "unknown exception");
  }
}

}  // namespace

Scene::Scene() {
  current_ = this;
}

Scene::~Scene() {
  // Callbacks run during the teardown below, and those that look up the current scene must find
  // this one.
  current_ = this;
  tweens_.CancelAll();
  // FreeObjectTree removes its root from roots_, which is what ends this loop; a root created by a
  // dying callback is picked up by a later pass.
  while (!roots_.empty())
    FreeObjectTree(*roots_.front());
  objects_.clear();
  for (auto& list : phaseLists_)
    list.clear();
  updateAwake_.clear();
  pendingStart_.clear();
  // Cleared only if still ours, since a callback may have made another scene current.
  if (current_ == this)
    current_ = nullptr;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& object = *owned;
  // The index lets FreeObjectTree clear the owning slot without a search; Compact renumbers it.
  object.sceneIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent != nullptr && parent->scene_ != this) {
    PlatformLog(LogLevel::Error, "CreateObject: parent '" + parent->name() +
                                     "' is in another scene; '" + object.name() +
                                     "' becomes a root");
    parent = nullptr;
  }
  if (parent != nullptr) {
    object.parent_ = parent;
    parent->children_.push_back(&object);
    object.activeInHierarchy_ = parent->activeInHierarchy_;
    // A child made under a dying parent is destroyed at once too, so the caller gets back an
    // object already flagged and due to be freed this way.
    if (parent->destroyed_)
      Destroy(object);
  } else {
    roots_.push_back(&object);
  }
  return object;
}

// A zero, negative or NaN delay destroys now. The cap of 1e9 seconds gives 1e18 nanoseconds, which
// fits in 64 bits. A delayed request flags nothing, so the object works normally until it is due.
void Scene::Destroy(GameObject& object, double delay) {
  if (object.scene_ != this)
    return;
  if (delay > 0) {
    delayedDestroys_.push_back({&object, timeNanos_ + SecondsToNanos(std::min(delay, 1e9))});
    return;
  }
  if (object.destroyed_)
    return;
  std::vector<GameObject*> tree{&object};
  // The vector serves as a breadth-first queue that grows while it is walked, hence the index
  // instead of iterators.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    GameObject* o = tree[i];
    o->destroyed_ = true;
    for (const auto& c : o->components_)
      c->destroyed_ = true;
    tree.insert(tree.end(), o->children_.begin(), o->children_.end());
  }
  destroyObjects_.push_back(&object);
  // Tasks are stopped only after the whole tree is flagged, so whatever a stop sets off finds
  // every object in it already destroyed.
  for (GameObject* o : tree) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      scheduler_.StopOwned(*o->components_[i]);
    }
  }
}

void Scene::Destroy(Component& component) {
  if (component.destroyed_)
    return;
  component.destroyed_ = true;
  destroyComponents_.push_back(&component);
  scheduler_.StopOwned(component);
}

GameObject* Scene::Find(std::string_view name) const {
  // Slots freed in this frame are null until Compact. Among objects of the same name the one
  // created first wins, because Compact keeps the order.
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name)
      return o.get();
  }
  return nullptr;
}

double Scene::time() const {
  // Inside a fixed step the clock is the fixed one, so the same call gives a different time in
  // FixedUpdate than in Update.
  return static_cast<double>(inFixedStep_ ? fixedTimeNanos_ : timeNanos_) / 1e9;
}

double Scene::deltaTime() const {
  return inFixedStep_ ? kFixedDeltaTime : static_cast<double>(deltaNanos_) / 1e9;
}

double Scene::realtimeSinceStartup() const {
  return Clock().RealSeconds();
}

void Scene::Tick(double dt) {
  current_ = this;
  if (!(dt > 0))
    dt = 0;  // negative and NaN too
  dt = std::min(dt, kMaxDeltaTime);
  const std::int64_t dtNanos = SecondsToNanos(dt);
  ++frameCount_;
  timeNanos_ += dtNanos;
  deltaNanos_ = dtNanos;

  // Input comes before all phases, so a watcher woken by a press or release still updates in this
  // frame.
  input_.Sample();
  if (input_.pointerDown() || input_.pointerUp()) {
    for (const ObjectRef<Component>& watcher : pointerWatchers_) {
      if (Component* c = watcher.get())
        c->WakeUpdate();
    }
  }
  scheduler_.BeginFrame();

  fixedAccumulatorNanos_ += dtNanos;
  // The remainder carries over: a 50 ms frame from an empty accumulator runs two 20 ms steps and
  // leaves 10 ms for the next. The cap on dt above also bounds how many steps one frame can run.
  while (fixedAccumulatorNanos_ >= kFixedNanos) {
    fixedAccumulatorNanos_ -= kFixedNanos;
    fixedTimeNanos_ += kFixedNanos;
    ++fixedStepCount_;
    // A component's Start comes before its first FixedUpdate too, not only its first Update.
    RunStarts();
    inFixedStep_ = true;
    RunPhase(kFixedList, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    scheduler_.RunFixedStep();
    inFixedStep_ = false;
  }

  RunStarts();
  RunUpdates();

  scheduler_.RunFramePhase();

  tweens_.Step(dt);

  RunPhase(kLateList, "LateUpdate", [](Component& c) { c.LateUpdate(); });

  if (renderHook_) {
    try {
      renderHook_(*this);
    } catch (const std::exception& e) {
      PlatformLog(LogLevel::Error, std::string("exception in the render hook: ") + e.what());
    } catch (...) {
      PlatformLog(LogLevel::Error, "exception in the render hook: unknown exception");
    }
  }

  scheduler_.RunEndOfFrame();

  // Freeing comes last because the phase walks hold raw component pointers; a component destroyed
  // in mid-frame is only skipped until here.
  ProcessDestroyed();
}

// The list may grow during the walk only through RunStarts, which does not run inside a
// phase; freed entries are null until the end of the frame.
template <class F>
void Scene::RunPhase(PhaseList list, const char* what, F call) {
  std::vector<Component*>& components = phaseLists_[list];
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i];
    // Tested for each entry as it is reached, since an earlier callback in the same walk can
    // disable or destroy a later component.
    if (c == nullptr || !c->live_ || c->destroyed_)
      continue;
    if (list == kLateList && c->lateAsleep_) {
#ifndef NDEBUG
      c->CheckLateAsleep();
#endif
      continue;
    }
    Guarded(*c, what, [c, &call] { call(*c); });
  }
}

// RunPhase for Update, skipping resting components by their bytes. A component woken
// during the walk ahead of the walk's place updates in this frame. The walk runs inside
// one try block, entered again after the component that threw.
void Scene::RunUpdates() {
  wakePost_->Deliver();
  // A free since the last walk wakes everything at rest, so a component whose rest relied on the
  // freed object gets to look again.
  if (Object::FreedCount() != freedAtUpdates_) {
    freedAtUpdates_ = Object::FreedCount();
    WakeResting();
  }
  std::vector<Component*>& components = phaseLists_[kUpdateList];
  // Lives outside the try block so that the handlers know which entry threw. If entry 4 throws,
  // they move i to 5 and the walk resumes there; without that step the same component would be
  // called again without end.
  std::size_t i = 0;
  while (i < components.size()) {
    Component* c = nullptr;
    try {
      for (i = NextAwake(i); i < components.size(); i = NextAwake(i + 1)) {
        c = components[i];
        if (c != nullptr && c->live_ && !c->destroyed_)
          c->Update();
      }
    } catch (const std::exception& e) {
      LogCallbackException(*c, "Update", e.what());
      ++i;
    } catch (...) {
      LogCallbackException(*c, "Update", "unknown exception");
      ++i;
    }
  }
}

// The first awake entry of the Update list at or after `i` (its size when none). Release
// builds pass eight resting entries at a time; debug builds visit each resting one, whose
// check aborts when its Update would have acted.
std::size_t Scene::NextAwake(std::size_t i) {
  const std::size_t size = updateAwake_.size();
  const std::uint8_t* awake = updateAwake_.data();
#ifdef NDEBUG
  for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
    // Any nonzero byte makes the word nonzero whatever the byte order, and memcpy allows a start
    // that is not aligned. With the first awake byte at 11 and i at 0, the first word is skipped,
    // the second stops the loop at 8, and the byte loop below walks to 11.
    std::uint64_t word;
    std::memcpy(&word, awake + i, sizeof word);
    if (word != 0)
      break;
  }
  while (i < size && awake[i] == 0)
    ++i;
#else
  for (; i < size && awake[i] == 0; ++i) {
    Component* c = phaseLists_[kUpdateList][i];
    if (c != nullptr && c->live_ && !c->destroyed_)
      c->CheckAsleep();
  }
#endif
  return i;
}

// Registering twice adds two entries; StopWakingOnPointer removes both, and drops entries whose
// component is gone as well.
void Scene::WakeOnPointer(Component& component) {
  pointerWatchers_.emplace_back(&component);
}

void Scene::StopWakingOnPointer(Component& component) {
  std::erase_if(pointerWatchers_, [&component](const ObjectRef<Component>& watcher) {
    return watcher.get() == &component || !watcher;
  });
}

// Switching resting off also ends rests already begun; SetUpdateAsleep and SleepLateUpdate then
// refuse new ones.
void Scene::AllowResting(bool allowed) {
  restingAllowed_ = allowed;
  if (!allowed)
    WakeResting();
}

void Scene::WakeResting() {
  std::vector<Component*>& components = phaseLists_[kUpdateList];
  for (std::size_t i = 0; i < components.size(); ++i) {
    // The component's flag and its byte change together. Null entries keep byte 0, so the Update
    // walk goes on passing over them.
    if (updateAwake_[i] == 0 && components[i] != nullptr) {
      components[i]->updateAsleep_ = false;
      updateAwake_[i] = 1;
    }
  }
  for (Component* c : phaseLists_[kLateList]) {
    if (c != nullptr)
      c->lateAsleep_ = false;
  }
}

void Scene::RunStarts() {
  if (pendingStart_.empty())
    return;
  // Components that become live during a Start wait for the next call, as before.
  starting_.swap(pendingStart_);
  for (Component* c : starting_) {
    if (c == nullptr)
      continue;
    c->startQueued_ = false;
    // A component that is no longer live is dropped without being started; started_ stays false,
    // so SyncComponent queues it again when it comes back.
    if (c->started_ || !c->live_ || c->destroyed_)
      continue;
    // Set before the call, so a Start that throws is not retried and a disable and enable inside
    // Start does not queue a second one.
    c->started_ = true;
    // The order must follow the PhaseList values, because the same index picks the bit here and
    // the list below.
    static constexpr std::uint8_t kBits[] = {detail::kFixedPhase, detail::kUpdatePhase,
                                             detail::kLatePhase};
    for (int list = 0; list < 3; ++list) {
      if ((c->phases_ & kBits[list]) == 0)
        continue;
      phaseLists_[list].push_back(c);
      // Holds position plus one, so that 0 can mean "not in this list": the first entry stores 1,
      // and users of the index subtract 1.
      c->phaseIndex_[list] = static_cast<std::uint32_t>(phaseLists_[list].size());
      if (list == kUpdateList)
        updateAwake_.push_back(c->updateAsleep_ ? 0 : 1);
    }
    Guarded(*c, "Start", [c] { c->Start(); });
  }
  starting_.clear();
}

void Scene::SyncComponent(Component& c) {
  GameObject& o = *c.gameObject_;
  // Awake needs only an active object, not an enabled component, and awoken_ limits it to one run.
  // It comes before live is computed because Awake may itself disable the component or deactivate
  // the object.
  if (o.activeInHierarchy_ && !c.awoken_ && !c.dead_) {
    c.awoken_ = true;
    Guarded(c, "Awake", [&c] { c.Awake(); });
  }
  const bool live = c.enabled_ && c.awoken_ && o.activeInHierarchy_ && !c.dead_;
  if (live == c.live_)
    return;
  // Recorded before the callbacks, so a nested call from OnEnable or OnDisable compares against
  // the new state and does not repeat the same callback.
  c.live_ = live;
  if (live) {
    // Coming back to life is a notice of its own.
    c.WakeUpdate();
    c.WakeLateUpdate();
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(&c);
    }
    Guarded(c, "OnEnable", [&c] { c.OnEnable(); });
  } else {
    Guarded(c, "OnDisable", [&c] { c.OnDisable(); });
  }
}

void Scene::RefreshActive(GameObject& root) {
  const bool parentActive = root.parent_ == nullptr || root.parent_->activeInHierarchy_;
  const bool active = root.activeSelf_ && parentActive;
  if (active == root.activeInHierarchy_)
    return;
  // Set every flag first, then run the callbacks: a callback that changes activation
  // again sees final flags, and the later syncs here compare against them.
  root.activeInHierarchy_ = active;
  // Lists reused across calls; a callback below may come back here, one level deeper.
  if (activationDepth_ == activationScratch_.size())
    activationScratch_.push_back(std::make_unique<ActivationScratch>());
  ActivationScratch& scratch = *activationScratch_[activationDepth_];
  ++activationDepth_;
  // Restores the depth on every way out, including an exception.
  struct DepthGuard {
    std::size_t& depth;
    ~DepthGuard() { --depth; }
  } depthGuard{activationDepth_};
  std::vector<GameObject*>& changed = scratch.changed;
  std::vector<GameObject*>& stack = scratch.stack;
  changed.clear();
  stack.assign(1, &root);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    changed.push_back(o);
    // Pushed in reverse so that the stack yields children in sibling order, each parent before its
    // children.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      GameObject* child = *it;
      const bool childActive = child->activeSelf_ && o->activeInHierarchy_;
      // A child whose flag does not change is not descended into, as nothing below it can change
      // either. Under a child switched off by its own activeSelf_, for example, the whole subtree
      // stays inactive.
      if (childActive != child->activeInHierarchy_) {
        child->activeInHierarchy_ = childActive;
        stack.push_back(child);
      }
    }
  }
  for (GameObject* o : changed) {
    // Walked by index because a callback may attach a component and make the vector reallocate.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      SyncComponent(c);
      // Reads the flag as it is now, so an object that a callback reactivated keeps its tasks.
      // Disabling a component alone does not come through here and does not stop its tasks.
      if (!o->activeInHierarchy_)
        scheduler_.StopOwned(c);
    }
  }
}

std::vector<GameObject*>& Scene::SiblingsOf(GameObject& object) {
  return object.parent_ != nullptr ? object.parent_->children_ : roots_;
}

void Scene::ProcessDestroyed() {
  const auto isDue = [this](const DelayedDestroy& d) {
    return !d.object || d.dueNanos <= timeNanos_;
  };
  // Entries whose object is already gone count as due, so they are cleared out as well. The stable
  // partition keeps both groups in the order of the requests.
  if (std::any_of(delayedDestroys_.begin(), delayedDestroys_.end(), isDue)) {
    std::vector<DelayedDestroy> due;
    auto split = std::stable_partition(
        delayedDestroys_.begin(), delayedDestroys_.end(),
        [this](const DelayedDestroy& d) { return d.object && d.dueNanos > timeNanos_; });
    due.assign(split, delayedDestroys_.end());
    delayedDestroys_.erase(split, delayedDestroys_.end());
    for (const DelayedDestroy& d : due) {
      if (GameObject* o = d.object.get())
        Destroy(*o);
    }
  }
  // OnDisable and OnDestroy may destroy more. Swapping the queues out lets those requests land in
  // the members while the local lists are walked, and the loop repeats until both stay empty.
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    std::vector<ObjectRef<Component>> components;
    components.swap(destroyComponents_);
    for (const auto& ref : components) {
      Component* c = ref.get();
      // Components of a destroyed object are left to FreeObjectTree, which notifies and frees the
      // whole tree together.
      if (c != nullptr && !c->gameObject_->destroyed_)
        FreeComponent(*c);
    }
    std::vector<ObjectRef<GameObject>> objects;
    objects.swap(destroyObjects_);
    for (const auto& ref : objects) {
      if (GameObject* o = ref.get())
        FreeObjectTree(*o);
    }
  }
  Compact();
}

// Works in passes over the whole group: all are marked dead, which stops SyncComponent from waking
// or enabling them again, then the live ones get OnDisable, and only then does OnDestroy run. A
// component that never had Awake gets no OnDestroy.
void Scene::NotifyDestroy(std::vector<Component*>& components) {
  for (Component* c : components)
    c->dead_ = true;
  for (Component* c : components) {
    if (c->live_) {
      c->live_ = false;
      Guarded(*c, "OnDisable", [c] { c->OnDisable(); });
    }
    scheduler_.StopOwned(*c);
  }
  for (Component* c : components) {
    if (c->awoken_)
      Guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
  }
}

void Scene::ForgetComponent(Component& c) {
  scheduler_.ReleaseOwner(c);
  for (int list = 0; list < 3; ++list) {
    if (c.phaseIndex_[list] != 0) {
      // Nulled and not erased, because erasing would shift later entries and make their stored
      // indices wrong; Compact does both at once.
      phaseLists_[list][c.phaseIndex_[list] - 1] = nullptr;
      if (list == kUpdateList)
        updateAwake_[c.phaseIndex_[list] - 1] = 0;
      c.phaseIndex_[list] = 0;
      needsCompaction_ = true;
    }
  }
  if (c.startQueued_) {
    std::replace(pendingStart_.begin(), pendingStart_.end(), &c, static_cast<Component*>(nullptr));
    c.startQueued_ = false;
  }
  c.ReleaseSlot();
}

void Scene::FreeComponent(Component& c) {
  std::vector<Component*> one{&c};
  NotifyDestroy(one);
  ForgetComponent(c);
  auto& list = c.gameObject_->components_;
  // Looked up after the callbacks, which may have added components and moved the entries. Erasing
  // the owner deletes the component, so c must not be used afterwards.
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  if (it != list.end())
    list.erase(it);
}

void Scene::FreeObjectTree(GameObject& root) {
  auto collect = [&root] {
    std::vector<GameObject*> tree{&root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
      tree.insert(tree.end(), tree[i]->children_.begin(), tree[i]->children_.end());
    }
    return tree;
  };
  // Callbacks may add components or children to the dying tree; repeat until every
  // component in it has been through OnDisable and OnDestroy.
  for (;;) {
    std::vector<Component*> pending;
    for (GameObject* o : collect()) {
      o->destroyed_ = true;
      for (const auto& c : o->components_) {
        c->destroyed_ = true;
        if (!c->dead_)
          pending.push_back(c.get());
      }
    }
    if (pending.empty())
      break;
    NotifyDestroy(pending);
  }
  auto& siblings = SiblingsOf(root);
  siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
  root.parent_ = nullptr;
  // Collected again because callbacks may have changed the tree since the last pass.
  const std::vector<GameObject*> tree = collect();
  for (GameObject* o : tree) {
    for (const auto& c : o->components_)
      ForgetComponent(*c);
    o->ReleaseSlot();
  }
  // A second loop, so that every component has left the scene's lists and every slot is released
  // before the first object is deleted.
  for (GameObject* o : tree) {
    o->children_.clear();
    objects_[o->sceneIndex_].reset();
  }
  needsCompaction_ = true;
}

void Scene::Compact() {
  if (!needsCompaction_)
    return;
  needsCompaction_ = false;
  for (int list = 0; list < 3; ++list) {
    std::vector<Component*>& components = phaseLists_[list];
    components.erase(std::remove(components.begin(), components.end(), nullptr), components.end());
    // Removal shifts entries, so positions are renumbered: in a list of A, null, C the index
    // stored for C goes from 3 to 2.
    for (std::size_t i = 0; i < components.size(); ++i)
      components[i]->phaseIndex_[list] = static_cast<std::uint32_t>(i + 1);
  }
  std::vector<Component*>& updates = phaseLists_[kUpdateList];
  updateAwake_.resize(updates.size());
  // The bytes are rebuilt from the components' own flags, which hold the state even while a
  // component is in no list.
  for (std::size_t i = 0; i < updates.size(); ++i)
    updateAwake_[i] = updates[i]->updateAsleep_ ? 0 : 1;
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (std::size_t i = 0; i < objects_.size(); ++i)
    objects_[i]->sceneIndex_ = i;
}

// The Time functions read from the current scene give 0 when there is none; realtimeSinceStartup
// asks the clock directly and needs no scene.
double Time::time() {
  const Scene* s = Scene::Current();
  return s != nullptr ? s->time() : 0;
}
double Time::deltaTime() {
  const Scene* s = Scene::Current();
  return s != nullptr ? s->deltaTime() : 0;
}
double Time::unscaledDeltaTime() {
  const Scene* s = Scene::Current();
  return s != nullptr ? s->unscaledDeltaTime() : 0;
}
double Time::fixedTime() {
  const Scene* s = Scene::Current();
  return s != nullptr ? s->fixedTime() : 0;
}
double Time::realtimeSinceStartup() {
  return Clock().RealSeconds();
}
std::uint64_t Time::frameCount() {
  const Scene* s = Scene::Current();
  return s != nullptr ? s->frameCount() : 0;
}

// The members of objects, components and transforms that change the scene's lists live
// here, above the objects, so that the object's room does not include the scene's. They
// reach the scene through the object's inline accessor: Component::scene() is defined in
// another source and would cost a call on these paths.

namespace {
// Shared by all scenes. It counts SetActive calls that switch an object's own flag off, whether or
// not the object was active in hierarchy, and does not count its descendants.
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

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_)
    return;
  if (parent != nullptr && (parent->scene_ != scene_ || parent->IsChildOf(*this))) {
    PlatformLog(LogLevel::Error, "SetParent refused: '" + parent->name_ +
                                     "' cannot become the parent of '" + name_ + "'");
    return;
  }
  // Read before the links change, since world values depend on the current parent.
  const Vec3 worldPosition = transform_.position();
  const Vec3 worldAngles = transform_.eulerAngles();
  const Vec3 worldScale = transform_.lossyScale();

  // SiblingsOf goes by parent_, so the removal must come before the assignment and the insertion
  // after it.
  auto& oldSiblings = scene_->SiblingsOf(*this);
  oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
  parent_ = parent;
  scene_->SiblingsOf(*this).push_back(this);

  if (worldPositionStays) {
    transform_.SetPosition(worldPosition);
    transform_.SetEulerAngles(worldAngles);
    const Vec3 parentScale = parent != nullptr ? parent->transform_.lossyScale() : Vec3::One();
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5; under a parent scale of 0
    // the world value is kept as the local one.
    auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    transform_.localScale = {divide(worldScale.x, parentScale.x),
                             divide(worldScale.y, parentScale.y),
                             divide(worldScale.z, parentScale.z)};
  }
  if (parent != nullptr && parent->destroyed_ && !destroyed_)
    scene_->Destroy(*this);
  // The new parent may differ in activity from the old one, so callbacks can run before SetParent
  // returns.
  scene_->RefreshActive(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // Stored before the sync, so the component is already in the object's list when its Awake runs.
  components_.push_back(std::move(component));
  if (destroyed_)
    c.destroyed_ = true;
  scene_->SyncComponent(c);
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled)
    return;
  enabled_ = enabled;
  gameObject_->scene().SyncComponent(*this);
}

void Component::SetUpdateAsleep(bool asleep) {
  // Only going to sleep can be refused; waking always works.
  if (asleep && !gameObject_->scene().restingAllowed_)
    return;
  updateAsleep_ = asleep;
  const std::uint32_t at = phaseIndex_[Scene::kUpdateList];
  // Before Start the component is in no list and only the flag is set; RunStarts copies it into
  // the byte.
  if (at != 0)
    gameObject_->scene().updateAwake_[at - 1] = asleep ? 0 : 1;
}

void Component::SleepLateUpdate() {
  if (gameObject_->scene().restingAllowed_)
    lateAsleep_ = true;
}

bool Component::CanStartCoroutine() const {
  // enabled_ is not tested, so a disabled component on an active object can start tasks.
  return gameObject_->activeInHierarchy() && !destroyed_ && !dead_;
}

TaskHandle Component::StartCoroutine(Task task) {
  if (!CanStartCoroutine()) {
    PlatformLog(LogLevel::Warning,
                "frame task not started: '" + gameObject_->name() + "' is inactive or destroyed");
    return {};
  }
  // Passing this as the owner ties the task to the component, which is how StopOwned finds it on
  // deactivation or destruction.
  return gameObject_->scene().tasks().Start(std::move(task), this);
}

void Component::StopAllCoroutines() {
  gameObject_->scene().tasks().StopOwned(*this);
}

std::size_t Transform::GetSiblingIndex() const {
  auto& siblings = gameObject_->scene().SiblingsOf(*gameObject_);
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), gameObject_) -
                                  siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
  auto& siblings = gameObject_->scene().SiblingsOf(*gameObject_);
  siblings.erase(std::find(siblings.begin(), siblings.end(), gameObject_));
  // The index counts positions after the removal: moving A to 2 in A, B, C gives B, C, A. Larger
  // values are clamped to the end, which SetAsLastSibling relies on, since the size it passes is
  // one too many by then.
  index = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), gameObject_);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(gameObject_->scene().SiblingsOf(*gameObject_).size());
}

}  // namespace duomatch::engine
