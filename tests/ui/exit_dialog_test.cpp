/*
 * Opens, uses and closes the exit dialog in the full match scene, and checks what the player sees,
 * what is stored and what the host is told. The back key or its event enables the dialog's canvas
 * and slides the panel in; closing slides it out and disables the canvas at the end. Switch states
 * arrive through the host's parameter call and are drawn by a later frame on the main thread, so
 * tests run a frame before reading them. Flipping a switch goes the other way, to the stored
 * preference and, for music and sound, to the host.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>

#include "engine/canvas.h"
#include "engine/prefs_manager.h"
#include "engine/sound.h"
#include "engine/ui.h"
#include "input/input_receiver.h"
#include "support/event_test_hook.h"
#include "ui/exit_manager.h"
#include "ui/hud_fixture.h"
#include "ui/rect_lerper.h"
#include "ui/switch.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using testing::HudTest;

class ExitDialogTest : public HudTest {
 protected:
  ExitManager& dialog() const { return *hud_.exitManager; }
  RectLerper& slide() const { return *dialog().rectLerper; }
  // Shown and Hidden compare with the slide's exact end positions, so both are false while the
  // panel is moving.
  bool Shown() const { return slide()._rectTransform->anchoredPosition() == slide()._target; }
  bool Hidden() const {
    return slide()._rectTransform->anchoredPosition() == slide().default_position;
  }
  // Presses and releases the pointer on the middle of `rect` (the dialog's canvas is an
  // overlay, so its world units are screen pixels).
  void Tap(const engine::RectTransform& rect) {
    const auto corners = rect.GetWorldCorners();
    const engine::Vec2 middle = (corners[0].xy() + corners[2].xy()) / 2;
    scene_->input().PressPointer(middle);
    Frames(1);
    scene_->input().ReleasePointer(middle);
    Frames(1);
  }
  engine::RectTransform& SwitchRect(const engine::ObjectRef<Switch>& view) const {
    return *view->gameObject().GetComponent<engine::RectTransform>();
  }
};

TEST_F(ExitDialogTest, AFreshDeviceShowsEverySwitchOn) {
  Frames(1);  // after the host's parameter call, in English
  for (const auto* view :
       {&dialog().musicSwitch, &dialog().soundSwitch, &dialog().vibrationSwitch}) {
    EXPECT_TRUE((*view)->isSwitchOn);
    EXPECT_EQ((*view)->label->text, "On");
  }
}

TEST_F(ExitDialogTest, TheHostsSwitchesAreShownAfterItsParameterCall) {
  // The three flags are music, sound and vibration, in that order.
  Listener()->setGamePlayParams("me", 0, 15, "en", false, true, true, 30);
  Frames(1);  // redrawn on the main thread
  EXPECT_FALSE(dialog().musicSwitch->isSwitchOn);
  EXPECT_EQ(dialog().musicSwitch->label->text, "Off");
  EXPECT_TRUE(dialog().soundSwitch->isSwitchOn);
  EXPECT_TRUE(dialog().vibrationSwitch->isSwitchOn);
}

TEST_F(ExitDialogTest, AParameterCallOnTheHostsThreadIsShownByTheMainThread) {
  GameplayVexelListener* listener = Listener();
  // The calls alternate music on and off and end with i = 49, which is odd and so leaves music
  // off.
  std::thread host([listener] {
    for (int i = 0; i < 50; ++i)
      listener->setGamePlayParams("me", 0, 15, "en", i % 2 == 0, false, true, 30);
  });
  // Frames run while the calls come in, so that drawing and receiving overlap.
  for (int i = 0; i < 20; ++i)
    Frames(1);
  // Only after the join is the last call certain to have been made; the frame that follows draws
  // it.
  host.join();
  Frames(1);
  EXPECT_FALSE(dialog().musicSwitch->isSwitchOn);  // the last call had music off
  EXPECT_FALSE(dialog().soundSwitch->isSwitchOn);
  EXPECT_TRUE(dialog().vibrationSwitch->isSwitchOn);
}

TEST_F(ExitDialogTest, TheBackKeyOpensTheDialogAndItsCanvasHoldsTheBoardsTouches) {
  ASSERT_NE(scene_->FindObjectOfType<InputReceiver>(), nullptr);
  EXPECT_EQ(scene_->FindObjectOfType<InputReceiver>()->exit_canvas, hud_.exitCanvas);
  EXPECT_FALSE(hud_.exitCanvas->enabled());
  scene_->input().PressKey("Escape");
  Frames(1);
  scene_->input().ReleaseKey("Escape");
  Frames(1);
  EXPECT_TRUE(hud_.exitCanvas->enabled());
  Seconds(0.5);
  EXPECT_TRUE(Shown());
  engine::EventTestHook::Raise(InputReceiver::OnBackPressed);  // again: it stays shown
  Seconds(0.5);
  EXPECT_TRUE(Shown());
  dialog().OnCloseClick();
  // Sampled in the middle of the slide: a canvas disabled as soon as close is clicked would make
  // the panel vanish instead of sliding away.
  Seconds(0.2);
  EXPECT_TRUE(hud_.exitCanvas->enabled());  // still sliding away
  Seconds(0.3);
  EXPECT_TRUE(Hidden());
  EXPECT_FALSE(hud_.exitCanvas->enabled());
  // Closing the dialog must not count as leaving the table.
  EXPECT_TRUE(host_.CallsTo("sendLeaveTableEventToServer").empty());
}

TEST_F(ExitDialogTest, ExitAsksTheHostToLeaveAndClosesTheDialog) {
  // The leave call carries the id of the running table, "table-1" from TableInfo, so a table has
  // to be started first.
  ASSERT_TRUE(StartTable());
  engine::EventTestHook::Raise(InputReceiver::OnBackPressed);
  Seconds(0.5);
  dialog().OnExitClick();
  EXPECT_TRUE(objects_.uiManager->loadingMenuShown);
  EXPECT_EQ(objects_.uiManager->loadingText, "Please wait...");
  const auto calls = host_.CallsTo("sendLeaveTableEventToServer");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<std::string>(calls[0].args.at(0)), "table-1");
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args.at(1)), 0);
  Seconds(0.5);
  EXPECT_TRUE(Hidden());
}

TEST_F(ExitDialogTest, ExitWithoutAHostShowsTheOverlayOnly) {
  // SetUp has already built a scene with a host; this replaces it with one that has none and gets
  // no parameter call.
  Rebuild(1080, 1920, false);
  dialog().OnExitClick();
  EXPECT_TRUE(objects_.uiManager->loadingMenuShown);
  EXPECT_EQ(objects_.uiManager->loadingText, "Please wait...");
  EXPECT_TRUE(host_.Calls().empty());
}

TEST_F(ExitDialogTest, EachSwitchFlipsItsStoredPreferenceAndTellsTheHostOfMusicAndSound) {
  engine::RecordingSoundPlayer sound;
  engine::SetSoundPlayer(&sound);
  // The view is a pointer to a member of ExitManager, so one loop can pick each switch out of the
  // dialog.
  struct Case {
    const char* name;
    engine::ObjectRef<Switch> ExitManager::*view;
    const char* key;
    const char* hostMethod;  // nullptr: the host is not told
  };
  const Case cases[] = {
      {"music", &ExitManager::musicSwitch, PrefsManager::MUSIC_KEY, "updateMusicPref"},
      {"sound", &ExitManager::soundSwitch, PrefsManager::SOUND_KEY, "updateSoundPref"},
      {"vibration", &ExitManager::vibrationSwitch, PrefsManager::VIBRATION_KEY, nullptr},
  };
  engine::EventTestHook::Raise(InputReceiver::OnBackPressed);
  Seconds(0.5);
  for (const Case& c : cases) {
    const engine::ObjectRef<Switch>& view = dialog().*c.view;
    // Drops the calls of the previous switch, so the counts below belong to this one alone.
    host_.Clear();
    // The first flip goes through the pointer and the second through Click on the button. The
    // switch goes from on to off and back, so the preference reads 0 and then 1.
    Tap(SwitchRect(view));
    EXPECT_FALSE(view->isSwitchOn) << c.name;
    EXPECT_EQ(prefs_.GetInt(c.key), 0) << c.name;
    view->gameObject().GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(view->isSwitchOn) << c.name;
    EXPECT_EQ(prefs_.GetInt(c.key), 1) << c.name;
    // For vibration every recorded call is taken, so a call under any name would fail the test.
    const auto calls = c.hostMethod != nullptr ? host_.CallsTo(c.hostMethod) : host_.Calls();
    if (c.hostMethod == nullptr) {
      EXPECT_TRUE(calls.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(calls.size(), 2u) << c.name;
    EXPECT_EQ(std::get<bool>(calls[0].args.at(0)), false) << c.name;
    EXPECT_EQ(std::get<bool>(calls[1].args.at(0)), true) << c.name;
  }
  // Two entries from three switches flipped twice each: only the music switch reaches the player's
  // music setting.
  EXPECT_EQ(sound.MusicSettings(), (std::vector<bool>{false, true}));
  engine::SetSoundPlayer(nullptr);
}

TEST_F(ExitDialogTest, TheDialogsButtonsAreOutOfReachWhileItIsHidden) {
  engine::RectTransform& music = SwitchRect(dialog().musicSwitch);
  engine::EventTestHook::Raise(InputReceiver::OnBackPressed);
  Seconds(0.5);
  // Taken while the dialog is shown, because the switch moves away with it. The press after
  // closing then lands where the switch used to be.
  const auto corners = music.GetWorldCorners();
  const engine::Vec2 middle = (corners[0].xy() + corners[2].xy()) / 2;
  dialog().OnCloseClick();
  Seconds(0.5);
  scene_->input().PressPointer(middle);
  Frames(1);
  scene_->input().ReleasePointer(middle);
  Frames(1);
  EXPECT_TRUE(dialog().musicSwitch->isSwitchOn);
  // The fallback of -1 keeps a missing entry apart from a stored 0 or 1.
  EXPECT_EQ(prefs_.GetInt(PrefsManager::MUSIC_KEY, -1), 1);  // stored by the host's call only
}

}  // namespace
}  // namespace duomatch
