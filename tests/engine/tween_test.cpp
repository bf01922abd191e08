/*
 * Drives tweens with chosen time steps and checks the values they write, when they complete and
 * when they disappear. A test either ticks a Scene, which steps the runner it owns, or calls Step
 * on a separate TweenRunner to control its time directly. A tween tied to an object ends when that
 * object is freed. A completion callback may start another tween, which takes over the time the
 * finished one left unused. Callbacks hold references to locals of the test, so those locals have
 * to outlive the last step.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/scene.h"
#include "support/scoped_ports.h"

namespace duomatch::engine {
namespace {

// A new ease has to be listed here as well, or the loops over this table will not cover it.
constexpr Ease kAllEases[] = {
    Ease::Linear,    Ease::SineIn,   Ease::SineOut,   Ease::SineInOut,  Ease::QuadIn, Ease::QuadOut,
    Ease::QuadInOut, Ease::CubicIn,  Ease::CubicOut,  Ease::CubicInOut, Ease::BackIn, Ease::BackOut,
    Ease::BackInOut, Ease::BounceIn, Ease::BounceOut, Ease::BounceInOut};

TEST(TweenTest, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(static_cast<int>(ease));
    EXPECT_EQ(EaseValue(ease, 0), 0.0f);
    EXPECT_EQ(EaseValue(ease, 1), 1.0f);
    // Input outside 0 to 1 is clamped for the Back eases too; their overshoot lies within the
    // range.
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f);
  }
  struct Mid {
    Ease ease;
    float t;
    float expected;
  };
  // The values follow from the formulas: CubicOut at 0.5 is 1 - 0.5^3 = 0.875, and BounceIn
  // mirrors BounceOut, 1 - 0.765625 = 0.234375.
  const Mid mids[] = {{Ease::Linear, 0.25f, 0.25f},       {Ease::SineInOut, 0.5f, 0.5f},
                      {Ease::SineIn, 0.5f, 0.2928932f},   {Ease::SineOut, 0.5f, 0.7071068f},
                      {Ease::QuadIn, 0.5f, 0.25f},        {Ease::CubicOut, 0.5f, 0.875f},
                      {Ease::BounceOut, 0.5f, 0.765625f}, {Ease::BounceIn, 0.5f, 0.234375f},
                      {Ease::BounceInOut, 0.5f, 0.5f},    {Ease::BackIn, 0.5f, -0.0876975f}};
  for (const Mid& m : mids) {
    SCOPED_TRACE(static_cast<int>(m.ease));
    EXPECT_NEAR(EaseValue(m.ease, m.t), m.expected, 1e-5);
  }
  EXPECT_LT(EaseValue(Ease::BackIn, 0.2f), 0.0f);   // overshoots below the start
  EXPECT_GT(EaseValue(Ease::BackOut, 0.8f), 1.0f);  // and past the end
}

TEST(TweenTest, MoveWithAnyEaseEndsExactlyOnTargetAndCompletesOnce) {
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(static_cast<int>(ease));
    Scene scene;
    GameObject& o = scene.CreateObject("o");
    o.transform().localPosition = {0.1f, -3.3f, 0};
    int completions = 0;
    Vec3 atCompletion;
    scene.tweens().Move(o, {7.7f, 1.9f, 0}, 0.35).SetEase(ease).OnComplete([&] {
      ++completions;
      // Read inside the callback, which requires the final position to be written before
      // completion is reported.
      atCompletion = o.transform().position();
    });
    // 0.35 s is 21 frames at this step, so the remaining ticks would expose a second completion.
    for (int i = 0; i < 40; ++i)
      scene.Tick(1.0 / 60);
    EXPECT_EQ(completions, 1);
    // The comparison is exact on purpose: 0.1 and 7.7 have no exact float form, so adding a
    // rounded difference to the start could miss the target by a last bit.
    EXPECT_EQ(atCompletion, Vec3(7.7f, 1.9f, 0));
    EXPECT_EQ(scene.tweens().activeCount(), 0u);
  }
}

TEST(TweenTest, LinearProgressDelayAndStartValueReadAfterDelay) {
  TweenRunner tweens;
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  tweens.MoveLocal(o, {10, 0, 0}, 1.0).SetDelay(0.2);
  tweens.Step(0.1);
  o.transform().localPosition = {2, 0, 0};  // moved during the delay
  tweens.Step(0.1);
  EXPECT_EQ(o.transform().localPosition.x, 2);  // delay over, progress still 0
  for (int i = 0; i < 5; ++i)
    tweens.Step(0.1);
  EXPECT_NEAR(o.transform().localPosition.x, 6, 1e-5);  // halfway from 2 to 10
  for (int i = 0; i < 5; ++i)
    tweens.Step(0.1);
  EXPECT_EQ(o.transform().localPosition.x, 10);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST(TweenTest, TweenAdvancesFromItsStartTime) {
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  std::vector<float> values;
  scene.tweens().Value(
      0, 1, 0.05, [&](float v) { values.push_back(v); }, &o);
  for (int i = 0; i < 6; ++i)
    scene.Tick(0.01);
  // Six ticks yield five values: 0.05 s holds five steps of 0.01 s, the first at 0.01 / 0.05 =
  // 0.2, and the sixth tick finds the tween gone.
  ASSERT_EQ(values.size(), 5u);
  EXPECT_NEAR(values[0], 0.2f, 1e-6);
  EXPECT_EQ(values.back(), 1.0f);
}

TEST(TweenTest, CancelByTargetIsQuiet) {
  Scene scene;
  GameObject& a = scene.CreateObject("a");
  GameObject& b = scene.CreateObject("b");
  // Completions on a add 100 and the one on b adds 1, so the final sum shows which callbacks ran.
  int calls = 0;
  scene.tweens().Move(a, {1, 1, 0}, 0.5).OnComplete([&] { calls += 100; });
  scene.tweens().Scale(a, {2, 2, 2}, 0.5).OnComplete([&] { calls += 100; });
  scene.tweens().Scale(b, {2, 2, 2}, 0.5).OnComplete([&] { calls += 1; });
  EXPECT_TRUE(scene.tweens().IsTweening(a));
  scene.Tick(0.1);
  EXPECT_EQ(scene.tweens().CancelAll(ObjectRef<GameObject>(&a)), 2);
  EXPECT_FALSE(scene.tweens().IsTweening(a));
  for (int i = 0; i < 10; ++i)
    scene.Tick(0.1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(b.transform().localScale, Vec3(2, 2, 2));
}

TEST(TweenTest, TweenOfAFreedTargetEndsQuietly) {
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  int calls = 0;
  scene.tweens().Move(o, {5, 0, 0}, 1.0).OnComplete([&] { ++calls; });
  scene.tweens().Value(
      0, 1, 1.0, [&](float) { ++calls; }, &o);
  scene.Tick(0.1);
  calls = 0;
  scene.Destroy(o);
  scene.Tick(0.1);  // freed at the end of this frame
  // The tween may still run in the frame that destroys its target, so the count is taken after
  // that frame instead of being expected to be zero. The ticks that follow pass the 1 s duration,
  // where a surviving tween would complete.
  const int afterDestroyFrame = calls;
  for (int i = 0; i < 12; ++i)
    scene.Tick(0.1);
  EXPECT_EQ(calls, afterDestroyFrame);
  EXPECT_EQ(scene.tweens().activeCount(), 0u);
}

// Starts the next link of a chain from the completion of the previous one.
struct Chain {
  TweenRunner* tweens;
  Scene* scene;
  // Lowered only on completion, so StartNext runs a link even when this is already 0.
  int remaining;
  std::vector<double> completionTimes;
  std::vector<float> completionValues;
  // Latest value written by the running link, copied on completion to show that it reached 1
  // first.
  float last = 0;

  void StartNext() {
    // Both callbacks capture this, so the chain must not be moved or destroyed while a link is
    // running.
    tweens->Value(0, 1, 0.25, [this](float v) { last = v; }).OnComplete([this] {
      completionTimes.push_back(scene->time());
      completionValues.push_back(last);
      if (--remaining > 0)
        StartNext();
    });
  }
};

TEST(TweenTest, ChainedTweensHandOnUnusedTimeAndDoNotDrift) {
  Scene scene;
  Chain chain{&scene.tweens(), &scene, 10, {}, {}};
  chain.StartNext();
  int frames = 0;
  // The frame limit ends the loop if the chain stalls.
  while (chain.remaining > 0 && frames < 100) {
    // The first link ends at 0.25 s, inside the third frame; the spare 0.05 s goes to the second
    // link, which therefore ends at 0.5 s in the fifth frame.
    scene.Tick(0.1);
    ++frames;
  }
  // Ten links of 0.25 s end at 2.5 s; without the hand-on each link would take 0.3 s.
  EXPECT_EQ(frames, 25);
  ASSERT_EQ(chain.completionTimes.size(), 10u);
  EXPECT_DOUBLE_EQ(chain.completionTimes.back(), 2.5);
  for (float v : chain.completionValues)
    EXPECT_EQ(v, 1.0f);
}

TEST(TweenTest, ShortLinksCanCompleteSeveralTimesInOneFrame) {
  Scene scene;
  int done = 0;
  struct Link {
    static void Start(TweenRunner& t, int* done, int left) {
      // The pointer and the count are captured by value because the callback runs after Start has
      // returned.
      t.DelayedCall(0.01, [&t, done, left] {
        ++*done;
        if (left > 1)
          Start(t, done, left - 1);
      });
    }
  };
  Link::Start(scene.tweens(), &done, 5);
  // Calls fall due at 0.01, 0.02 and 0.03 s, leaving 0.005 s for the fourth. The next tick brings
  // the total to 0.055 s, past 0.04 and 0.05.
  scene.Tick(0.035);
  EXPECT_EQ(done, 3);
  scene.Tick(0.02);
  EXPECT_EQ(done, 5);
}

TEST(TweenTest, CapacityOf800IsPreallocatedAndTheNextIsRefused) {
  testing::ScopedLogCapture logs;
  Scene scene;
  TweenRunner& tweens = scene.tweens();
  EXPECT_EQ(tweens.capacity(), 800u);
  GameObject& o = scene.CreateObject("o");
  for (int i = 0; i < 800; ++i) {
    ASSERT_TRUE(tweens
                    .Value(
                        0, 1, 1.0, [](float) {}, &o)
                    .IsActive());
  }
  TweenHandle refused = tweens.Value(0, 1, 1.0, [](float) {});
  EXPECT_FALSE(refused.IsActive());
  refused.SetEase(Ease::BounceOut).SetDelay(1).OnComplete([] {});  // harmless
  EXPECT_EQ(logs.sink().Count(LogLevel::Warning, "tween refused"), 1);
  EXPECT_EQ(tweens.activeCount(), 800u);
  // Eleven ticks make 1.1 s, past the 1 s duration, so the places are free again for the Move
  // below.
  for (int i = 0; i < 11; ++i)
    scene.Tick(0.1);
  EXPECT_EQ(tweens.activeCount(), 0u);
  EXPECT_TRUE(tweens.Move(o, {1, 0, 0}, 0.1).IsActive());
}

TEST(TweenTest, ColourTweenThroughGetterAndSetter) {
  Scene scene;
  GameObject& o = scene.CreateObject("o");
  Color tint = Color::White();
  scene.tweens().ColorTo(
      o, [&] { return tint; }, [&](Color c) { tint = c; }, Color(1, 0, 0, 0), 0.2);
  scene.Tick(0.1);
  // Alpha and green both go from 1 to 0, so halfway through they stand at 0.5.
  EXPECT_NEAR(tint.a, 0.5f, 1e-6);
  EXPECT_NEAR(tint.g, 0.5f, 1e-6);
  scene.Tick(0.1);
  EXPECT_EQ(tint, Color(1, 0, 0, 0));
}

TEST(TweenTest, ExceptionInCallbackEndsThatTweenOnly) {
  testing::ScopedLogCapture logs;
  TweenRunner tweens;
  float other = 0;
  // The throwing tween is added first, and its exception must not keep the same Step from reaching
  // the second.
  tweens.Value(0, 1, 1.0, [](float) { throw std::runtime_error("bad tween"); });
  tweens.Value(0, 1, 1.0, [&](float v) { other = v; });
  tweens.Step(0.5);
  EXPECT_EQ(tweens.activeCount(), 1u);
  EXPECT_TRUE(logs.sink().Contains(LogLevel::Error, "bad tween"));
  tweens.Step(0.5);
  EXPECT_EQ(other, 1.0f);
}

TEST(TweenTest, CallbackMayCancelItsOwnTweenAndStartAnother) {
  TweenRunner tweens;
  TweenHandle self;
  int started = 0;
  // The callback reads self by reference, so the handle has to be assigned before the first Step.
  self = tweens.Value(0, 1, 1.0, [&](float) {
    self.Cancel();
    tweens.Value(0, 1, 1.0, [&](float) { ++started; });
  });
  tweens.Step(0.1);
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(tweens.activeCount(), 1u);
  tweens.Step(0.1);
  // One call after two steps: a tween started during a Step is first advanced by the next Step.
  EXPECT_EQ(started, 1);
}

TEST(TweenTest, PingPongLoopAndCurveEase) {
  TweenRunner tweens;
  float v = -1;
  // One extra loop makes two legs of 1 s, out and back, so the tween lasts 2 s and ends on its
  // start value 0.
  tweens.Value(0, 1, 1.0, [&](float x) { v = x; }).SetLoops(1, LoopType::PingPong);
  tweens.Step(0.5);
  EXPECT_NEAR(v, 0.5f, 1e-6);
  tweens.Step(1.0);
  EXPECT_NEAR(v, 0.5f, 1e-6);  // on the way back
  EXPECT_EQ(tweens.activeCount(), 1u);
  tweens.Step(0.5);
  EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(tweens.activeCount(), 0u);

  tweens.Value(0, 10, 1.0, [&](float x) { v = x; })
      .SetEase(AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}}));
  tweens.Step(0.5);
  EXPECT_NEAR(v, 10, 1e-5);  // the curve reaches the end value halfway
}

}  // namespace
}  // namespace duomatch::engine
