/*
 * Runs the scene one Tick at a time and compares what its components wrote with an expected
 * sequence, so the order of callbacks is itself under test. Small component classes append to a
 * Log owned by the test, and many of them carry function hooks through which a case destroys,
 * wakes or adds things in the middle of a frame. Parameterised tables cover the lifecycle, resting
 * components and fixed steps; single tests cover references, lookups, transforms, hook access,
 * time and input. Frames count from 1, and input or wakes given before a Tick belong to the frame
 * that Tick runs.
 */
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/scoped_ports.h"

namespace duomatch::engine {
namespace {

using Log = std::vector<std::string>;

// Writes "tag.Callback" for every lifecycle callback except FixedUpdate.
class Recorder : public Component {
 public:
  // The log is borrowed, not owned. It has to outlive the scene, because tearing the scene down
  // still writes OnDisable and OnDestroy; the tests therefore declare the log ahead of the scene.
  Recorder(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  // Called after the "Update" entry is written, so whatever the hook logs or triggers stands
  // behind that entry in the sequence.
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onEnable;

 protected:
  void Awake() override { Write("Awake"); }
  void OnEnable() override {
    Write("OnEnable");
    if (onEnable)
      onEnable(*this);
  }
  void Start() override { Write("Start"); }
  void Update() override {
    Write("Update");
    if (onUpdate)
      onUpdate(*this);
  }
  void LateUpdate() override { Write("LateUpdate"); }
  void OnDisable() override { Write("OnDisable"); }
  void OnDestroy() override { Write("OnDestroy"); }

 private:
  void Write(const char* what) { log_->push_back(tag_ + "." + what); }
  Log* log_;
  std::string tag_;
};

// One row of the lifecycle table. The script acts on a fresh scene, and expected holds the
// callbacks mixed with markers: "|" opens a frame, "~" opens the teardown of the scene, and a
// script may push words of its own.
struct LifecycleCase {
  const char* name;
  std::function<void(Scene&, Log&)> script;
  Log expected;
};

// The bar is pushed before the tick, so callbacks caused directly by a script's own calls stand in
// front of it and those caused by the frame stand behind it.
void Frame(Scene& scene, Log& log) {
  log.push_back("|");
  scene.Tick(0.01);
}

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTest, CallSequence) {
  testing::ScopedLogCapture logs;
  testing::ScopedVirtualClock clock;
  Log log;
  {
    // The inner block ends the scene's life before the comparison. Entries after "~" are thus
    // written by the scene's destructor, and comparing inside the block would miss them.
    Scene scene;
    GetParam().script(scene, log);
    log.push_back("~");
  }
  EXPECT_EQ(log, GetParam().expected);
  EXPECT_FALSE(logs.sink().Contains(LogLevel::Error, ""));
}

const LifecycleCase kLifecycleCases[] = {
    {"AddToActiveObject",
     [](Scene& s, Log& log) {
       // Awake and OnEnable run inside AddComponent, hence before the first bar. Start waits for
       // the first frame, where it comes ahead of Update, and is not repeated in the second.
       s.CreateObject("a").AddComponent<Recorder>(&log, "a");
       Frame(s, log);
       Frame(s, log);
     },
     {"a.Awake", "a.OnEnable", "|", "a.Start", "a.Update", "a.LateUpdate", "|", "a.Update",
      "a.LateUpdate", "~", "a.OnDisable", "a.OnDestroy"}},
    {"AddToInactiveObjectWaitsForActivation",
     [](Scene& s, Log& log) {
       GameObject& o = s.CreateObject("a");
       // Must come before AddComponent: on an inactive object the new component gets no callback
       // at all, so the first frame is empty. SetActive(true) then runs Awake and OnEnable at
       // once, while Start still waits for the next frame.
       o.SetActive(false);
       o.AddComponent<Recorder>(&log, "a");
       Frame(s, log);
       log.push_back("activate");
       o.SetActive(true);
       Frame(s, log);
     },
     {"|", "activate", "a.Awake", "a.OnEnable", "|", "a.Start", "a.Update", "a.LateUpdate", "~",
      "a.OnDisable", "a.OnDestroy"}},
    {"NeverActiveGetsNoOnDestroy",
     [](Scene& s, Log& log) {
       GameObject& o = s.CreateObject("a");
       o.SetActive(false);
       o.AddComponent<Recorder>(&log, "a");
       // OnDestroy pairs with Awake. This component was never awoken, so neither its destruction
       // nor the teardown after "~" writes anything.
       s.Destroy(o);
       Frame(s, log);
     },
     {"|", "~"}},
    {"DisabledBeforeStartDefersStart",
     [](Scene& s, Log& log) {
       auto& r = s.CreateObject("a").AddComponent<Recorder>(&log, "a");
       // Awake and OnEnable have already run at this point, so disabling writes OnDisable
       // immediately. The first frame passes without Start; being enabled again repeats OnEnable
       // but not Awake, and Start comes in the second frame.
       r.SetEnabled(false);
       Frame(s, log);
       r.SetEnabled(true);
       Frame(s, log);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "|", "a.OnEnable", "|", "a.Start", "a.Update",
      "a.LateUpdate", "~", "a.OnDisable", "a.OnDestroy"}},
    {"DestroyIsDeferredToEndOfFrame",
     [](Scene& s, Log& log) {
       GameObject& o = s.CreateObject("a");
       auto& r = o.AddComponent<Recorder>(&log, "a");
       o.AddComponent<Recorder>(&log, "b");
       // The order of entries shows what Destroy puts off: "destroy called" is logged before
       // either OnDisable. Component b has started but gets no Update, since its object is already
       // marked when its turn comes, and neither component gets LateUpdate. Both are disabled
       // before the first OnDestroy, and the second frame is empty.
       r.onUpdate = [&s, &o, &log](Recorder&) {
         s.Destroy(o);
         log.push_back("destroy called");
       };
       Frame(s, log);
       Frame(s, log);
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "|", "a.Start", "b.Start", "a.Update",
      "destroy called", "a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy", "|", "~"}},
    {"ComponentAddedDuringUpdateStartsNextFrame",
     [](Scene& s, Log& log) {
       auto& r = s.CreateObject("a").AddComponent<Recorder>(&log, "a");
       // The added component is awoken and enabled inside a's Update, but joins no walk of the
       // running frame: "late" has neither Update nor LateUpdate before the second bar, then
       // starts ahead of a's second Update.
       r.onUpdate = [&log](Recorder& self) {
         self.onUpdate = nullptr;
         self.gameObject().AddComponent<Recorder>(&log, "late");
       };
       Frame(s, log);
       Frame(s, log);
     },
     {"a.Awake", "a.OnEnable", "|", "a.Start", "a.Update", "late.Awake", "late.OnEnable",
      "a.LateUpdate", "|", "late.Start", "a.Update", "late.Update", "a.LateUpdate",
      "late.LateUpdate", "~", "a.OnDisable", "late.OnDisable", "a.OnDestroy", "late.OnDestroy"}},
    {"DeactivatingParentDisablesChildren",
     [](Scene& s, Log& log) {
       GameObject& parent = s.CreateObject("p");
       parent.AddComponent<Recorder>(&log, "p");
       GameObject& child = s.CreateObject("c", &parent);
       child.AddComponent<Recorder>(&log, "c");
       GameObject& off = s.CreateObject("off", &parent);
       // This child is inactive on its own account, so reactivating the parent does not activate
       // it. Its recorder is never awoken, and no "off" entry may appear, not even in the
       // teardown.
       off.SetActive(false);
       off.AddComponent<Recorder>(&log, "off");
       parent.SetActive(false);
       // The two flags differ here: the child keeps its own active flag while its place under an
       // inactive parent makes it inactive in the hierarchy. That kept flag is what brings it back
       // when the parent is activated.
       EXPECT_FALSE(child.activeInHierarchy());
       EXPECT_TRUE(child.activeSelf());
       Frame(s, log);
       parent.SetActive(true);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.OnDisable", "c.OnDisable", "|",
      "p.OnEnable", "c.OnEnable", "~", "p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}},
    {"ReparentUnderInactiveParentDisables",
     [](Scene& s, Log& log) {
       GameObject& off = s.CreateObject("off");
       off.SetActive(false);
       GameObject& o = s.CreateObject("o");
       o.AddComponent<Recorder>(&log, "o");
       // Moving under an inactive object disables at once, without a call to SetActive, and moving
       // back to the root enables again. Awake is not repeated, and no frame is needed for either
       // step.
       o.SetParent(&off);
       o.SetParent(nullptr);
     },
     {"o.Awake", "o.OnEnable", "o.OnDisable", "o.OnEnable", "~", "o.OnDisable", "o.OnDestroy"}},
    {"ReentrantDeactivationInOnEnable",
     [](Scene& s, Log& log) {
       GameObject& o = s.CreateObject("o");
       o.SetActive(false);
       auto& r = o.AddComponent<Recorder>(&log, "a");
       o.AddComponent<Recorder>(&log, "b");
       r.onEnable = [](Recorder& self) {
         self.onEnable = nullptr;
         self.gameObject().SetActive(false);
       };
       // Activation reaches a first, whose hook deactivates the object while activation is still
       // under way. The nested OnDisable is written before SetActive returns, and the walk over
       // the components must notice the change and leave b alone. At teardown a gets only
       // OnDestroy, as it is disabled already.
       o.SetActive(true);
       EXPECT_FALSE(o.activeInHierarchy());
       Frame(s, log);
     },
     // b's Awake waits: the object was deactivated again before b's turn came.
     {"a.Awake", "a.OnEnable", "a.OnDisable", "|", "~", "a.OnDestroy"}},
};

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Engine, LifecycleTest, ::testing::ValuesIn(kLifecycleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneTest, WeakReferencesReadNoneAfterDeferredDestroy) {
  Log log;
  Scene scene;
  GameObject& parent = scene.CreateObject("parent");
  GameObject& child = scene.CreateObject("child", &parent);
  auto& component = child.AddComponent<Recorder>(&log, "c");
  ObjectRef<GameObject> parentRef = &parent;
  ObjectRef<GameObject> childRef = &child;
  ObjectRef<Recorder> componentRef = &component;
  // A reference to a derived component converts to one of its base class and must go empty
  // together with the original, which is checked after the tick.
  ObjectRef<Component> baseRef = componentRef;
  const ObjectRef<GameObject> none;
  EXPECT_TRUE(none == nullptr);
  EXPECT_FALSE(none);

  // Destroy marks the object and its children at once, so IsDestroyed is true and Find skips them,
  // but the memory stays until the end of the next tick. Code holding a plain reference may still
  // use it in between; only the tick empties the weak references.
  scene.Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the end of the frame
  EXPECT_TRUE(parent.IsDestroyed());
  EXPECT_TRUE(child.IsDestroyed());
  EXPECT_EQ(scene.Find("child"), nullptr);
  scene.Tick(0.01);
  EXPECT_FALSE(parentRef);
  EXPECT_TRUE(childRef == nullptr);
  EXPECT_EQ(componentRef.get(), nullptr);
  EXPECT_EQ(baseRef, nullptr);
  EXPECT_TRUE(scene.roots().empty());

  // A new object in a reused slot is not reachable through the old references.
  GameObject& other = scene.CreateObject("other");
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ObjectRef<GameObject>(other).get(), &other);
}

TEST(SceneTest, DestroyComponentOnlyAndDelayedDestroy) {
  Log log;
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  auto& a = o.AddComponent<Recorder>(&log, "a");
  o.AddComponent<Recorder>(&log, "b");
  ObjectRef<Recorder> aRef = &a;
  // Destroys one component and leaves its object alone. After the tick the object holds just b,
  // which is what GetComponent finds from then on.
  scene.Destroy(a);
  scene.Tick(0.01);
  EXPECT_FALSE(aRef);
  ASSERT_EQ(o.components().size(), 1u);
  EXPECT_NE(o.GetComponent<Recorder>(), nullptr);

  ObjectRef<GameObject> ref = &o;
  // The delay counts scene time in ticks of 0.01 s: four ticks make 0.04 s and the object is still
  // there, the fifth reaches 0.05 s and it goes at the end of that frame.
  scene.Destroy(o, 0.05);
  for (int i = 0; i < 4; ++i)
    scene.Tick(0.01);
  EXPECT_TRUE(ref);
  scene.Tick(0.01);
  EXPECT_FALSE(ref);
}

TEST(SceneTest, FindHierarchyAndComponentQueries) {
  Log log;
  Scene scene;
  GameObject& root = scene.CreateObject("root");
  GameObject& panel = scene.CreateObject("Panel", &root);
  GameObject& score = scene.CreateObject("Score", &panel);
  score.AddComponent<Recorder>(&log, "s");
  EXPECT_EQ(scene.Find("Score"), &score);
  // A path is followed from the transform it is asked of, one child name per slash, and a missing
  // last part gives null instead of the nearest match. Scene::Find above needs only the bare name.
  EXPECT_EQ(root.transform().Find("Panel/Score"), &score.transform());
  EXPECT_EQ(root.transform().Find("Panel/Nope"), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), score.GetComponent<Recorder>());
  // The search upwards begins at the object itself: the recorder sits on score, not on a parent of
  // it.
  EXPECT_EQ(score.GetComponentInParent<Recorder>(), score.GetComponent<Recorder>());
  EXPECT_EQ(scene.FindObjectOfType<Recorder>(), score.GetComponent<Recorder>());
  // Only panel is switched off, but score below it becomes inactive in the hierarchy too. Name and
  // component lookups then pass over it unless the caller asks for inactive objects with the
  // argument true.
  panel.SetActive(false);
  EXPECT_EQ(scene.Find("Score"), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(root.GetComponentInChildren<Recorder>(true), nullptr);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 1u);

  // A parent cycle is refused.
  testing::ScopedLogCapture logs;
  // The object score hangs under panel, which hangs under root, so this would close a ring. The
  // refusal must leave the tree as it was, with root still without a parent, and log an error.
  root.SetParent(&score);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_TRUE(logs.sink().Contains(LogLevel::Error, "SetParent refused"));
}

// Interfaces held by components at different places in their classes, as module code
// does (a component that is also a destroyable, a scorer, or both).
struct Destroyable {
  virtual ~Destroyable() = default;
  // Each class returns a different number, so a call through a wrongly adjusted pointer or to the
  // wrong override shows up in the sum the test takes.
  virtual int destroyTag() const = 0;
};
struct Scorer {
  virtual ~Scorer() = default;
  int points = 0;
};
class DestroyablePiece : public Component, public Destroyable {
 public:
  int destroyTag() const override { return 1; }
};
// With Scorer in between, the Destroyable part lies at another offset than in DestroyablePiece. An
// offset learned from one class must not be applied to the other.
class ScoringDestroyable : public Component, public Scorer, public Destroyable {
 public:
  int destroyTag() const override { return 2; }
};
// The negative case: a component with an interface, but not the one looked for, so searches for
// Destroyable have to pass over it.
class ScoreOnly : public Component, public Scorer {};
class DerivedPiece final : public DestroyablePiece {
 public:
  int destroyTag() const override { return 3; }
};
// The interface ahead of the component part: it lies before the component in memory.
class DestroyableFirst : public Destroyable, public Component {
 public:
  int destroyTag() const override { return 4; }
};

TEST(SceneTest, InterfaceLookupsFindThePartOfEachClass) {
  Scene scene;
  GameObject& root = scene.CreateObject("root");
  auto& a = scene.CreateObject("a", &root).AddComponent<DestroyablePiece>();
  auto& b = scene.CreateObject("b", &root).AddComponent<ScoringDestroyable>();
  auto& c = scene.CreateObject("c", &root).AddComponent<ScoreOnly>();
  auto& d = scene.CreateObject("d", &root).AddComponent<DerivedPiece>();
  auto& e = scene.CreateObject("e", &root).AddComponent<DestroyableFirst>();
  // Twice: the second round answers from what the first learned about each class.
  for (int round = 0; round < 2; ++round) {
    const std::vector<Destroyable*> found = root.GetComponentsInChildren<Destroyable>();
    // Five children are searched and four match, since c has no Destroyable part. The results
    // follow the order in which the children were created.
    ASSERT_EQ(found.size(), 4u);
    // The static_cast gives the address the compiler itself computes for the interface part, so
    // these comparisons check the exact pointer and not merely that something was found.
    EXPECT_EQ(found[0], static_cast<Destroyable*>(&a));
    EXPECT_EQ(found[1], static_cast<Destroyable*>(&b));
    EXPECT_EQ(found[2], static_cast<Destroyable*>(&d));
    EXPECT_EQ(found[3], static_cast<Destroyable*>(&e));
    EXPECT_EQ(found[0]->destroyTag() + found[1]->destroyTag() + found[2]->destroyTag() +
                  found[3]->destroyTag(),
              10);
    // Here the component part is not the first base, so a lookup that took the start of the object
    // for the component would return a different address.
    EXPECT_EQ(e.gameObject().GetComponent<Component>(), static_cast<Component*>(&e));
    EXPECT_EQ(c.gameObject().GetComponent<Destroyable>(), nullptr);
    EXPECT_EQ(c.gameObject().GetComponent<Scorer>(), static_cast<Scorer*>(&c));
    EXPECT_EQ(b.gameObject().GetComponent<Scorer>(), static_cast<Scorer*>(&b));
    // A lookup by base class finds the derived piece, while the reverse on the next line finds
    // nothing: a plain DestroyablePiece is no DerivedPiece.
    EXPECT_EQ(d.gameObject().GetComponent<DestroyablePiece>(), &d);
    EXPECT_EQ(a.gameObject().GetComponent<DerivedPiece>(), nullptr);
  }
}

TEST(SceneTest, WorldPositionThroughParents) {
  Scene scene;
  GameObject& parent = scene.CreateObject("p");
  parent.transform().localPosition = {10, 0, 0};
  parent.transform().localScale = {2, 2, 1};
  parent.transform().localEulerAngles = {0, 0, 90};
  GameObject& child = scene.CreateObject("c", &parent);
  child.transform().localPosition = {1, 0, 0};
  // Scale is applied first, then rotation, then translation: (1, 0) is scaled to (2, 0), turned by
  // 90 degrees to (0, 2) and moved by the parent's (10, 0) to (10, 2).
  const Vec3 world = child.transform().position();
  EXPECT_NEAR(world.x, 10, 1e-5);
  EXPECT_NEAR(world.y, 2, 1e-5);
  // The way back undoes those steps in reverse: (12, 4) less (10, 0) is (2, 4), turned by -90
  // degrees it is (4, -2), and divided by the scale of 2 it is (2, -1).
  child.transform().SetPosition({12, 4, 0});
  EXPECT_NEAR(child.transform().localPosition.x, 2, 1e-5);
  EXPECT_NEAR(child.transform().localPosition.y, -1, 1e-5);

  // worldPositionStays keeps position, angle and scale across a reparent.
  GameObject& other = scene.CreateObject("o");
  other.transform().localPosition = {5, 5, 0};
  child.SetParent(&other);
  const Vec3 kept = child.transform().position();
  EXPECT_NEAR(kept.x, 12, 1e-4);
  EXPECT_NEAR(kept.y, 4, 1e-4);
  EXPECT_NEAR(child.transform().eulerAngles().z, 90, 1e-4);
  EXPECT_NEAR(child.transform().lossyScale().x, 2, 1e-5);
  // With false the local values are kept and the world position changes. Under other, which is
  // neither turned nor scaled, the local position was (12, 4) less (5, 5), or (7, -1), so x stays
  // 7; keeping the world position would have given 2.
  child.SetParent(&parent, false);
  EXPECT_NEAR(child.transform().localPosition.x, 7, 1e-4);
}

TEST(SceneTest, ExceptionInUpdateIsLoggedAndFrameGoesOn) {
  testing::ScopedLogCapture logs;
  Log log;
  Scene scene;
  auto& a = scene.CreateObject("thrower").AddComponent<Recorder>(&log, "a");
  scene.CreateObject("b").AddComponent<Recorder>(&log, "b");
  a.onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  scene.Tick(0.01);
  // The message names the phase, the object and the exception's text. The failure costs only the
  // rest of that one callback: b still updates, and the thrower itself still gets its LateUpdate
  // in the same frame.
  EXPECT_TRUE(logs.sink().Contains(LogLevel::Error, "exception in Update of 'thrower': boom"));
  EXPECT_NE(std::find(log.begin(), log.end(), "b.Update"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "a.LateUpdate"), log.end());
}

// Phase hooks declared at every access level, in a base class, or not at all: each
// component writes its tag and phase when called.
class PublicHooks : public Component {
 public:
  explicit PublicHooks(Log* log) : log_(log) {}
  void FixedUpdate() override { log_->push_back("pub.Fixed"); }
  void Update() override { log_->push_back("pub.Update"); }
  void LateUpdate() override { log_->push_back("pub.Late"); }

