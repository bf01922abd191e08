/*
 * Steps small UI effects frame by frame and checks the positions, scales, colours, labels and
 * event counts they produce. The tests build rectangles and components by hand and fill in public
 * fields, then run a frame so that start-up reads those values before an effect is triggered.
 * Timed samples sit between the moments at which an effect changes phase, so that a frame of
 * rounding does not decide the result. The language key lives in a shared translator, so the
 * switch tests set it at the start and store 1 again at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"
#include "i18n/language_translator.h"
#include "support/event_test_hook.h"
#include "ui/alpha_adjuster.h"
#include "ui/coin_collect_animator.h"
#include "ui/pannel_handler.h"
#include "ui/rect_lerper.h"
#include "ui/switch.h"
#include "ui/ui_scene.h"

namespace duomatch {
namespace {

using engine::Vec2;
using engine::Vec3;
using testing::UiSceneTest;

// One panel slides between y 0, where it starts, and y 100, and scales between zero and one. The
// counters rise once per raised event, so a test can tell how many legs were started from how many
// sequences finished.
class RectLerperTest : public UiSceneTest {
 protected:
  RectLerperTest() : rect_(Rect("Panel", {0, 0}, {200, 100})) {
    lerper_ = &rect_.gameObject().AddComponent<RectLerper>();
    lerper_->_rectTransform = &rect_;
    lerper_->_target = {0, 100};
    lerper_->timeToLerp = 0.5f;
    lerper_->default_Scale = Vec3::Zero();
    lerper_->_target_Scale = Vec3::One();
    starts_ = engine::ScopedSubscription(lerper_->OnLerpStart, [this] { ++slideStarts; });
    completes_ = engine::ScopedSubscription(lerper_->OnLerpComplete, [this] { ++slideCompletes; });
    scaleStarts_ = engine::ScopedSubscription(lerper_->OnScaleStart, [this] { ++scaleStarts; });
    scaleCompletes_ = engine::ScopedSubscription(lerper_->OnScaleToDefaultCompleted,
                                                 [this] { ++scaleCompletes; });
    Frames(1);  // Start takes the default position
  }
  float Y() const { return rect_.anchoredPosition().y; }

  engine::RectTransform& rect_;
  RectLerper* lerper_ = nullptr;
  int slideStarts = 0;
  int slideCompletes = 0;
  int scaleStarts = 0;
  int scaleCompletes = 0;
  // Declared after the counters, so these are destroyed first and the callbacks never outlive the
  // fields they write.
  engine::ScopedSubscription starts_, completes_, scaleStarts_, scaleCompletes_;
};

TEST_F(RectLerperTest, TargetAndDefaultHoldsAtTheTargetThenReturnsAndCompletesOnceAtTheEnd) {
  // The argument is the hold in seconds. With 0.5 s per leg the panel arrives at 0.5 s, leaves
  // again at 1.5 s and is back at 2.0 s; the samples below fall between those moments.
  lerper_->TranslateToTargetAndDefault(1);
  Seconds(0.25);
  EXPECT_GT(Y(), 0);
  EXPECT_LT(Y(), 100);
  Seconds(0.35);  // 0.6 s: arrived
  EXPECT_EQ(Y(), 100);
  EXPECT_EQ(slideCompletes, 0);
  Seconds(0.8);  // 1.4 s: still held
  EXPECT_EQ(Y(), 100);
  Seconds(0.35);  // 1.75 s: on the way back
  EXPECT_GT(Y(), 0);
  EXPECT_LT(Y(), 100);
  Seconds(0.4);  // 2.15 s
  EXPECT_EQ(Y(), 0);
  // Each leg raises a start, but only the end of the return raises a completion: arriving at the
  // target raised none.
  EXPECT_EQ(slideStarts, 2);
  EXPECT_EQ(slideCompletes, 1);
}

TEST_F(RectLerperTest, ANewSlideCancelsTheRunningOneAndStartsWhereTheRectangleIs) {
  lerper_->timeToLerp = 1;
  // Linear easing makes the position proportional to time, so half of the 1 s slide gives y 50.
  // The tolerance of 2 covers one frame of travel, 100 / 60 or about 1.7 units.
  lerper_->lerpTweenType = engine::Ease::Linear;
  bool firstArrived = false;
  lerper_->TranslateToTarget([&] { firstArrived = true; });
  Seconds(0.5);
  const float halfway = Y();
  EXPECT_NEAR(halfway, 50, 2);
  // The new slide spends the full second on the 50 units that remain, so half a second later the
  // panel is near 25 instead of back at 0.
  lerper_->TranslateToDefault();
  Seconds(0.5);
  EXPECT_NEAR(Y(), halfway / 2, 2);
  Seconds(0.6);
  EXPECT_EQ(Y(), 0);
  // The cancelled slide drops its callback and its completion event, so the single completion
  // counted next belongs to the return.
  EXPECT_FALSE(firstArrived);
  EXPECT_EQ(slideCompletes, 1);
}

TEST_F(RectLerperTest, ScaleInAndBackRaisesTwoStartsAndOneReturn) {
  lerper_->timeToLerp = 0.2f;
  rect_.transform().localScale = Vec3::Zero();
  // Growing takes 0.2 s, the hold 0.5 s and shrinking 0.2 s, about 0.9 s together. The first
  // sample at 0.3 s falls in the hold, the second at 1.0 s after the end.
  lerper_->ScaleToTargetAndDefault(0.5f, 0);
  EXPECT_TRUE(lerper_->isScaleLerpStarted);
  Seconds(0.3);
  EXPECT_EQ(rect_.transform().localScale, Vec3::One());
  EXPECT_EQ(scaleStarts, 2);  // the return was started on arrival
  EXPECT_EQ(scaleCompletes, 0);
  Seconds(0.7);
  EXPECT_EQ(rect_.transform().localScale, Vec3::Zero());
  EXPECT_EQ(scaleStarts, 2);
  EXPECT_EQ(scaleCompletes, 1);
  EXPECT_EQ(slideCompletes, 0);
}

TEST_F(RectLerperTest, WithoutARectangleNothingMovesAndNothingCompletes) {
  // Only the component loses its rectangle. Y() reads the fixture's own reference, so the test can
  // still see that the panel stayed put. The start event is raised even so; the callback is not.
  lerper_->_rectTransform = nullptr;
  bool arrived = false;
  lerper_->TranslateToTarget([&] { arrived = true; });
  Seconds(1);
  EXPECT_EQ(slideStarts, 1);
  EXPECT_FALSE(arrived);
  EXPECT_EQ(Y(), 0);
}

class ColorFollowerTest : public UiSceneTest {};

TEST_F(ColorFollowerTest, GraphicMovesATenthOfTheWayEachFrame) {
  engine::GameObject& object = Rect("Face", {}, {10, 10}).gameObject();
  engine::Image& image = object.AddComponent<engine::Image>();
  // Set before the first frame, because the follower takes its initial target from the graphic
  // when it starts.
  image.color = {1, 1, 1, 1};
  AlphaAdjuster& fade = object.AddComponent<AlphaAdjuster>();
  Frames(1);  // Start: the target is the graphic's own colour
  EXPECT_EQ(fade.color, image.color);
  fade.SetAlpha(0.3f);
  Frames(1);
  // One step covers a tenth of the gap: 1 + (0.3 - 1) * 0.1 = 0.93. The gap shrinks by a factor of
  // 0.9 per frame, so after 91 steps about 0.00005 of it is left, well inside the tolerance below.
  EXPECT_FLOAT_EQ(image.color.a, 0.93f);
  EXPECT_FLOAT_EQ(image.color.r, 1);
  Frames(90);
  EXPECT_NEAR(image.color.a, 0.3f, 0.001f);
}

// The follower's colour after each frame of a fade out, a long hold and a fade back in.
struct FadeRun {
  std::vector<engine::Color> colours;
  bool restedInTheHold = false;
  bool restedAtTheEnd = false;
};

// Builds a scene of its own rather than using the fixture's, so two runs can differ in nothing but
// whether resting is allowed. The fade starts at frame 1, after the tick of frame 0 has run the
// follower's start.
FadeRun Fade(bool restingAllowed) {
  engine::Scene scene;
  scene.AllowResting(restingAllowed);
  engine::GameObject& object = scene.CreateObject("Face");
  engine::Image& image = object.AddComponent<engine::Image>();
  AlphaAdjuster& fade = object.AddComponent<AlphaAdjuster>();
  FadeRun run;
  for (int frame = 0; frame < 400; ++frame) {
    if (frame == 1)
      fade.SetAlpha(0.3f);
    if (frame == 250) {
      // Read before SetAlpha, which wakes the follower and would hide that it had been resting.
      run.restedInTheHold = fade.UpdateAsleep();
      fade.SetAlpha(1);
    }
    scene.Tick(1.0 / 60);
    run.colours.push_back(image.color);
  }
  run.restedAtTheEnd = fade.UpdateAsleep();
  return run;
}

// Once a step no longer changes the colour the follower rests; SetAlpha brings it back,
// and every frame shows the colour that following in every frame shows.
TEST_F(ColorFollowerTest, RestsOnceArrivedAndShowsWhatFollowingEveryFrameShows) {
  const FadeRun resting = Fade(true);
  const FadeRun polling = Fade(false);
  EXPECT_TRUE(resting.restedInTheHold);
  EXPECT_TRUE(resting.restedAtTheEnd);
  EXPECT_FALSE(polling.restedInTheHold);
  ASSERT_EQ(resting.colours.size(), polling.colours.size());
  // Compared exactly, not within a tolerance: resting may only skip steps that would leave the
  // colour unchanged. The assertion stops at the first frame that differs.
  for (std::size_t i = 0; i < resting.colours.size(); ++i)
    ASSERT_EQ(resting.colours[i], polling.colours[i]) << "frame " << i;
  EXPECT_NEAR(resting.colours.back().a, 1.0f, 1e-6f);
}

class SwitchTest : public UiSceneTest {
 protected:
  SwitchTest() {
    LanguageTranslator::Instance().languageKey.store(0);
    engine::RectTransform& own = Rect("Switch", {}, {125, 70});
    engine::RectTransform& knob = Rect("Knob", {}, {70, 70}, &own.gameObject());
    // With anchors and pivot at the left middle, the knob's anchored x is the distance of its left
    // edge from the switch's left edge, so 0 is the start.
    knob.SetAnchorMin({0, 0.5f});
    knob.SetAnchorMax({0, 0.5f});
    knob.SetPivot({0, 0.5f});
    knob.SetAnchoredPosition({0, 0});
    engine::GameObject& text = Rect("State", {}, {100, 50}, &own.gameObject()).gameObject();
    view_ = &own.gameObject().AddComponent<Switch>();
    view_->knob = &knob;
    view_->label = &text.AddComponent<engine::TextLabel>();
    knob_ = &knob;
  }
  ~SwitchTest() override { LanguageTranslator::Instance().languageKey.store(1); }

  Switch* view_ = nullptr;
  engine::RectTransform* knob_ = nullptr;
};

TEST_F(SwitchTest, OnShowsTheKnobAtTheStartAndToggleGlidesItToTheEnd) {
  Frames(1);
  // The switch is 125 wide and half of the 70 wide knob is 35, which puts the end at 90.
  EXPECT_EQ(view_->endX, 125 - 35);
  EXPECT_EQ(knob_->anchoredPosition().x, 0);
  EXPECT_EQ(view_->label->text, "On");
  view_->Toggle();
  EXPECT_FALSE(view_->isSwitchOn);
  EXPECT_EQ(view_->label->text, "Off");
  Frames(1);
  // Here timeToLerp is the fraction of the remaining distance covered per frame, not a duration.
  // The knob closes in on the end in ever smaller steps, hence the comparison within
  // translateThreshold later.
  EXPECT_FLOAT_EQ(knob_->anchoredPosition().x, 90 * view_->timeToLerp);
  Frames(60);
  EXPECT_NEAR(knob_->anchoredPosition().x, 90, view_->translateThreshold);
  view_->Toggle();
  Frames(60);
  EXPECT_NEAR(knob_->anchoredPosition().x, 0, view_->translateThreshold);
}

TEST_F(SwitchTest, LabelsAreTranslatedAndAKeyWithoutEntryKeepsTheText) {
  LanguageTranslator::Instance().languageKey.store(1);
  Frames(1);
  EXPECT_EQ(view_->label->text, "चालू");
  // The lookup finds no entry for this text, so the label keeps what it showed before although the
  // switch is now off.
  view_->OffText = "no such text";
  view_->Toggle();
  EXPECT_EQ(view_->label->text, "चालू");
}

class OutsideClickTest : public UiSceneTest {
 protected:
  OutsideClickTest() {
    // The handler covers the lower half of the screen; the panel sits in its middle.
    engine::RectTransform& area = Rect("Area", {0, -480}, {1080, 960});
    engine::RectTransform& panel = Rect("Panel", {0, -480}, {400, 200});
    PannelHandler& handler = area.gameObject().AddComponent<PannelHandler>();
    handler.panel = &panel;
    clicks_ = engine::ScopedSubscription(handler.onOutsideClick, [this] { ++outside; });
    Frames(1);
  }
  // Press and release each get a frame of their own, so the handler sees both states.
  void Press(Vec2 screen) {
    scene_.input().PressPointer(screen);
    Frames(1);
    scene_.input().ReleasePointer(screen);
    Frames(1);
  }
  int outside = 0;
  engine::ScopedSubscription clicks_;
};

TEST_F(OutsideClickTest, OnlyAPressOnTheAreaButOutsideThePanelCounts) {
  struct Case {
    const char* name;
    Vec2 screen;
    int raised;
  };
  // Rectangles are placed from the middle of the 1080 x 1920 screen, while presses count from its
  // lower left corner. The panel therefore spans x 340 to 740 and y 380 to 580, and the area y 0
  // to 960.
  const Case cases[] = {
      {"inside the panel", {540, 480}, 0},
      {"on the area, beside the panel", {100, 480}, 1},
      {"on the area, above the panel", {540, 900}, 1},
      {"outside the area", {540, 1500}, 0},
  };
  for (const Case& c : cases) {
    outside = 0;
    Press(c.screen);
    EXPECT_EQ(outside, c.raised) << c.name;
  }
  outside = 0;
  scene_.input().MovePointer({100, 480});
  Frames(2);
  EXPECT_EQ(outside, 0) << "a pointer that only moves";
}

class CoinEffectTest : public UiSceneTest {
 protected:
  CoinEffectTest() {
    // The coins fly to the holder's origin. Seen from the holder at y 600, the source at y -400
    // lies at -400 - 600 = -1000.
    engine::RectTransform& holder = Rect("CoinHolder", {0, 600}, {300, 100});
    engine::RectTransform& from = Rect("From", {0, -400}, {100, 100});
    coins_ = &holder.gameObject().AddComponent<CoinCollectAnimator>();
    coins_->coinHolder = &holder.gameObject();
    coins_->fromPos = &from;
    coins_->coinPrefab =
        ObjectTemplate{"Coin", [](engine::Scene& scene) -> engine::GameObject& {
                         engine::GameObject& coin = scene.CreateObject("Coin");
                         coin.AddComponent<engine::RectTransform>().sizeDelta = {64, 64};
                         return coin;
                       }};
    Frames(1);
  }
  std::vector<Vec2> Positions() const {
    std::vector<Vec2> out;
    // A coin that is gone yields {-1, -1}, which is neither the start nor the origin, so AtStart
    // and Arrived both leave it out.
    for (const auto& coin : coins_->coins())
      out.push_back(coin ? coin->GetComponent<engine::RectTransform>()->anchoredPosition()
                         : Vec2{-1, -1});
    return out;
  }
  int AtStart() const {
    int n = 0;
    for (Vec2 p : Positions())
      n += p == coins_->fromPosition ? 1 : 0;
    return n;
  }
  int Arrived() const {
    int n = 0;
    for (Vec2 p : Positions())
      n += p == Vec2{0, 0} ? 1 : 0;
    return n;
  }
  CoinCollectAnimator* coins_ = nullptr;
};

TEST_F(CoinEffectTest, FiveCoinsGrowLeaveInTurnFlyAndShrinkAfterTheLastArrives) {
  engine::EventTestHook::Raise(GameEventHandler::OnBootValueCollected);
  ASSERT_EQ(coins_->coins().size(), 5u);
  EXPECT_EQ(coins_->fromPosition, (Vec2{0, -1000}));  // the start in the holder's space
  EXPECT_EQ(AtStart(), 5);
  for (const auto& coin : coins_->coins())
    EXPECT_EQ(coin->transform().localScale, Vec3::Zero());

  Seconds(0.45);  // still growing: nobody leaves before every coin is grown
  EXPECT_FALSE(coins_->scaleCompleted);
  EXPECT_EQ(AtStart(), 5);
  Seconds(0.1);  // 0.55 s
  EXPECT_TRUE(coins_->scaleCompleted);
  for (const auto& coin : coins_->coins())
    EXPECT_EQ(coin->transform().localScale, Vec3::One());

  Seconds(0.3);  // 0.85 s: three have left, 0.15 s apart; the first has arrived
  EXPECT_EQ(AtStart(), 2);
  // A lower bound, because the second coin leaves near 0.67 s and lands near 0.87 s, too close to
  // this sample to fix the count.
  EXPECT_GE(Arrived(), 1);
  EXPECT_FALSE(coins_->isTranslateCompleted);

  Seconds(0.6);  // 1.45 s: the last left at about 1.12 s and took 0.2 s
  EXPECT_TRUE(coins_->isTranslateCompleted);
  EXPECT_EQ(Arrived(), 5);
  for (const auto& coin : coins_->coins())
    EXPECT_EQ(coin->transform().localScale, Vec3::One());  // the shrink waits 0.45 s

  // The last coin lands near 1.32 s, so the shrink ends near 2.17 s, ahead of this sample at 2.45
  // s. The list is still walked, and its references now read as empty.
  Seconds(1.0);  // shrunk away after 0.45 + 0.4 s, and gone
  for (const auto& coin : coins_->coins())
    EXPECT_FALSE(coin);
}

TEST_F(CoinEffectTest, WithoutCoinsOrATemplateNothingStarts) {
  coins_->coinsCount = 0;
  engine::EventTestHook::Raise(GameEventHandler::OnBootValueCollected);
  EXPECT_TRUE(coins_->coins().empty());
  // The count is restored so that the missing template is the only reason left for nothing to
  // start.
  coins_->coinsCount = 5;
  coins_->coinPrefab = {};
  engine::EventTestHook::Raise(GameEventHandler::OnBootValueCollected);
  EXPECT_TRUE(coins_->coins().empty());
}

}  // namespace
}  // namespace duomatch
