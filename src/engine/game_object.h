#pragma once
// A scene object: a name, an active flag, a place in the parent/child tree, a
// transform, a layer name and components. Made and owned by a Scene; freed at the end
// of the frame in which it was destroyed. Hold an ObjectRef<GameObject> to keep a
// reference across frames.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace duomatch::engine {

class Scene;

namespace detail {
// The object the component under construction belongs to (see Component()).
extern GameObject* constructingOwner;

// A number for each component class, handed out when the first one is added; 0 is none.
std::uint32_t NextComponentClass();
template <class C>
std::uint32_t ComponentClassOf() {
  static const std::uint32_t id = NextComponentClass();
  return id;
}

// Class numbers below this are remembered in a table per T shared by every thread.
inline constexpr std::uint32_t kSharedCastClasses = 512;
// Per T and class number: 0 not known yet, 1 not a T, else (offset << 2) | 3 with the
// offset from the component to its T part. A class's layout is the same on every thread,
// so threads filling one entry at once store the same value.
template <class T>
inline std::atomic<std::int32_t> sharedCasts[kSharedCastClasses];

// dynamic_cast<T*>(component), remembered per class: a component's class alone decides
// whether it is a T and where the T part lies, so the class tree is searched once per
// class and T instead of at every lookup. Components added through AddComponent carry
// their class's number, which indexes the shared table (one load, no thread-local
// set-up); others, and numbers beyond it, are told apart by their type_info in a
// memo per thread.
template <class T>
T* SlowComponentCast(Component* component) {
  struct ByNumber {
    bool known = false;
    bool isT = false;
    std::ptrdiff_t offset = 0;  // from the component to its T part
  };
  thread_local std::vector<ByNumber> byNumber;
  char* base = reinterpret_cast<char*>(component);
  const std::uint32_t number = component->classNumber();
  if (number < byNumber.size() && byNumber[number].known) {
    const ByNumber& k = byNumber[number];
    return k.isT ? reinterpret_cast<T*>(base + k.offset) : nullptr;
  }
  struct Known {
    const std::type_info* type;
    bool isT;
    std::ptrdiff_t offset;
  };
  thread_local std::vector<Known> known;
  const std::type_info* type = &typeid(*component);
  for (const Known& k : known) {
    if (k.type == type)
      return k.isT ? reinterpret_cast<T*>(base + k.offset) : nullptr;
  }
  T* t = dynamic_cast<T*>(component);
  const std::ptrdiff_t offset = t != nullptr ? reinterpret_cast<char*>(t) - base : 0;
  if (number != 0) {
    if (number >= byNumber.size())
      byNumber.resize(number + 1);
    byNumber[number] = {true, t != nullptr, offset};
  } else {
    known.push_back({type, t != nullptr, offset});
  }
  return t;
}

template <class T>
T* ComponentCast(Component* component) {
  const std::uint32_t number = component->classNumber();
  if (number == 0 || number >= kSharedCastClasses)
    return SlowComponentCast<T>(component);
  char* base = reinterpret_cast<char*>(component);
  std::atomic<std::int32_t>& entry = sharedCasts<T>[number];
  std::int32_t known = entry.load(std::memory_order_relaxed);
  T* t = nullptr;
  if (known == 0) {
    t = dynamic_cast<T*>(component);
    const std::ptrdiff_t offset = t != nullptr ? reinterpret_cast<char*>(t) - base : 0;
    known = t != nullptr ? static_cast<std::int32_t>(offset * 4) | 3 : 1;
    entry.store(known, std::memory_order_relaxed);
    return t;
  }
  t = (known & 2) != 0 ? reinterpret_cast<T*>(base + (known >> 2)) : nullptr;
#ifndef NDEBUG
  // The remembered answer stands for the class tree search, checked in debug builds.
  if (t != dynamic_cast<T*>(component)) {
    std::fputs("component lookup: the remembered cast differs from dynamic_cast\n", stderr);
    std::abort();
  }
#endif
  return t;
}
}  // namespace detail

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The collision layer, e.g. "Item".
  std::string layer = "Default";
  std::string tag = "Untagged";

  Scene& scene() const { return *scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Activation. Turning an object inactive in hierarchy calls OnDisable on the live
  // components of it and its descendants and stops their frame tasks; turning it active
  // calls Awake (first time) and OnEnable.
  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  // How many times an object has been set inactive so far: while it stays the same,
  // every object seen active is still active itself.
  static std::uint64_t DeactivationCount();
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Destroy was called; the object is freed at the end of the frame.
  bool IsDestroyed() const { return destroyed_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Makes this object the last child of `parent` (nullptr: a root). With
  // worldPositionStays the world position, z rotation and scale are kept. Refused with
  // an error log when `parent` is this object, one of its descendants, or in another
  // scene.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  bool IsChildOf(const GameObject& ancestor) const;  // true for itself too

  // Adds a component of type T constructed from `args` and runs its lifecycle start
  // (see component.h).
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    detail::constructingOwner = this;
    std::unique_ptr<T> component;
    try {
      component = std::make_unique<T>(std::forward<A>(args)...);
    } catch (...) {
      detail::constructingOwner = nullptr;
      throw;
    }
    detail::constructingOwner = nullptr;
    component->phases_ = PhasesOf<T>();
    component->classNumber_ = detail::ComponentClassOf<T>();
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  // The first component of type T (or derived from it), nullptr when there is none.
  // Destroyed components are still found until they are freed.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = detail::ComponentCast<T>(c.get()))
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (auto* t = detail::ComponentCast<T>(c.get()))
        out.push_back(t);
    }
    return out;
  }
  // Depth first, this object first. Only objects active in hierarchy unless
  // includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_)
      return nullptr;
    if (T* t = GetComponent<T>())
      return t;
    for (GameObject* child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive))
        return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // The same, appended to `out`, so that a caller walking many trees fills one list.
  template <class T>
  void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    CollectInChildren(out, includeInactive);
  }
  // This object first, then up the parent chain.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
      if (T* t = o->GetComponent<T>())
        return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  GameObject(Scene& scene, std::string name);
  // The frame phases T overrides, so that the scene calls only those. Naming a hook
  // through T finds Component's own declaration unless T or a class between redeclared
  // it; a redeclaration that is not public cannot be named from here at all, and counts
  // as an override too.
  template <class T>
  static constexpr std::uint8_t PhasesOf() {
    using Hook = void (Component::*)();
    std::uint8_t phases = 0;
    if (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Hook>; })
      phases |= detail::kFixedPhase;
    if (!requires { requires std::is_same_v<decltype(&T::Update), Hook>; })
      phases |= detail::kUpdatePhase;
    if (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Hook>; })
      phases |= detail::kLatePhase;
    return phases;
  }
  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
      return;
    for (const auto& c : components_) {
      if (auto* t = detail::ComponentCast<T>(c.get()))
        out.push_back(t);
    }
    for (GameObject* child : children_)
      child->CollectInChildren(out, includeInactive);
  }

  Scene* scene_;
  std::size_t sceneIndex_ = 0;  // position in the scene's object list
  std::string name_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
};

}  // namespace duomatch::engine