 protected:
  Log* log_;
};
class PrivateUpdate : public Component {
 public:
  explicit PrivateUpdate(Log* log) : log_(log) {}

 private:
  void Update() override { log_->push_back("priv.Update"); }
  Log* log_;
};
class ProtectedLate : public Component {
 public:
  explicit ProtectedLate(Log* log) : log_(log) {}

 protected:
  void LateUpdate() override { log_->push_back("prot.Late"); }
  Log* log_;
};
// Inherits every hook from its base and declares none itself.
class InheritedHooks final : public ProtectedLate {
 public:
  using ProtectedLate::ProtectedLate;
};
// Overrides a hook its base left public, privately.
class ReprivatisedHooks final : public PublicHooks {
 public:
  using PublicHooks::PublicHooks;

 private:
  // Only Update is replaced. FixedUpdate and LateUpdate come from PublicHooks and write the "pub"
  // tag, which is why those entries appear twice in the expected logs.
  void Update() override { log_->push_back("repriv.Update"); }
};
class NoHooks final : public Component {};

TEST(SceneTest, PhaseHooksAreCalledWhateverTheirAccessAndInStartOrder) {
  Log log;
  Scene scene;
  scene.CreateObject("none").AddComponent<NoHooks>();
  scene.CreateObject("late").AddComponent<InheritedHooks>(&log);
  scene.CreateObject("pub").AddComponent<PublicHooks>(&log);
  scene.CreateObject("none2").AddComponent<NoHooks>();
  scene.CreateObject("priv").AddComponent<PrivateUpdate>(&log);
  scene.CreateObject("repriv").AddComponent<ReprivatisedHooks>(&log);
  scene.Tick(0.02);  // one fixed step
  // Phases run one after the other over all components, each in start order: in the fixed step pub
  // then repriv, in Update pub, priv, repriv, and in LateUpdate the inherited hook first, as its
  // object was created ahead of the others.
  const Log expected = {"pub.Fixed",     "pub.Fixed", "pub.Update", "priv.Update",
                        "repriv.Update", "prot.Late", "pub.Late",   "pub.Late"};
  EXPECT_EQ(log, expected);
  // A component destroyed and one started later: the lists stay in start order.
  log.clear();
  scene.Destroy(*scene.Find("pub"));
  // A tick of zero length still frees what was destroyed and runs Update and LateUpdate, but adds
  // no fixed step. What it wrote is dropped by the second clear, so only the frame after pub2 was
  // added is compared.
  scene.Tick(0);
  scene.CreateObject("pub2").AddComponent<PublicHooks>(&log);
  log.clear();
  scene.Tick(0);
  const Log after = {"priv.Update", "repriv.Update", "pub.Update",
                     "prot.Late",   "pub.Late",      "pub.Late"};
  EXPECT_EQ(log, after);
}

// Writes "tag<frame>" at each Update and rests after it while `rests` holds; counts the
// debug builds' looks at it while it rests.
class Rester : public Component {
 public:
  Rester(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  std::function<void(Rester&)> onUpdate;
  bool rests = false;
  int looksWhileAsleep = 0;

 protected:
  void Update() override {
    log_->push_back(tag_ + std::to_string(scene().frameCount()));
    // The hook runs before the component goes to sleep, so a wake given from inside it would come
    // too early to count as a wake of a resting component. Cases that wake b from its own hook
    // therefore go through a task that waits a frame.
    if (onUpdate)
      onUpdate(*this);
    if (rests)
      SleepUpdate();
  }
  void CheckAsleep() override { ++looksWhileAsleep; }

 private:
  Log* log_;
  std::string tag_;
};

// The task resumes in the following frame after that frame's Update walk. A wake from it is thus
// too late for that walk and shows in the one after. The component is held by reference and has to
// live until then.
Task WakeNextFrame(Rester& r) {
  co_await NextFrame();
  r.WakeUpdate();
}

// Goes through the scene's post instead of waking directly. The posted function does nothing,
// since the wake that comes with the post is all the cases look at.
Task PostWakeNextFrame(Scene& scene, Rester& r) {
  co_await NextFrame();
  scene.wakePost()->Post(&r, [] {});
}

// Three components a, b, c in start order; b rests after each Update. In frame 2 the case
// gives b its notice (or none), and three frames run.
struct RestCase {
  const char* name;
  std::function<void(Scene&, Rester& a, Rester& b, Rester& c)> arrange;
  Log expected;
};

class RestTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestTest, WokenBeforeItsPlaceUpdatesInTheSameFrame) {
  Log log;
  Scene scene;
  auto& a = scene.CreateObject("a").AddComponent<Rester>(&log, "a");
  auto& b = scene.CreateObject("b").AddComponent<Rester>(&log, "b");
  auto& c = scene.CreateObject("c").AddComponent<Rester>(&log, "c");
  b.rests = true;
  // Hooks are arranged before the first tick, so they are in place for frame 1; each hook picks
  // out the frame it acts in by itself.
  GetParam().arrange(scene, a, b, c);
  for (int frame = 0; frame < 3; ++frame)
    scene.Tick(0.01);
  EXPECT_EQ(log, GetParam().expected);
  // Since b rests after each Update, it must be asleep again when the frames are over, whether it
  // was woken or not, except in the case where resting is switched off.
  EXPECT_EQ(b.UpdateAsleep(), scene.RestingAllowed());
#ifndef NDEBUG
  const auto updates =
      std::count_if(log.begin(), log.end(), [](const auto& e) { return e[0] == 'b'; });
  // In each of the three frames b either updates or is looked at once while asleep. Without a
  // notice that is one update and two looks; with resting off it is three updates and none.
  EXPECT_EQ(b.looksWhileAsleep, 3 - updates);
#endif
}

void WakeInFrame2(Rester& waker, Rester& b) {
  waker.onUpdate = [&b](Rester& self) {
    // Waking is tied to frame 2, when b has already gone to rest. Whether b updates in that frame
    // or in the next depends on the waker's place: a comes before b in the walk, c after it.
    if (self.scene().frameCount() == 2)
      b.WakeUpdate();
  };
}

const RestCase kRestCases[] = {
    {"NoNotice",
     [](Scene&, Rester&, Rester&, Rester&) {},
     {"a1", "b1", "c1", "a2", "c2", "a3", "c3"}},
    {"WokenAheadOfItsPlace",
     [](Scene&, Rester& a, Rester& b, Rester&) { WakeInFrame2(a, b); },
     {"a1", "b1", "c1", "a2", "b2", "c2", "a3", "c3"}},
    {"WokenBehindItsPlace",
     [](Scene&, Rester&, Rester& b, Rester& c) { WakeInFrame2(c, b); },
     {"a1", "b1", "c1", "a2", "c2", "a3", "b3", "c3"}},
    {"WokenByAFrameTask",
     [](Scene& scene, Rester&, Rester& b, Rester&) {
       b.onUpdate = [&scene](Rester& self) {
         if (scene.frameCount() == 1)
           scene.StartTask(WakeNextFrame(self));
       };
     },
     {"a1", "b1", "c1", "a2", "c2", "a3", "b3", "c3"}},
    {"ReenabledAheadOfItsPlace",
     [](Scene&, Rester& a, Rester& b, Rester&) {
       a.onUpdate = [&b](Rester& self) {
         if (self.scene().frameCount() == 2) {
           // Enabling counts as a notice of its own, without WakeUpdate. As a runs ahead of b, the
           // walk has not yet passed b's place and b updates in frame 2.
           b.SetEnabled(false);
           b.SetEnabled(true);
         }
       };
     },
     {"a1", "b1", "c1", "a2", "b2", "c2", "a3", "c3"}},
    // An object freed at the end of frame 1 wakes every resting component; a, destroyed
    // with it, leaves the list and b keeps its place before c.
    {"AnyFreedObjectWakesAll",
     [](Scene& scene, Rester& a, Rester&, Rester&) {
       a.onUpdate = [&scene](Rester& self) { scene.Destroy(self.gameObject()); };
     },
     {"a1", "b1", "c1", "b2", "c2", "c3"}},
    // A wake posted (as from another thread) is handed on at the next walk's start: in
    // that walk when posted before it, in the next one when posted during it.
    {"PostedBeforeTheWalk",
     [](Scene& scene, Rester&, Rester& b, Rester&) {
       b.onUpdate = [&scene](Rester& self) {
         if (scene.frameCount() == 1)
           scene.StartTask(PostWakeNextFrame(scene, self));
       };
     },
     {"a1", "b1", "c1", "a2", "c2", "a3", "b3", "c3"}},
    {"PostedDuringTheWalkAheadOfItsPlace",
     [](Scene& scene, Rester& a, Rester& b, Rester&) {
       a.onUpdate = [&scene, &b](Rester& self) {
         // The same moment as in WokenAheadOfItsPlace, but posted instead of called directly: the
         // post is handed over only when a walk starts, so b updates in frame 3 and not in frame
         // 2.
         if (self.scene().frameCount() == 2)
           scene.wakePost()->Post(&b, [] {});
       };
     },
     {"a1", "b1", "c1", "a2", "c2", "a3", "b3", "c3"}},
    {"NeverRestsWhileRestingIsOff",
     [](Scene& scene, Rester&, Rester&, Rester&) { scene.AllowResting(false); },
     {"a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"}},
};

INSTANTIATE_TEST_SUITE_P(Engine, RestTest, ::testing::ValuesIn(kRestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A component woken on the pointer updates only in frames whose sample has the pointer
// going down or up (a press and release between two frames is one such frame).
TEST(SceneTest, PointerWatchersWakeInFramesWithAPressOrARelease) {
  Log log;
  Scene scene;
  auto& b = scene.CreateObject("b").AddComponent<Rester>(&log, "b");
  b.rests = true;
  scene.WakeOnPointer(b);
  // One step for each frame. The component updates in frame 1 because it starts there, then rests.
  // It wakes for the press in frame 3, the release in frame 5 and the tap in frame 6; the bare
  // move in frame 4 and the press after watching was stopped in frame 7 leave it asleep.
  const std::function<void(InputState&)> script[] = {
      [](InputState&) {},
      [](InputState&) {},
      [](InputState& in) {
        in.PressPointer({1, 1});
      },
      [](InputState& in) {
        in.MovePointer({2, 2});
      },
      [](InputState& in) {
        in.ReleasePointer({2, 2});
      },
      [](InputState& in) {
        in.PressPointer({3, 3});
        in.ReleasePointer({3, 3});
      },
      [&scene, &b](InputState& in) {
        scene.StopWakingOnPointer(b);
        in.PressPointer({4, 4});
      },
  };
  for (const auto& step : script) {
    // Input is fed before the tick, so it belongs to the sample of the frame that the tick runs.
    step(scene.input());
    scene.Tick(0.01);
  }
  EXPECT_EQ(log, (Log{"b1", "b3", "b5", "b6"}));
}

// Writes "late<frame>" at each LateUpdate and rests after it.
class LateRester : public Component {
 public:
  explicit LateRester(Log* log) : log_(log) {}

 protected:
  void LateUpdate() override {
    log_->push_back("late" + std::to_string(scene().frameCount()));
    SleepLateUpdate();
  }

 private:
  Log* log_;
};

// A component resting out of the LateUpdate walk comes back for the frame in which it is
// woken before the walk reaches it (here by a frame task, which runs before LateUpdate),
// and never rests while resting is off.
TEST(SceneTest, LateUpdateRestsUntilWoken) {
  for (const bool allowed : {true, false}) {
    Log log;
    Scene scene;
    scene.AllowResting(allowed);
    auto& late = scene.CreateObject("late").AddComponent<LateRester>(&log);
    scene.Tick(0.01);
    scene.Tick(0.01);
    // The component is passed as a parameter and not captured. A coroutine made from a lambda does
    // not keep the lambda's captures alive, and this closure is gone once the statement ends,
    // while parameters are held by the coroutine itself.
    scene.StartTask([](LateRester& r) -> Task {
      r.WakeLateUpdate();
      co_return;
    }(late));
    scene.Tick(0.01);
    scene.Tick(0.01);
    // The wake before the third tick brings back frame 3 only, after which the component rests
    // again. With resting off the sleep call has no effect and all four frames write.
    const Log expected = allowed ? Log{"late1", "late3"} : Log{"late1", "late2", "late3", "late4"};
    EXPECT_EQ(log, expected);
  }
}

TEST(SceneTest, RestingKeepsItsPlaceWhenTheListIsCompacted) {
  Log log;
  Scene scene;
  auto& a = scene.CreateObject("a").AddComponent<Rester>(&log, "a");
  auto& b = scene.CreateObject("b").AddComponent<Rester>(&log, "b");
  auto& c = scene.CreateObject("c").AddComponent<Rester>(&log, "c");
  auto& d = scene.CreateObject("d").AddComponent<Rester>(&log, "d");
  b.rests = d.rests = true;
  a.onUpdate = [&scene](Rester& self) { scene.Destroy(self.gameObject()); };
  scene.Tick(0.01);  // a leaves; b and d rest, woken by the free at the next walk
  scene.Tick(0.01);  // b and d update once more and rest again at their new places
  // Set only after two ticks, when a has left and b, c and d have each moved up one place. Waking
  // one sleeper on either side of c shows whether those new places are the ones used: d still
  // updates in frame 3, while b has to wait for frame 4.
  c.onUpdate = [&d, &b](Rester& self) {
    if (self.scene().frameCount() == 3) {
      d.WakeUpdate();  // behind c: this frame
      b.WakeUpdate();  // ahead of c: next frame
    }
  };
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(log, (Log{"a1", "b1", "c1", "d1", "b2", "c2", "d2", "c3", "d3", "b4", "c4"}));
}

class FixedCounter : public Component {
 public:
  int steps = 0;
  double lastDelta = 0;

 protected:
  void FixedUpdate() override {
    ++steps;
    // Inside FixedUpdate the delta time is the length of the fixed step, not of the frame, and the
    // step test checks it against 0.02.
    lastDelta = Time::deltaTime();
  }
};

struct FixedCase {
  double dt;
  int frames;
  int expectedSteps;
};

class FixedStepTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedStepTest, StepCountForFrameLength) {
  Scene scene;
  auto& counter = scene.CreateObject("o").AddComponent<FixedCounter>();
  for (int i = 0; i < GetParam().frames; ++i)
    scene.Tick(GetParam().dt);
  EXPECT_EQ(counter.steps, GetParam().expectedSteps);
  EXPECT_EQ(scene.fixedStepCount(), static_cast<std::uint64_t>(GetParam().expectedSteps));
  // With a negative frame length no step runs and lastDelta keeps its initial 0, so there is
  // nothing to compare.
  if (counter.steps > 0) {
    EXPECT_DOUBLE_EQ(counter.lastDelta, 0.02);
  }
}

// The steps follow the summed time divided by 0.02: ten frames of 0.03 s are 0.3 s and give 15,
// ten of 0.007 s are 0.07 s and give 3 with the rest carried over. Sums that fall exactly on a
// step, such as sixty frames of 1/60 s giving 50, must not lose one to rounding.
INSTANTIATE_TEST_SUITE_P(Engine, FixedStepTest,
                         ::testing::Values(FixedCase{0.03, 10, 15}, FixedCase{0.016, 5, 4},
                                           FixedCase{0.05, 10, 25}, FixedCase{1.0 / 60, 60, 50},
                                           FixedCase{0.007, 10, 3}, FixedCase{0.02, 7, 7},
                                           // Clamped to 0.333 s: 3 frames are 0.999 s.
                                           FixedCase{0.5, 3, 49}, FixedCase{-1, 3, 0}));

TEST(SceneTest, FixedStepsPerFrameFollowTheAccumulator) {
  Scene scene;
  auto& counter = scene.CreateObject("o").AddComponent<FixedCounter>();
  std::vector<int> perFrame;
  for (int i = 0; i < 6; ++i) {
    const int before = counter.steps;
    scene.Tick(0.03);
    perFrame.push_back(counter.steps - before);
  }
  // The first frame spends 0.02 of its 0.03 s and carries 0.01 over; the second then has 0.04 s,
  // which makes two steps and leaves nothing, and the pattern repeats.
  EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

TEST(SceneTest, TimeAccessorsAndClamp) {
  testing::ScopedVirtualClock clock;
  Scene scene;
  EXPECT_EQ(Scene::Current(), &scene);
  for (int i = 0; i < 10; ++i)
    scene.Tick(0.1);
  // Adding 0.1 ten times in floating point can miss 1.0 by a rounding error; EXPECT_DOUBLE_EQ
  // accepts a difference of up to four units in the last place.
  EXPECT_DOUBLE_EQ(Time::time(), 1.0);
  EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.1);
  EXPECT_EQ(Time::frameCount(), 10u);
  scene.Tick(5.0);  // a debugger pause
  EXPECT_DOUBLE_EQ(scene.deltaTime(), Scene::kMaxDeltaTime);
  // Real time follows the clock and not the ticks: after eleven ticks only this advance of 2.5 s
  // shows.
  clock.clock().Advance(2.5);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.5);
}

TEST(SceneTest, CurrentIsClearedByDestructor) {
  {
    Scene scene;
    EXPECT_EQ(Scene::Current(), &scene);
  }
  EXPECT_EQ(Scene::Current(), nullptr);
  // Time has to stay usable with no scene alive and then reads zero.
  EXPECT_EQ(Time::time(), 0);
}

// Turns the input seen in one Update into a line of words in a fixed order, ending with the
// pointer's x cut to a whole number, so each frame is compared as one string.
class InputReader : public Component {
 public:
  std::vector<std::string> seen;

