/*
 * Checks how a camera maps points between world, screen and viewport, which camera counts as the
 * main one, and two rules around it: the background alpha may be set from another thread, and the
 * screen refuses unusable sizes. The projection tests work out the edges of the view by hand from
 * the orthographic size and the screen's proportions, then require the conversions to undo and
 * agree with one another. Tests whose numbers depend on the screen set its size first through a
 * scoped object.
 */
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "support/scoped_ports.h"
#include "support/scoped_screen.h"

namespace duomatch::engine {
namespace {

constexpr float kTolerance = 1e-3f;

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

class CameraTest : public ::testing::Test {
 protected:
  Camera& MakeCamera(Vec3 position, std::string tag = Camera::kMainCameraTag) {
    GameObject& object = scene.CreateObject("Camera");
    // The tag is set before the camera component is added, so the camera already carries it when
    // it comes into being.
    object.tag = std::move(tag);
    object.transform().localPosition = position;
    return object.AddComponent<Camera>();
  }

  Scene scene;
};

struct ProjectionCase {
  int width;
  int height;
  // Half the height of the view in world units, not its full height.
  float size;
};

class CameraProjectionTest : public CameraTest,
                             public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraProjectionTest, CornersAndRoundTripsAgree) {
  const ProjectionCase c = GetParam();
  ScopedScreen screen(c.width, c.height);
  Camera& camera = MakeCamera({2, -3, -10});
  camera.orthographicSize = c.size;
  const float halfHeight = c.size;
  // The width follows from the screen's proportions: at 1080 x 1920 and size 5 it is 5 * 1080 /
  // 1920 = 2.8125 to each side. The third coordinate is the distance in front of the camera, which
  // stands at z = -10, so z = 0 gives 10 and z = 5 gives 15.
  const float halfWidth = c.size * static_cast<float>(c.width) / static_cast<float>(c.height);

  // The view's centre and corners, with y up from the bottom-left.
  ExpectNear(camera.WorldToScreenPoint({2, -3, 0}), {c.width / 2.0f, c.height / 2.0f, 10},
             "centre");
  ExpectNear(camera.WorldToScreenPoint({2 - halfWidth, -3 - halfHeight, 0}), {0, 0, 10},
             "bottom-left");
  ExpectNear(camera.WorldToViewportPoint({2 + halfWidth, -3 + halfHeight, 5}), {1, 1, 15},
             "top-right");

  // Not all of these lie in view: (10, 10, -2) is above the top edge in every listed case.
  // Conversions must work there too, without clamping.
  const Vec3 worldPoints[] = {
      {0, 0, 0}, {2, -3, 0}, {-4.5f, 7.25f, 1}, {10, 10, -2}, {1e-3f, -8, 0}};
  for (const Vec3& world : worldPoints) {
    const Vec3 screenPoint = camera.WorldToScreenPoint(world);
    const Vec3 viewport = camera.WorldToViewportPoint(world);
    ExpectNear(camera.ScreenToWorldPoint(screenPoint), world, "world-screen-world");
    ExpectNear(camera.ViewportToWorldPoint(viewport), world, "world-viewport-world");
    ExpectNear(camera.ScreenToViewportPoint(screenPoint), viewport, "screen-viewport");
    ExpectNear(camera.ViewportToScreenPoint(viewport), screenPoint, "viewport-screen");
  }
}

INSTANTIATE_TEST_SUITE_P(ScreensAndSizes, CameraProjectionTest,
                         ::testing::Values(ProjectionCase{1080, 1920, 5},
                                           ProjectionCase{1080, 1920, 9.03f},
                                           ProjectionCase{1920, 1080, 5},
                                           ProjectionCase{720, 1600, 9.03f}));

TEST_F(CameraTest, RotatedCameraTurnsTheViewAroundItsCentre) {
  // A square screen keeps the proportions out of the sum. A shift of 2.5 units moves the point by
  // a quarter of the view, from 0.5 to 0.25, as a view 10 units high requires.
  ScopedScreen screen(1000, 1000);
  Camera& camera = MakeCamera({0, 0, -10});
  camera.transform().localEulerAngles = {0, 0, 90};
  // Turned a quarter left, the world's +x axis points down the screen.
  ExpectNear(camera.WorldToViewportPoint({2.5f, 0, 0}), {0.5f, 0.25f, 10}, "rotated");
  ExpectNear(camera.ViewportToWorldPoint({0.5f, 0.25f, 10}), {2.5f, 0, 0}, "rotated back");
}

TEST_F(CameraTest, ZeroOrthographicSizeStillGivesFinitePoints) {
  Camera& camera = MakeCamera({0, 0, -10});
  // The projection divides by the size, so zero, a negative number and NaN are each tried. Only
  // finite results are required, not particular ones.
  for (float size : {0.0f, -3.0f, std::nanf("")}) {
    camera.orthographicSize = size;
    const Vec3 v = camera.WorldToViewportPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << size;
  }
}

// Follows one scene through its changes: a live tagged camera comes first, otherwise the first
// live one is taken, and without any the result is null.
TEST_F(CameraTest, MainPrefersTheTaggedLiveCameraAndFallsBackToTheFirst) {
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& untagged = MakeCamera({}, "Untagged");
  EXPECT_EQ(Camera::Main(), &untagged);
  Camera& tagged = MakeCamera({});
  Camera& laterTagged = MakeCamera({});
  EXPECT_EQ(Camera::Main(), &tagged);

  // Disabled or inactive cameras do not count; coming back keeps the creation order.
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &laterTagged);
  laterTagged.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), &untagged);
  // The later camera is brought back first. If the order of coming back counted, it would win; the
  // earlier one must be chosen instead.
  laterTagged.gameObject().SetActive(true);
  tagged.SetEnabled(true);
  EXPECT_EQ(Camera::Main(), &tagged);

  scene.Destroy(tagged.gameObject());
  // The destroyed camera is looked for only after a tick, which lets the removal take effect.
  scene.Tick(0.02);
  EXPECT_EQ(Camera::Main(), &laterTagged);
}

TEST_F(CameraTest, BackgroundAlphaFromAnotherThreadKeepsTheColour) {
  Camera& camera = MakeCamera({});
  camera.SetBackgroundColor({0.2f, 0.4f, 0.6f, 0});
  std::thread host([&camera] { camera.SetBackgroundAlpha(1); });
  // The main thread reads meanwhile, as the renderer does each frame.
  for (int i = 0; i < 1000; ++i) {
    const Color c = camera.backgroundColor();
    // Either value is right, depending on how far the other thread has got. The red part must
    // never change, because only alpha is being set.
    ASSERT_TRUE(c.a == 0 || c.a == 1);
    ASSERT_EQ(c.r, 0.2f);
  }
  // Waiting for the thread guarantees that its write is done and visible before the final check.
  host.join();
  EXPECT_EQ(camera.backgroundColor(), (Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST(ScreenTest, RefusesSizesThatCannotBeDividedBy) {
  // The capture has to be in place before the refused calls, or their warning would be missed.
  testing::ScopedLogCapture log;
  ScopedScreen screen(800, 600);
  EXPECT_FALSE(Screen::SetResolution(0, 600));
  EXPECT_FALSE(Screen::SetResolution(800, -1));
  // A refused size leaves the previous one standing, so code that divides by width or height never
  // meets a zero from here.
  EXPECT_EQ(Screen::size(), (Vec2{800, 600}));
  EXPECT_TRUE(log.sink().Contains(LogLevel::Warning, "Screen size refused"));
}

}  // namespace
}  // namespace duomatch::engine
