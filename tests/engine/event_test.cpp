/*
 * Checks at compile time who may raise an event list, and at run time how a list behaves while its
 * handlers change it. The static assertions ask the same requires-expression inside Publisher and
 * outside it, so the answers differ only by where the question is asked. The run-time tests
 * subscribe directly on the list but raise through Owner, because a test body has no right to call
 * Raise itself.
 */
#include "engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duomatch::engine {
namespace {

// An owner of one list, raising it as the module's owners do.
template <template <class, class...> class List, class... Args>
struct Owner {
  // Owner names itself as the list's first argument, and that is what lets Publish call Raise.
  List<Owner, Args...> event;
  void Publish(Args... args) { event.Raise(args...); }
};

// Who may raise, asked from the owner's own members and from outside it, through a
// mutable and through a const holder. The owner's own yes shows that the question can
// see Raise at all, so the noes are refusals, not blind spots.
struct Publisher;
struct Bystander {};

template <class E>
constexpr bool kOutsiderRaises = requires(E& e) {
  e.Raise(1);
};
template <class E>
constexpr bool kOutsiderRaisesConst = requires(const E& e) {
  e.Raise(1);
};
template <class E>
constexpr bool kOutsiderSubscribes = requires(E& e) {
  e.Subscribe([](int) {});
};

// The two questions are static members so that access is checked as Publisher. The same
// expressions at namespace scope get an outsider's answer.
struct Publisher {
  template <class E>
  static constexpr bool kRaises = requires(E& e) {
    e.Raise(1);
  };
  template <class E>
  static constexpr bool kRaisesConst = requires(const E& e) {
    e.Raise(1);
  };
};

using OwnList = Event<Publisher, int>;
using OwnSharedList = SharedEvent<Publisher, int>;
using OthersList = Event<Bystander, int>;
using OthersSharedList = SharedEvent<Bystander, int>;

static_assert(Publisher::kRaises<OwnList> && Publisher::kRaises<OwnSharedList>,
              "the owner raises its lists");
static_assert(!Publisher::kRaisesConst<OwnList> && !Publisher::kRaisesConst<OwnSharedList>,
              "a const holder cannot raise, not even the owner");
static_assert(!Publisher::kRaises<OthersList> && !Publisher::kRaises<OthersSharedList>,
              "an owner cannot raise another owner's list");
static_assert(!kOutsiderRaises<OwnList> && !kOutsiderRaises<OwnSharedList>,
              "code outside the owner cannot raise");
static_assert(!kOutsiderRaisesConst<OwnList> && !kOutsiderRaisesConst<OwnSharedList>,
              "nor through a const holder");
static_assert(kOutsiderSubscribes<OwnList> && kOutsiderSubscribes<OwnSharedList>,
              "anyone subscribes");

TEST(EventTest, RaisesInSubscriptionOrderAndEmptyRaiseDoesNothing) {
  Owner<Event, int> owner;
  auto& event = owner.event;
  owner.Publish(1);  // no subscriber: nothing happens
  std::vector<std::string> calls;
  event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
  event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  owner.Publish(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

TEST(EventTest, HandlerRemovedDuringRaiseIsNotCalledAndAddedOneWaitsForNextRaise) {
  Owner<Event> owner;
  auto& event = owner.event;
  std::vector<std::string> calls;
  SubscriptionId second = 0;
  // The handler captures second by reference because that id is known only after the next
  // Subscribe. In the first raise it removes "second" before its turn and adds "late", which has
  // to wait. In the second raise it adds another "late", which waits in turn, so exactly one
  // "late" is recorded.
  event.Subscribe([&] {
    calls.push_back("first");
    event.Unsubscribe(second);
    event.Subscribe([&] { calls.push_back("late"); });
  });
  second = event.Subscribe([&] { calls.push_back("second"); });
  owner.Publish();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  owner.Publish();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(EventTest, SelfUnsubscribeAndScopedSubscription) {
  Owner<SharedEvent, bool> owner;
  auto& event = owner.event;
  int calls = 0;
  SubscriptionId self = 0;
  // The id is captured by reference, since Subscribe returns it only after the lambda has been
  // built. The first raise makes calls 1 and removes the handler, the second changes nothing, and
  // the scoped handler later brings it to 2.
  self = event.Subscribe([&](bool) {
    ++calls;
    event.Unsubscribe(self);
  });
  owner.Publish(true);
  owner.Publish(true);
  EXPECT_EQ(calls, 1);
  {
    ScopedSubscription scoped(event, [&](bool) { ++calls; });
    owner.Publish(false);
    EXPECT_EQ(event.Count(), 1u);
  }
  EXPECT_TRUE(event.Empty());
  owner.Publish(false);
  EXPECT_EQ(calls, 2);
}

TEST(EventTest, ScopedSubscriptionMayOutliveItsEvent) {
  ScopedSubscription scoped;
  {
    // The owner and its list die at the end of this block, while scoped still holds the
    // subscription.
    Owner<Event, int> owner;
    auto& event = owner.event;
    scoped = ScopedSubscription(event, [](int) {});
    EXPECT_EQ(event.Count(), 1u);
  }
  scoped.Reset();  // the event is gone: nothing to unsubscribe, no access to it
  EXPECT_FALSE(scoped.Connected());
}

}  // namespace
}  // namespace duomatch::engine