 protected:
  void Update() override {
    const InputState& in = scene().input();
    std::string s;
    if (in.pointerDown())
      s += "down ";
    if (in.pointerHeld())
      s += "held ";
    if (in.pointerUp())
      s += "up ";
    if (in.GetKeyUp(InputState::kEscape))
      s += "escUp ";
    if (in.GetKeyDown(InputState::kEscape))
      s += "escDown ";
    s += std::to_string(static_cast<int>(in.pointerPosition().x));
    seen.push_back(s);
  }
};

TEST(SceneTest, InputFlagsLastOneFrame) {
  Scene scene;
  auto& reader = scene.CreateObject("o").AddComponent<InputReader>();
  InputState& in = scene.input();
  in.PressPointer({10, 20});
  scene.Tick(0.01);
  in.MovePointer({30, 20});
  scene.Tick(0.01);
  in.ReleasePointer({40, 20});
  in.PressKey(InputState::kEscape);
  scene.Tick(0.01);
  in.ReleaseKey(InputState::kEscape);
  scene.Tick(0.01);
  // Both events fall before the same tick, so the frame reports down and up together but not held,
  // at the place of the release. In the frame after, both flags are gone and only the position,
  // 51, remains.
  in.PressPointer({50, 0});
  in.ReleasePointer({51, 0});  // a tap between two frames
  scene.Tick(0.01);
  scene.Tick(0.01);
  EXPECT_EQ(reader.seen, (std::vector<std::string>{"down held 10", "held 30", "up escDown 40",
                                                   "escUp 40", "down up 51", "51"}));
}

}  // namespace
}  // namespace duomatch::engine
