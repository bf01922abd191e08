/*
 * Checks how the camera frames the board in the free area between the HUD's panels, and how the
 * screen's shape drives the layout. The camera tests build a whole HUD, start a table, let frames
 * run until the zoom and glide are over, and compare the result with sizes worked out by hand from
 * the layout. The remaining tests use a bare scene and drive single components by raising events
 * or changing the resolution. Screen resolution and the current orientation are static state
 * shared by all of them, so a test that changes the screen has to put it back or rebuild.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "engine/camera.h"
#include "engine/camera_shake.h"
#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "host/game_event_handler.h"
#include "match/candy_board.h"
#include "support/event_test_hook.h"
#include "ui/camera_shake_handler.h"
#include "ui/hud_fixture.h"
#include "ui/orientation_activator.h"
#include "ui/orientation_game_camera_handle.h"
#include "ui/orientation_listener.h"
#include "ui/rect_lerper.h"
#include "ui/ui_scene.h"

namespace duomatch {
namespace {

using engine::ScreenOrientation;
using engine::Vec2;
using engine::Vec3;
using testing::HudTest;
using testing::TableInfo;

// The scene's fit of a 9 x 9 board (squares 1.2 apart, so 9.6 from first to last) on a
// 9:16 screen: margin 1.6 + 9.6 x 16/9 / 2.
constexpr float kSceneMargin = 1.6f;
// The orthographic size is half the visible height, so showing a width of 9.6 on 9:16 takes 9.6 x
// 16/9 / 2 = 8.5333, and the margin is added to that. Sideways the margin shrinks with the aspect:
// the half-width is 10.1333 x 9/16 = 5.7, which leaves 0.9 beside the outer squares' centres.
constexpr float kSceneFit = kSceneMargin + 9.6f * 1920.0f / 1080.0f * 0.5f;  // 10.1333
// The free area between the panels (380 and 220 of 1920) less the caption band (100)
// under the top panel is centred 130 of 1920 below the screen's middle; the camera rises
// by that much, in world units at the fitted size.
constexpr float kSceneCameraY = 130.0f / 1920.0f * 2 * kSceneFit;  // 1.3722
// The board's pivot: the board object stands at x -0.9, its grid is 9.6 wide.
constexpr float kBoardCentreX = -0.9f + 4.8f;
// The board's height with its margins, 4.8 + 1.6 on each side of its middle, fills the
// free area on a screen that is not as tall as 9:16: on 1920 x 1080 the canvas scales
// by 1080/1920, the area is 1080 - (380 + 220 + 100) x 0.5625 = 686.25 pixels high.
constexpr float kLandscapeFit = (4.8f + kSceneMargin) * 1080.0f / 686.25f;  // 10.0721

class CameraFitTest : public HudTest {
 protected:
  OrientationGameCameraHandle& handle() const { return *hud_.cameraHandle; }
  engine::Camera& camera() const { return *controller().mainCamera.load(); }
  // Builds a table and lets the camera fit, zoom and glide.
  void Settle(const nlohmann::json& table = TableInfo()) {
    // A fatal assertion leaves only this helper, so a test goes on after a failed start and its
    // own checks then fail as well.
    ASSERT_TRUE(StartTable(table));
    // Long enough for the zoom of a tenth of a second and the glide after it; checks made earlier
    // would see the camera on its way.
    Seconds(2);
  }
};

TEST_F(CameraFitTest, FitOfANineByNineBoardByScreenAndOrientation) {
  struct Case {
    const char* name;
    int width;
    int height;
    float margin;
    float size;
  };
  const Case cases[] = {
      {"1080 x 1920 with margin 0.5", 1080, 1920, 0.5f, 0.5f + 9.6f * 1920 / 1080 * 0.5f},
      {"1080 x 1920, the scene's margin", 1080, 1920, kSceneMargin, kSceneFit},
      {"720 x 1280, the scene's margin", 720, 1280, kSceneMargin, kSceneFit},
      {"1920 x 1080 landscape", 1920, 1080, kSceneMargin, kLandscapeFit},
      {"1280 x 720 landscape", 1280, 720, kSceneMargin, kLandscapeFit},
  };
  for (const Case& c : cases) {
    Rebuild(c.width, c.height);
    Settle();
    // Set only after the camera has settled, so it affects the parameters asked for next but not
    // the size the camera already has.
    handle().margin = c.margin;
    const auto fit = handle().GetCameraParameters();
    EXPECT_NEAR(fit.size, c.size, 1e-4f) << c.name;
    EXPECT_NEAR(fit.position.x, kBoardCentreX, 1e-4f) << c.name;
    // Both cases of this width expect the height worked out for the settled size of 10.1333, even
    // the one whose requested fit is 0.5 + 8.5333 = 9.0333.
    if (c.width == 1080) {
      EXPECT_NEAR(fit.position.y, kSceneCameraY, 1e-3f) << c.name;
    }
    // The camera settled with the scene's margin, so in the 0.5 case it still shows the scene's
    // fit and not the size just computed.
    EXPECT_NEAR(camera().orthographicSize, c.margin == kSceneMargin ? c.size : kSceneFit, 1e-4f)
        << c.name;
    EXPECT_LE(Distance(camera().transform().position().xy(), fit.position), handle().threshold)
        << c.name;
    EXPECT_TRUE(controller().field->checkIsInView()) << c.name;
  }
}

// The board's middle row comes to the middle of the free area for every board height
// once the offset follows the board; a fixed offset for nine rows centres only those.
TEST_F(CameraFitTest, BoardsOfEveryHeightSitInTheMiddleOfTheFreeArea) {
  struct Case {
    int rows;
    int cols;
    bool follows;
    float offsetY;
    bool centred;
  };
  // The fixed offset of -4.8 is half the 9.6 from the first to the last of nine rows. Five rows
  // span 4.8 with their middle at 2.4, twelve span 13.2 with theirs at 6.6, so the same offset
  // misses by 2.4 and 1.8 units.
  const Case cases[] = {
      {5, 9, true, 0, true},        {7, 7, true, 0, true},      {12, 9, true, 0, true},
      {9, 9, true, 0, true},        {9, 9, false, -4.8f, true}, {5, 9, false, -4.8f, false},
      {12, 9, false, -4.8f, false},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.rows) + " x " + std::to_string(c.cols) +
                             (c.follows ? " following" : " fixed");
    Rebuild(1080, 1920);
    // Both settings go in after Rebuild, which makes a new handle, and before Settle, during which
    // the camera takes its fit.
    handle().offsetFollowsBoard = c.follows;
    handle().offsetFieldPosition = {0, c.offsetY};
    Settle(TableInfo(testing::QuietBoard(c.rows, c.cols)));
    const engine::Rect free = handle().FreeArea();
    const float freeMiddle = free.yMin() + free.height / 2;  // from the top
    const FieldBoard& board = *controller().field;
    const Vec2 pivot = board.GetPosition();
    const Vec2 pivotOnScreen = camera().WorldToScreenPoint({pivot.x, pivot.y, 0}).xy();
    // The glide stops within its threshold of the target.
    const float slack = handle().threshold / (2 * camera().orthographicSize) * 1920 + 1;
    // Screen points count up from the bottom while the free area is measured from the top, hence
    // 1920 - y. The slack turns the glide's threshold into pixels, as 2 x orthographicSize units
    // fill the 1920, plus one pixel for rounding. Comparing with c.centred also makes the
    // fixed-offset cases fail if they happen to be centred.
    EXPECT_EQ(std::abs(1920 - pivotOnScreen.y - freeMiddle) < slack, c.centred)
        << name << ": board middle at " << 1920 - pivotOnScreen.y << ", free area's at "
        << freeMiddle;
    EXPECT_NEAR(pivotOnScreen.x, 540, slack) << name;
    EXPECT_TRUE(board.checkIsInView()) << name;
  }
}

TEST_F(CameraFitTest, ATinyBoardGetsAtLeastSizeThree) {
  handle().margin = 0.5f;  // the scene's margin alone asks for more
  Settle(TableInfo(2));
  // The minimum is a plain constant and not a computed fit, so exact equality holds for both the
  // parameters and the camera.
  EXPECT_EQ(handle().GetCameraParameters().size, 3);
  EXPECT_EQ(camera().orthographicSize, 3);
}

TEST_F(CameraFitTest, PanelsAreMeasuredInScreenPixelsFromTheTop) {
  struct Case {
    const char* name;
    int width;
    int height;
    engine::Rect top;
    engine::Rect bottom;
  };
  // The canvas scales with the width, 720/1080 = 2/3. The top panel is then 253.33 pixels high and
  // the bottom one 146.67, starting at 1280 - 146.67 = 1133.33.
  const float third = 2.0f / 3.0f;
  const Case cases[] = {
      {"1080 x 1920", 1080, 1920, {0, 0, 1080, 380}, {0, 1700, 1080, 220}},
      {"720 x 1280",
       720,
       1280,
       {0, 0, 720, 380 * third},
       {0, 1280 - 220 * third, 720, 220 * third}},
  };
  for (const Case& c : cases) {
    Rebuild(c.width, c.height);
    Seconds(1);  // the panels have slid in
    const engine::Rect top = handle().GetWorldRect(*handle().topPanel);
    const engine::Rect bottom = handle().GetWorldRect(*handle().bottomPanel);
    // Each measured rectangle is paired with its expected one, so both panels go through the same
    // four checks.
    for (auto [got, want] : {std::pair{top, c.top}, std::pair{bottom, c.bottom}}) {
      EXPECT_NEAR(got.x, want.x, 0.01f) << c.name;
      EXPECT_NEAR(got.y, want.y, 0.01f) << c.name;
      EXPECT_NEAR(got.width, want.width, 0.01f) << c.name;
      EXPECT_NEAR(got.height, want.height, 0.01f) << c.name;
    }
  }
}

TEST_F(CameraFitTest, EnteringTheMatchZoomsInATenthOfASecondThenGlides) {
  bool entered = false;
  engine::ScopedSubscription enter(CandyBoard::OnEnterGame, [&] { entered = true; });
  int moves = 0;
  engine::ScopedSubscription moved(OrientationGameCameraHandle::OnCameraPosChanged,
                                   [&] { ++moves; });
  // The event is sent directly instead of through Settle, which would run past the zoom this test
  // has to watch frame by frame.
  SendEvent(1006, TableInfo().dump());
  // Stops on the very frame the match view is entered, so that the size read next is the one
  // before the zoom. The limit of 600 frames, ten seconds at 60 per second, keeps a table that
  // never opens from hanging the test.
  for (int i = 0; i < 600 && !entered; ++i)
    Frames(1);
  ASSERT_TRUE(entered);
  const float start = camera().orthographicSize;
  std::vector<float> sizes;
  // The zoom takes six frames at 1/60 s; the four extra ones show that the size stays at its
  // target afterwards.
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    sizes.push_back(camera().orthographicSize);
  }
  // 1/60 s frames: the size climbs a sixth of the way per frame and lands exactly.
  int between = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_GE(sizes[i], i == 0 ? start : sizes[i - 1]);
    between += sizes[i] > start && sizes[i] < kSceneFit ? 1 : 0;
  }
  // Six equal steps pass through five sizes strictly between start and target. Asking for four
  // leaves room for one frame more or less, while a jump straight to the target still fails.
  EXPECT_GE(between, 4);
  EXPECT_EQ(sizes.back(), kSceneFit);
  // The zoom is over but the glide is not, so the board may not be reported as centred yet.
  EXPECT_FALSE(handle().boardInCenter);

  Seconds(2);
  // Several position changes must be announced, which a camera jumping to its target in one step
  // would not do.
  EXPECT_GT(moves, 5);
  EXPECT_TRUE(handle().boardInCenter);
  EXPECT_NEAR(handle().targetPosition.x, kBoardCentreX, 1e-4f);
  EXPECT_NEAR(handle().targetPosition.y, kSceneCameraY, 1e-3f);
  // The camera keeps its depth in front of the board.
  EXPECT_EQ(camera().transform().position().z, -20);
  EXPECT_EQ(handle().targetPosition.z, -20);
}

TEST_F(CameraFitTest, OnArrivalTheShakeElementsAreEnabledAndRestAtTheCamerasTarget) {
  engine::ShakeElement& element = *hud_.shakeHandler->shakeElements.at(0);
  const Vec3 before = camera().transform().position();
  hud_.shakeHandler->Shake();  // not yet enabled: nothing plays
  Frames(2);
  EXPECT_FALSE(element.IsShaking());
  EXPECT_EQ(camera().transform().position(), before);

  Settle();
  EXPECT_TRUE(element.enabled());
  // The element shakes around this offset, so it has to be the glide's target; with an older
  // position the camera would leave the board after the first shake.
  EXPECT_EQ(element.restPositionOffset, handle().targetPosition);
  hud_.shakeHandler->Shake();
  Frames(3);
  EXPECT_TRUE(element.IsShaking());
  EXPECT_NE(camera().transform().position(), handle().targetPosition);
  // A shaking camera has to stay near its target. The bound is half as much again as the bump's
  // strength, as the offset can have parts along more than one axis.
  EXPECT_LT(Distance(camera().transform().position(), handle().targetPosition),
            CameraShakeHandler::Bump().strength * 1.5f);
  Seconds(0.5);
  EXPECT_FALSE(element.IsShaking());
  // Exact equality shows that a finished shake leaves no remainder behind that could add up over
  // many shakes.
  EXPECT_EQ(camera().transform().position(), handle().targetPosition);
}

TEST_F(CameraFitTest, TurningToLandscapeFitsTheBoardBetweenThePanelsAndBackAgain) {
  Settle();
  // Only the resolution changes; the new orientation has to be noticed and the board refitted in
  // the frames that follow.
  engine::Screen::SetResolution(1920, 1080);
  Seconds(2);
  EXPECT_EQ(OrientationGameCameraHandle::currentOrientation, ScreenOrientation::LandscapeLeft);
  EXPECT_NEAR(camera().orthographicSize, kLandscapeFit, 1e-4f);
  EXPECT_TRUE(controller().field->checkIsInView());
  engine::Screen::SetResolution(1080, 1920);
  Seconds(2);
  EXPECT_EQ(OrientationGameCameraHandle::currentOrientation, ScreenOrientation::Portrait);
  EXPECT_EQ(camera().orthographicSize, kSceneFit);
  EXPECT_TRUE(controller().field->checkIsInView());
}

TEST_F(CameraFitTest, ABoardOutOfViewIsFittedAgain) {
  Settle();
  camera().transform().SetPosition({60, 60, -20});
  // Confirms that the camera really lost the board, since otherwise the check after the reset
  // would pass without any refit.
  ASSERT_FALSE(controller().field->checkIsInView());
  engine::EventTestHook::Raise(GameEventHandler::OnBoardViewResetRequested);
  Seconds(2);
  EXPECT_TRUE(controller().field->checkIsInView());
  EXPECT_LE(Distance(camera().transform().position().xy(), handle().targetPosition.xy()),
            handle().threshold);
}

// The fit takes the board the match announced; no registered controller is asked for it.
TEST_F(CameraFitTest, ARefitFollowsTheAnnouncedBoardWithNoControllerRegistered) {
  Settle();
  // Takes the controller out of its registration for the rest of the test, so the refit can
  // succeed only with the board handed over earlier.
  testing::UnregisteredController away(controller());
  camera().transform().SetPosition({60, 60, -20});
  handle().OnOrientationReset();
  Seconds(2);
  EXPECT_NEAR(camera().orthographicSize, kSceneFit, 1e-4f);
  EXPECT_TRUE(controller().field->checkIsInView());
  // This message would mean that the refit had looked for a board and found none.
  EXPECT_FALSE(log_.sink().Contains(engine::LogLevel::Debug, "Field is null"));
}

TEST_F(CameraFitTest, NoRefitBeforeTheMatchViewIsEntered) {
  Seconds(1);
  EXPECT_FALSE(handle().levelLoaded);
  // The orientation is already known while no level is loaded, so the fit waits for the match view
  // and not for the screen.
  EXPECT_EQ(OrientationGameCameraHandle::currentOrientation, ScreenOrientation::Portrait);
  EXPECT_EQ(camera().orthographicSize, 5);  // the camera's own size until a board is shown
}

class OrientationListenerTest : public testing::UiSceneTest {
 protected:
  OrientationListenerTest() {
    // Members are initialised before this body runs, so the subscription below is in place before
    // the listener exists and can't miss its first report.
    scene_.CreateObject("OrientationListener").AddComponent<OrientationListener>();
  }
  ~OrientationListenerTest() override {
    // The resolution is static and outlives the fixture, so the default is restored for whichever
    // test runs next.
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }
  // Must stay declared before the subscription that writes to it: members are destroyed in reverse
  // order, so the subscription ends while the vector still exists.
  std::vector<ScreenOrientation> reports;
  engine::ScopedSubscription listen{OrientationListener::OnOrientationChanged,
                                    [this](ScreenOrientation o) { reports.push_back(o); }};
};

TEST_F(OrientationListenerTest, ShapeChangesReportLandscapeFirstAndPortraitOneFrameLater) {
  using O = ScreenOrientation;
  struct Step {
    const char* name;
    int width;
    int height;
    bool enterGame;
    std::vector<O> reported;
  };
  // The steps build on each other, as one listener lives through all of them and compares with the
  // shape the previous step left. That is why repeating 1080 x 1920 reports nothing, while a
  // taller portrait screen reports both orientations again.
  const Step steps[] = {
      {"first frames in portrait", 1080, 1920, false, {O::LandscapeLeft, O::Portrait}},
      {"nothing changes", 1080, 1920, false, {}},
      {"a taller portrait screen", 1080, 2400, false, {O::LandscapeLeft, O::Portrait}},
      {"entering the match view", 1080, 2400, true, {O::Portrait}},
      {"turned to landscape", 2400, 1080, false, {O::LandscapeLeft}},
      {"back to portrait", 1080, 2400, false, {O::LandscapeLeft, O::Portrait}},
  };
  for (const Step& s : steps) {
    engine::Screen::SetResolution(s.width, s.height);
    // Cleared before the event is raised, so a report sent straight from the raise counts for this
    // step.
    reports.clear();
    if (s.enterGame)
      engine::EventTestHook::Raise(CandyBoard::OnEnterGame);
    // Portrait follows landscape by one frame, so a single frame would miss it; the spare ones
    // would reveal a surplus report.
    Frames(4);
    EXPECT_EQ(reports, s.reported) << s.name;
  }
}

class ViewAndLayoutTest : public testing::UiSceneTest {
 protected:
  ~ViewAndLayoutTest() override {
    engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
  }
};

TEST_F(ViewAndLayoutTest, AnyTransformCanBeTestedForTheCamerasView) {
  engine::GameObject& eye = scene_.CreateObject("Camera");
  eye.transform().localPosition = {0, 0, -10};
  engine::Camera& camera = eye.AddComponent<engine::Camera>();  // half-height 5
  engine::GameObject& target = scene_.CreateObject("Target");
  InCameraViewUpdater& view = scene_.CreateObject("View").AddComponent<InCameraViewUpdater>();
  view._transform = &target;
  view.mainCamera = &camera;
  struct Case {
    const char* name;
    Vec3 position;
    bool inView;
  };
  // The half-width is 5 x 9/16 = 2.8125, so x = 4 lies outside. The edge itself counts as outside:
  // y = 4.9 is in view, y = 5 is not. With the camera at z = -10, the target at z = -20 is centred
  // but behind it.
  const Case cases[] = {
      {"at the centre", {0, 0, 0}, true},
      {"near the top edge", {0, 4.9f, 0}, true},
      {"on the top edge", {0, 5, 0}, false},
      {"beside the view", {4, 0, 0}, false},  // half-width 5 x 9/16
      {"behind the camera", {0, 0, -20}, false},
  };
  for (const Case& c : cases) {
    target.transform().localPosition = c.position;
    EXPECT_EQ(view.checkIsInView(), c.inView) << c.name;
  }
  view._transform = nullptr;
  // Without a transform to test, the answer is out of view and not a crash.
  EXPECT_FALSE(view.checkIsInView());
}

TEST_F(ViewAndLayoutTest, TheActivatorShowsThePanelSetOfTheOrientation) {
  auto object = [this](const char* name) {
    return engine::ObjectRef<engine::GameObject>(scene_.CreateObject(name));
  };
  OrientationActivator& activator =
      scene_.CreateObject("Activator").AddComponent<OrientationActivator>();
  activator.vertical = {object("Vertical")};
  activator.horizontal = {object("Horizontal")};
  activator.horizontalHD = {object("HorizontalHD")};
  struct Case {
    const char* name;
    int width;
    ScreenOrientation orientation;
    const char* shown;
  };
  // The height is 1080 in each case, so the portrait case has a square screen and its panel set
  // must follow from the orientation in the event. The two landscape cases differ only in width,
  // which alone decides between Horizontal and HorizontalHD.
  const Case cases[] = {
      {"portrait", 1080, ScreenOrientation::Portrait, "Vertical"},
      {"landscape", 1280, ScreenOrientation::LandscapeLeft, "Horizontal"},
      {"landscape on a wide screen", 2400, ScreenOrientation::LandscapeLeft, "HorizontalHD"},
  };
  for (const Case& c : cases) {
    engine::Screen::SetResolution(c.width, 1080);
    engine::EventTestHook::Raise(OrientationListener::OnOrientationChanged, c.orientation);
    // All three sets are checked after each event, so a panel left on from the case before fails
    // as well as one that is not shown.
    for (const auto* set : {&activator.vertical, &activator.horizontal, &activator.horizontalHD}) {
      const engine::GameObject& panel = *set->front();
      EXPECT_EQ(panel.activeSelf(), panel.name() == c.shown) << c.name << ": " << panel.name();
    }
  }
  // The last case left HorizontalHD showing. A width of 1280 would now pick the horizontal set,
  // which is empty, and switching to it would leave the screen without panels.
  activator.horizontal.clear();  // a layout without objects keeps what is shown
  engine::Screen::SetResolution(1280, 1080);
  engine::EventTestHook::Raise(OrientationListener::OnOrientationChanged,
                               ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(activator.horizontalHD.front()->activeSelf());
}

}  // namespace
}  // namespace duomatch
