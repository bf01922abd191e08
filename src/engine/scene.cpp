#include "engine/scene.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/clock.h"
#include "engine/log.h"

namespace duomatch::engine {

namespace {

constexpr std::int64_t kFixedNanos = 20'000'000;

std::int64_t SecondsToNanos(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

// Runs one lifecycle callback; an exception ends the callback only, as in Unity.
template <class F>
void Guarded(const Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    PlatformLog(LogLevel::Error, std::string("exception in ") + what + " of '" +
                                     c.gameObject().name() + "': " + e.what());
  } catch (...) {
    PlatformLog(LogLevel::Error, std::string("exception in ") + what + " of '" +
                                     c.gameObject().name() + "': unknown exception");
  }
}

}  // namespace

Scene::Scene() {
  current_ = this;
}

Scene::~Scene() {
  current_ = this;
  tweens_.CancelAll();
  while (!roots_.empty())
    FreeObjectTree(*roots_.front());
  objects_.clear();
  updateList_.clear();
  pendingStart_.clear();
  if (current_ == this)
    current_ = nullptr;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& object = *owned;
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
    if (parent->destroyed_)
      Destroy(object);
  } else {
    roots_.push_back(&object);
  }
  return object;
}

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
  for (std::size_t i = 0; i < tree.size(); ++i) {
    GameObject* o = tree[i];
    o->destroyed_ = true;
    for (const auto& c : o->components_)
      c->destroyed_ = true;
    tree.insert(tree.end(), o->children_.begin(), o->children_.end());
  }
  destroyObjects_.push_back(&object);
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
  for (const auto& o : objects_) {
    if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == name)
      return o.get();
  }
  return nullptr;
}

double Scene::time() const {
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

  input_.Sample();
  scheduler_.BeginFrame();

  fixedAccumulatorNanos_ += dtNanos;
  while (fixedAccumulatorNanos_ >= kFixedNanos) {
    fixedAccumulatorNanos_ -= kFixedNanos;
    fixedTimeNanos_ += kFixedNanos;
    ++fixedStepCount_;
    // As in Unity, a component's Start comes before its first FixedUpdate too.
    RunStarts();
    inFixedStep_ = true;
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
      Component* c = updateList_[i];
      if (c != nullptr && c->live_ && !c->destroyed_) {
        Guarded(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
      }
    }
    scheduler_.RunFixedStep();
    inFixedStep_ = false;
  }

  RunStarts();
  for (std::size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    if (c != nullptr && c->live_ && !c->destroyed_)
      Guarded(*c, "Update", [c] { c->Update(); });
  }

  scheduler_.RunFramePhase();

  tweens_.Step(dt);

  for (std::size_t i = 0; i < updateList_.size(); ++i) {
    Component* c = updateList_[i];
    if (c != nullptr && c->live_ && !c->destroyed_) {
      Guarded(*c, "LateUpdate", [c] { c->LateUpdate(); });
    }
  }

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

  ProcessDestroyed();
}

void Scene::RunStarts() {
  if (pendingStart_.empty())
    return;
  std::vector<Component*> starting;
  starting.swap(pendingStart_);
  for (Component* c : starting) {
    if (c == nullptr)
      continue;
    c->startQueued_ = false;
    if (c->started_ || !c->live_ || c->destroyed_)
      continue;
    c->started_ = true;
    updateList_.push_back(c);
    c->updateIndex_ = static_cast<std::uint32_t>(updateList_.size());
    Guarded(*c, "Start", [c] { c->Start(); });
  }
}

void Scene::SyncComponent(Component& c) {
  GameObject& o = *c.gameObject_;
  if (o.activeInHierarchy_ && !c.awoken_ && !c.dead_) {
    c.awoken_ = true;
    Guarded(c, "Awake", [&c] { c.Awake(); });
  }
  const bool live = c.enabled_ && c.awoken_ && o.activeInHierarchy_ && !c.dead_;
  if (live == c.live_)
    return;
  c.live_ = live;
  if (live) {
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
  std::vector<GameObject*> changed;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    changed.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
      GameObject* child = *it;
      const bool childActive = child->activeSelf_ && o->activeInHierarchy_;
      if (childActive != child->activeInHierarchy_) {
        child->activeInHierarchy_ = childActive;
        stack.push_back(child);
      }
    }
  }
  for (GameObject* o : changed) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      SyncComponent(c);
      if (!o->activeInHierarchy_)
        scheduler_.StopOwned(c);
    }
  }
}

std::vector<GameObject*>& Scene::SiblingsOf(GameObject& object) {
  return object.parent_ != nullptr ? object.parent_->children_ : roots_;
}

void Scene::ProcessDestroyed() {
  if (!delayedDestroys_.empty()) {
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
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    std::vector<ObjectRef<Component>> components;
    components.swap(destroyComponents_);
    for (const auto& ref : components) {
      Component* c = ref.get();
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
  if (c.updateIndex_ != 0) {
    updateList_[c.updateIndex_ - 1] = nullptr;
    c.updateIndex_ = 0;
    needsCompaction_ = true;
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
  const std::vector<GameObject*> tree = collect();
  for (GameObject* o : tree) {
    for (const auto& c : o->components_)
      ForgetComponent(*c);
    o->ReleaseSlot();
  }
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
  updateList_.erase(std::remove(updateList_.begin(), updateList_.end(), nullptr),
                    updateList_.end());
  for (std::size_t i = 0; i < updateList_.size(); ++i) {
    updateList_[i]->updateIndex_ = static_cast<std::uint32_t>(i + 1);
  }
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (std::size_t i = 0; i < objects_.size(); ++i)
    objects_[i]->sceneIndex_ = i;
}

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

}  // namespace duomatch::engine
