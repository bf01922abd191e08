#pragma once
// The base of everything that lives in a scene (game objects and components), and the
// weak, generation-checked reference to it.
//
// Every live Object owns one slot of a process-wide table; an ObjectRef stores the slot
// index and the slot's generation. Freeing the object bumps the generation, so every
// reference to it reads as none from then on ("a destroyed scene object compares equal
// to none"). Scene objects, and so this table, are main-thread only.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace duomatch::engine {

class Object;

namespace detail {

struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t nextFree = 0;
};

// Slot 0 is never used, so a zero index is "none".
struct ObjectTable {
  ObjectSlot* slots = nullptr;
  std::uint32_t size = 0;
};
extern ObjectTable objectTable;
// Objects freed so far (Object::FreedCount).
extern std::uint64_t freedObjects;

inline Object* ResolveObject(std::uint32_t index, std::uint32_t generation) {
  if (index == 0 || index >= objectTable.size)
    return nullptr;
  const ObjectSlot& slot = objectTable.slots[index];
  return slot.generation == generation ? slot.object : nullptr;
}

}  // namespace detail

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Unique for the life of the process, never reused.
  std::int32_t instanceId() const { return instanceId_; }

  // How many objects have been freed so far: while it stays the same, every reference
  // that resolved still does.
  static std::uint64_t FreedCount() { return detail::freedObjects; }

 protected:
  Object();

 private:
  template <class T>
  friend class ObjectRef;
  friend class Scene;
  friend class GameObject;

  // Makes every reference read as none before the object's destructors run.
  void ReleaseSlot();

  std::uint32_t slot_;
  std::uint32_t generation_;
  std::int32_t instanceId_;
};

// Weak reference to a GameObject or a Component. Reads as none (false, get() nullptr,
// equal to nullptr) once the object is freed, which for scene objects is at the end of
// the frame in which it was destroyed. Cheap to copy (8 bytes).
// T may be incomplete where the reference is declared (like a pointer member).
template <class T>
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}  // NOLINT: implicit like a pointer
  ObjectRef(T* object) {        // NOLINT: implicit like a pointer
    if (object != nullptr) {
      const Object& base = *object;
      index_ = base.slot_;
      generation_ = base.generation_;
    }
  }
  ObjectRef(T& object) : ObjectRef(&object) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ObjectRef(const ObjectRef<U>& other) : ObjectRef(other.get()) {}  // NOLINT

  // The object, or nullptr once it is freed. Transient: do not store the pointer.
  T* get() const {
    static_assert(std::is_base_of_v<Object, T>, "ObjectRef is for GameObject and components");
    return static_cast<T*>(detail::ResolveObject(index_, generation_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  void Reset() { index_ = generation_ = 0; }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }
  friend bool operator==(const ObjectRef& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const ObjectRef& a, const T* b) { return a.get() == b; }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace duomatch::engine
