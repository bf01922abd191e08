#pragma once
// The registration of a process-wide service: the one live instance of a component or
// port that others reach by its class. The owner registers itself (in Awake or when it is
// installed) and unregisters in OnDestroy; readers get it or nullptr, or ask for it with
// Required, which fails clearly when it is absent. Atomic, because some services are read
// from the host's thread while the main thread registers them.

#include <atomic>
#include <stdexcept>
#include <string>

namespace duomatch::engine {

template <typename T>
class Service {
 public:
  // `name` says what the service is, for the error of Required ("no <name>").
  explicit constexpr Service(const char* name) : name_(name) {}
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Registers `instance` in place of any other; returns the one it replaced (or nullptr).
  T* Register(T* instance) { return current_.exchange(instance, std::memory_order_acq_rel); }
  // Registers `instance` only while none is registered; false when another one is.
  bool RegisterFirst(T* instance) {
    T* none = nullptr;
    return current_.compare_exchange_strong(none, instance, std::memory_order_acq_rel) ||
           none == instance;
  }
  // Clears the registration when it still is `instance`; a successor stays registered.
  void Unregister(T* instance) {
    current_.compare_exchange_strong(instance, nullptr, std::memory_order_acq_rel);
  }

  // The registered instance; nullptr when none is.
  T* get() const { return current_.load(std::memory_order_acquire); }
  operator T*() const { return get(); }
  T* operator->() const { return &Required(); }
  // The registered instance; throws std::logic_error when none is.
  T& Required() const {
    if (T* instance = get())
      return *instance;
    throw std::logic_error(std::string("no ") + name_);
  }

 private:
  const char* name_;
  std::atomic<T*> current_{nullptr};
};

}  // namespace duomatch::engine
