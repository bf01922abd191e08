#pragma once
// Notification lists: multicast callbacks raised by their owner.
//
// `Event<Owner, Args...>`: anyone holding the list may subscribe, only `Owner` may raise
// it (Raise is private, with `Owner` a friend), and never through a const reference. An
// owner that lets others announce through its list gives them a method of its own.
//
// Raising works on a snapshot, so a handler may subscribe or unsubscribe (itself or
// others) while the list is raised; a handler removed during a raise is not called
// afterwards in that raise. Raising an empty list does nothing. Exceptions from a
// handler propagate to the raiser and end the raise.
//
// `Event` is for lists used on the main thread only. `SharedEvent` is for lists that
// are raised or subscribed on the host's thread too: its list is copied on write and its
// reference swapped under a small lock, which a raise holds only to take its snapshot.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/shared_value.h"

namespace duomatch::engine {

using SubscriptionId = std::uint64_t;

// The one way besides the owner to raise a list: defined by the tests' support code only,
// for tests that drive a unit by raising what it follows.
struct EventTestHook;

namespace detail {

template <typename... Args>
struct Slot {
  SubscriptionId id;
  std::function<void(Args...)> handler;
  std::atomic<bool> active{true};
};

template <typename... Args>
using SlotList = std::vector<std::shared_ptr<Slot<Args...>>>;

inline SubscriptionId NextSubscriptionId() {
  static std::atomic<SubscriptionId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Plain list reference, main thread only.
template <typename... Args>
class PlainListRef {
 public:
  using List = SlotList<Args...>;
  std::shared_ptr<const List> Load() const { return list_; }
  template <typename Edit>
  void Update(Edit edit) {
    auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    edit(*next);
    list_ = std::move(next);
  }

 private:
  std::shared_ptr<const List> list_;
};

// List reference swapped as a whole under a small lock, safe from any thread; the
// raise runs outside the lock on its own snapshot.
template <typename... Args>
class AtomicListRef {
 public:
  using List = SlotList<Args...>;
  std::shared_ptr<const List> Load() const { return list_.Load(); }
  template <typename Edit>
  void Update(Edit edit) {
    list_.Update([&edit](const std::shared_ptr<const List>& current) {
      auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
      edit(*next);
      return std::shared_ptr<const List>(std::move(next));
    });
  }

 private:
  SharedValue<List> list_;
};

template <class Owner, template <typename...> class ListRef, typename... Args>
class BasicEvent {
 public:
  using Handler = std::function<void(Args...)>;

  BasicEvent() = default;
  BasicEvent(const BasicEvent&) = delete;
  BasicEvent& operator=(const BasicEvent&) = delete;

  SubscriptionId Subscribe(Handler handler) {
    auto slot = std::make_shared<Slot<Args...>>();
    slot->id = NextSubscriptionId();
    slot->handler = std::move(handler);
    const SubscriptionId id = slot->id;
    list_.Update([&](auto& list) { list.push_back(slot); });
    return id;
  }

  // Removes one subscription; an unknown id is ignored.
  void Unsubscribe(SubscriptionId id) {
    list_.Update([id](auto& list) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->id == id) {
          (*it)->active.store(false, std::memory_order_release);
          list.erase(it);
          return;
        }
      }
    });
  }

  void Clear() {
    list_.Update([](auto& list) {
      for (auto& slot : list)
        slot->active.store(false, std::memory_order_release);
      list.clear();
    });
  }

  std::size_t Count() const {
    const auto snapshot = list_.Load();
    return snapshot ? snapshot->size() : 0;
  }
  bool Empty() const { return Count() == 0; }

  // Expires when the event is destroyed, so a subscription can outlive it safely.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }

 private:
  friend Owner;
  friend struct ::duomatch::engine::EventTestHook;

  // Not const: a holder that may only read the list cannot publish on it.
  void Raise(Args... args) {
    const auto snapshot = list_.Load();
    if (!snapshot)
      return;
    for (const auto& slot : *snapshot) {
      if (slot->active.load(std::memory_order_acquire))
        slot->handler(args...);
    }
  }

  ListRef<Args...> list_;
  std::shared_ptr<const void> lifetime_ = std::make_shared<int>(0);
};

}  // namespace detail

template <class Owner, typename... Args>
using Event = detail::BasicEvent<Owner, detail::PlainListRef, Args...>;

template <class Owner, typename... Args>
using SharedEvent = detail::BasicEvent<Owner, detail::AtomicListRef, Args...>;

// Unsubscribes in its destructor, unless the event is gone by then. Move-only.
class ScopedSubscription {
 public:
  ScopedSubscription() = default;
  template <typename EventType, typename Handler>
  ScopedSubscription(EventType& event, Handler&& handler)
      : id_(event.Subscribe(std::forward<Handler>(handler))),
        unsubscribe_([&event, alive = event.Lifetime()](SubscriptionId id) {
          if (!alive.expired())
            event.Unsubscribe(id);
        }) {}
  ScopedSubscription(ScopedSubscription&& other) noexcept { *this = std::move(other); }
  ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
      unsubscribe_ = std::move(other.unsubscribe_);
      other.unsubscribe_ = nullptr;
    }
    return *this;
  }
  ~ScopedSubscription() { Reset(); }

  void Reset() {
    if (id_ != 0 && unsubscribe_)
      unsubscribe_(id_);
    id_ = 0;
    unsubscribe_ = nullptr;
  }
  bool Connected() const { return id_ != 0; }

 private:
  SubscriptionId id_ = 0;
  std::function<void(SubscriptionId)> unsubscribe_;
};

}  // namespace duomatch::engine
