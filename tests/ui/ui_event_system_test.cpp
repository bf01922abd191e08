/*
 * Checks which button a tap reaches when pictures, canvases and disabled controls compete for the
 * same point. Each test lays out rectangles around the screen's centre, taps through the scene's
 * input, and compares the names collected by the click handlers. Press and release are fed in
 * separate frames, so a test can also release somewhere else.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/ui.h"
#include "engine/ui_event_system.h"
#include "ui/ui_scene.h"

namespace duomatch {
namespace {

using engine::Vec2;

class UiEventSystemTest : public testing::UiSceneTest {
 protected:
  UiEventSystemTest() { scene_.CreateObject("EventSystem").AddComponent<engine::UiEventSystem>(); }
  // A button with a picture at `position` (canvas units; the overlay canvas puts its
  // centre at the screen's centre, 540 x 960).
  engine::Button& ButtonAt(const std::string& name, Vec2 position,
                           engine::GameObject* parent = nullptr) {
    engine::GameObject& object = Rect(name, position, {200, 100}, parent).gameObject();
    object.AddComponent<engine::Image>();
    engine::Button& button = object.AddComponent<engine::Button>();
    // Names are appended with a space, so a double click or a click on two buttons shows up in the
    // text and in its order.
    button.onClick.Subscribe([this, name] { clicked += name + " "; });
    return button;
  }
  void Tap(Vec2 down, Vec2 up) {
    scene_.input().PressPointer(down);
    Frames(1);
    scene_.input().ReleasePointer(up);
    Frames(1);
  }
  void Tap(Vec2 screen) { Tap(screen, screen); }
  std::string clicked;
};

TEST_F(UiEventSystemTest, ATapReachesTheTopmostButtonUnderThePointer) {
  ButtonAt("Low", {0, 0});
  ButtonAt("High", {50, 0});  // later sibling: drawn over Low where they overlap
  struct Case {
    const char* name;
    Vec2 down;
    Vec2 up;
    std::string clicked;
  };
  // The buttons are 200 wide, so Low spans x 440 to 640 and High 490 to 690, overlapping from 490
  // to 640. A click needs press and release on the same button; moving within it is allowed.
  const Case cases[] = {
      {"only Low", {460, 960}, {460, 960}, "Low "},
      {"the overlap", {560, 960}, {560, 960}, "High "},
      {"only High", {670, 960}, {670, 960}, "High "},
      {"nothing there", {100, 100}, {100, 100}, ""},
      {"pressed on Low, released on High's own part", {460, 960}, {670, 960}, ""},
      {"pressed, moved within Low, released", {450, 950}, {470, 970}, "Low "},
  };
  for (const Case& c : cases) {
    clicked.clear();
    Tap(c.down, c.up);
    EXPECT_EQ(clicked, c.clicked) << c.name;
  }
}

TEST_F(UiEventSystemTest, APictureOnTopBlocksAndOneThatIsNoTargetDoesNot) {
  ButtonAt("Under", {0, 0});
  // Created after the button and therefore above it. It has no button of its own, yet it swallows
  // the tap as long as it is a raycast target.
  engine::Image& cover =
      Rect("Cover", {0, 0}, {400, 400}).gameObject().AddComponent<engine::Image>();
  Tap({540, 960});
  EXPECT_EQ(clicked, "");
  cover.raycastTarget = false;
  Tap({540, 960});
  EXPECT_EQ(clicked, "Under ");
}

TEST_F(UiEventSystemTest, AHigherCanvasComesFirstAndADisabledOneIsSkipped) {
  ButtonAt("Hud", {0, 0});
  engine::GameObject& dialog = scene_.CreateObject("Dialog");
  dialog.AddComponent<engine::RectTransform>();
  engine::Canvas& canvas = dialog.AddComponent<engine::Canvas>();
  // The canvas order decides before anything else does, so the dialog wins although both buttons
  // share one place.
  canvas.sortingOrder = 10;
  ButtonAt("Dialog", {0, 0}, &dialog);
  Tap({540, 960});
  EXPECT_EQ(clicked, "Dialog ");
  clicked.clear();
  // Only the canvas component is switched off; the dialog's object and button stay active, yet
  // they no longer take the tap.
  canvas.SetEnabled(false);
  Tap({540, 960});
  EXPECT_EQ(clicked, "Hud ");
}

TEST_F(UiEventSystemTest, HiddenAndShrunkButtonsAreNotHit) {
  engine::Button& button = ButtonAt("Button", {0, 0});
  button.gameObject().transform().localScale = {0, 0, 1};
  Tap({100, 100});  // far from the button, at a point a collapsed rectangle would claim
  Tap({540, 960});
  EXPECT_EQ(clicked, "");
  button.gameObject().transform().localScale = {1, 1, 1};
  // The full size is back, so only this flag can keep the tap from counting.
  button.interactable = false;
  Tap({540, 960});
  EXPECT_EQ(clicked, "");
}

}  // namespace
}  // namespace duomatch
