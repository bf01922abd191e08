#include "engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duomatch::engine {
namespace {

TEST(EventTest, RaisesInSubscriptionOrderAndEmptyRaiseDoesNothing) {
  Event<int> event;
  event.Raise(1);  // no subscriber: nothing happens
  std::vector<std::string> calls;
  event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
  event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
  event.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7"}));
}

TEST(EventTest, HandlerRemovedDuringRaiseIsNotCalledAndAddedOneWaitsForNextRaise) {
  Event<> event;
  std::vector<std::string> calls;
  SubscriptionId second = 0;
  event.Subscribe([&] {
    calls.push_back("first");
    event.Unsubscribe(second);
    event.Subscribe([&] { calls.push_back("late"); });
  });
  second = event.Subscribe([&] { calls.push_back("second"); });
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST(EventTest, SelfUnsubscribeAndScopedSubscription) {
  SharedEvent<bool> event;
  int calls = 0;
  SubscriptionId self = 0;
  self = event.Subscribe([&](bool) {
    ++calls;
    event.Unsubscribe(self);
  });
  event.Raise(true);
  event.Raise(true);
  EXPECT_EQ(calls, 1);
  {
    ScopedSubscription scoped(event, [&](bool) { ++calls; });
    event.Raise(false);
    EXPECT_EQ(event.Count(), 1u);
  }
  EXPECT_TRUE(event.Empty());
  event.Raise(false);
  EXPECT_EQ(calls, 2);
}

TEST(EventTest, ScopedSubscriptionMayOutliveItsEvent) {
  ScopedSubscription scoped;
  {
    Event<int> event;
    scoped = ScopedSubscription(event, [](int) {});
    EXPECT_EQ(event.Count(), 1u);
  }
  scoped.Reset();  // the event is gone: nothing to unsubscribe, no access to it
  EXPECT_FALSE(scoped.Connected());
}

}  // namespace
}  // namespace duomatch::engine
