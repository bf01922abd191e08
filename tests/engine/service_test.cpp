/*
 * Exercises the slot that gives code access to one current instance of a type. The first tests use
 * a local Service over plain ints, where only the address of each int matters, and cover an empty
 * slot, replacement by a newer instance and first-come registration. The last test makes the same
 * calls through the component lifecycle in a Scene, where Awake fills the slot and OnDestroy
 * clears it. The component slots are static and outlive the Scene, so the test destroys its
 * objects and checks that both slots end up empty.
 */
#include "engine/service.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace duomatch::engine {
namespace {

// A service in the usual form: the newest one takes the place, each clears only itself.
class Keeper : public Component {
 public:
  static inline Service<Keeper> Current{"keeper"};
  void Awake() override { Current.Register(this); }
  void OnDestroy() override { Current.Unregister(this); }
};

// A service that stays with the first one made.
class FirstKeeper : public Component {
 public:
  static inline Service<FirstKeeper> Current{"first keeper"};
  // Keeps the answer of RegisterFirst, so a test can tell the holder from a refused instance after
  // Awake.
  bool registered = false;
  void Awake() override { registered = Current.RegisterFirst(this); }
  void OnDestroy() override { Current.Unregister(this); }
};

TEST(ServiceTest, AbsentServiceReadsAsNoneAndRequiredNamesIt) {
  Service<int> service("counter");
  EXPECT_EQ(service.get(), nullptr);
  EXPECT_FALSE(static_cast<int*>(service));
  try {
    service.Required();
    FAIL() << "Required returned without a registration";
  } catch (const std::logic_error& e) {
    // The text is built from the name given to the constructor: "counter" gives "no counter".
    EXPECT_EQ(std::string(e.what()), "no counter");
  }
}

TEST(ServiceTest, RegisterReturnsThePredecessorAndUnregisterKeepsASuccessor) {
  Service<int> service("counter");
  int first = 1;
  int second = 2;
  EXPECT_EQ(service.Register(&first), nullptr);
  EXPECT_EQ(service.Register(&second), &first);
  // The replaced instance going away must not clear its successor.
  service.Unregister(&first);
  EXPECT_EQ(service.get(), &second);
  EXPECT_EQ(&service.Required(), &second);
  service.Unregister(&second);
  EXPECT_EQ(service.get(), nullptr);
}

TEST(ServiceTest, RegisterFirstKeepsTheFirstAndAcceptsItAgain) {
  Service<int> service("counter");
  int first = 1;
  int second = 2;
  EXPECT_TRUE(service.RegisterFirst(&first));
  EXPECT_FALSE(service.RegisterFirst(&second));
  // True means that the argument is now the current instance, not that the slot was empty before
  // the call.
  EXPECT_TRUE(service.RegisterFirst(&first));
  EXPECT_EQ(service.get(), &first);
}

TEST(ServiceTest, ComponentsRegisterInAwakeAndClearInOnDestroy) {
  Scene scene;
  Keeper& old = scene.CreateObject("old").AddComponent<Keeper>();
  EXPECT_EQ(Keeper::Current.get(), &old);
  Keeper& successor = scene.CreateObject("new").AddComponent<Keeper>();
  EXPECT_EQ(Keeper::Current.get(), &successor);
  scene.Destroy(old.gameObject());
  // Destroyed objects are freed at the end of a frame, so a tick runs before the slot is read.
  scene.Tick(0.01);
  EXPECT_EQ(Keeper::Current.get(), &successor);
  scene.Destroy(successor.gameObject());
  scene.Tick(0.01);
  EXPECT_EQ(Keeper::Current.get(), nullptr);
  EXPECT_THROW(Keeper::Current.Required(), std::logic_error);

  FirstKeeper& first = scene.CreateObject("first").AddComponent<FirstKeeper>();
  FirstKeeper& late = scene.CreateObject("late").AddComponent<FirstKeeper>();
  EXPECT_TRUE(first.registered);
  EXPECT_FALSE(late.registered);
  // The refused instance also calls Unregister, with a pointer the slot does not hold, so first
  // has to stay.
  scene.Destroy(late.gameObject());
  scene.Tick(0.01);
  EXPECT_EQ(FirstKeeper::Current.get(), &first);
  scene.Destroy(first.gameObject());
  scene.Tick(0.01);
  EXPECT_EQ(FirstKeeper::Current.get(), nullptr);
}

}  // namespace
}  // namespace duomatch::engine
