/*
 * Checks how UI rectangles, image fill amounts and button clicks behave inside a real scene. The
 * layout tests build small trees of rectangles under one canvas, change a pivot, an anchor, a
 * size, the screen or the camera, and compare local positions or world corners with figures worked
 * out by hand. After a change of screen or camera, an explicit UpdateLayout or a scene tick brings
 * the canvas up to date, so one of them has to run before the rectangles are read again. Corner
 * arrays run from bottom-left through top-left and top-right to bottom-right.
 */
#include "engine/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "support/scoped_screen.h"

namespace duomatch::engine {
namespace {

// Each axis may be off by up to 0.01, which absorbs float rounding in world coordinates. Values
// expected to come out exact are compared with EXPECT_EQ instead.
void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
}

struct FillCase {
  float given;
  float stored;
};

class FillAmountTest : public ::testing::TestWithParam<FillCase> {
 protected:
  Scene scene;
};

TEST_P(FillAmountTest, StaysWithinZeroToOne) {
  Image& image = scene.CreateObject("bar").AddComponent<Image>();
  image.SetFillAmount(GetParam().given);
  EXPECT_EQ(image.fillAmount(), GetParam().stored);
}

// An infinite amount clamps to 1 like any other large value. NaN needs a case of its own: ordering
// comparisons with it are false, so a clamp built from comparisons alone can let it through. The
// stored result has to be 0.
INSTANTIATE_TEST_SUITE_P(Amounts, FillAmountTest,
                         ::testing::Values(FillCase{0.3f, 0.3f}, FillCase{-0.5f, 0},
                                           FillCase{1.7f, 1},
                                           FillCase{std::numeric_limits<float>::infinity(), 1},
                                           FillCase{std::numeric_limits<float>::quiet_NaN(), 0}));

class UiLayoutTest : public ::testing::Test {
 protected:
  // The anchored position is set last, when the anchors and pivot it is measured by are already in
  // place. With equal anchors sizeDelta is the size itself; with anchors apart it is added to the
  // distance between them.
  RectTransform& Rect(GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                      Vec2 sizeDelta, Vec2 anchoredPosition) {
    GameObject& object = scene.CreateObject("rect", &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetPivot(pivot);
    rect.sizeDelta = sizeDelta;
    rect.SetAnchoredPosition(anchoredPosition);
    return rect;
  }
  // Anchors on the parent's opposite corners and a zero sizeDelta give a rectangle that coincides
  // with the parent's, so its world corners also show where the parent lies.
  RectTransform& Stretched(GameObject& parent) {
    return Rect(parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  }

  // Members are built in this order: the screen has its size before the canvas is created, and the
  // scene exists before the objects made in it.
  ScopedScreen screen{1080, 1920};
  Scene scene;
  GameObject& canvasObject = scene.CreateObject("Canvas");
  RectTransform& canvasRect = canvasObject.AddComponent<RectTransform>();
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
};

TEST_F(UiLayoutTest, AnchoredPositionIsMeasuredFromTheAnchors) {
  RectTransform& panel =
      Rect(canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0});
  // The panel's top-right corner is (100, 50) from its centre, so the offset of -10 puts the pivot
  // at (90, 40). The pivot is this rectangle's own top-right corner, and its size of 20 reaches
  // back to (70, 20).
  RectTransform& corner = Rect(panel.gameObject(), {1, 1}, {1, 1}, {1, 1}, {20, 20}, {-10, -10});
  EXPECT_EQ(corner.transform().localPosition.xy(), (Vec2{90, 40}));
  // The overlay canvas's units are pixels, centred on the screen.
  const auto corners = corner.GetWorldCorners();
  ExpectNear(corners[0].xy(), {540 + 70, 960 + 20}, "bottom-left");
  ExpectNear(corners[2].xy(), {540 + 90, 960 + 40}, "top-right");

  // Stretched over the 200 x 100 panel, a sizeDelta of -20 leaves 180 x 80.
  RectTransform& inset = Rect(panel.gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {});
  EXPECT_EQ(inset.rect().size(), (Vec2{180, 80}));
  // The number passed is the resulting width, not a difference from the panel's width.
  inset.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
  EXPECT_EQ(inset.rect().width, 150);

  // New anchors or a new pivot keep the anchored position; the rectangle moves instead.
  corner.SetAnchorMax({0.5f, 0.5f});  // with pivot (1, 1) the reference point is anchorMax
  // The new reference point is the panel's centre, local (0, 0), so just the offset remains.
  EXPECT_EQ(corner.transform().localPosition.xy(), (Vec2{-10, -10}));
  corner.SetPivot({0, 0});
  corner.SetAnchorMin({0, 0});  // with pivot (0, 0) it is anchorMin
  EXPECT_EQ(corner.anchoredPosition(), (Vec2{-10, -10}));
  // The reference point is now the panel's bottom-left corner, (-100, -50), and the unchanged
  // offset adds -10 on each axis.
  EXPECT_EQ(corner.transform().localPosition.xy(), (Vec2{-110, -60}));
  inset.SetPivot({0, 0});  // stretched: the pivot picks the reference point
  EXPECT_EQ(inset.transform().localPosition.xy(), (Vec2{-100, -50}));
}

TEST_F(UiLayoutTest, ChildrenKeepTheirAnchorsWhenTheParentIsReshaped) {
  RectTransform& box =
      Rect(canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}, {0, 0});
  RectTransform& bar = Rect(box.gameObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {300, 20}, {0, 5});
  RectTransform& fill = Stretched(box.gameObject());
  RectTransform& label = Rect(fill.gameObject(), {1, 1}, {1, 1}, {1, 1}, {50, 30}, {-4, -4});
  // The box's corners are read anew on each call, so the children are compared with its present
  // shape. The label sits two levels down and comes out right only if a change passes through the
  // fill as well.
  auto expectPinned = [&](const std::string& when) {
    const auto boxCorners = box.GetWorldCorners();
    EXPECT_EQ(bar.anchoredPosition(), (Vec2{0, 5})) << when;
    EXPECT_NEAR(bar.GetWorldCorners()[0].y, boxCorners[0].y + 5, 1e-3f) << when << " bar";
    ExpectNear(fill.GetWorldCorners()[2].xy(), boxCorners[2].xy(), when + " fill");
    ExpectNear(label.GetWorldCorners()[2].xy(), boxCorners[2].xy() - Vec2{4, 4}, when + " label");
  };
  expectPinned("built");
  // The box keeps its anchored position, so its bottom edge moves from 910 to 960 and the children
  // have to rise by 50 with it.
  box.SetPivot({0.5f, 0});
  expectPinned("new pivot");
  box.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 600);
  expectPinned("wider");
  box.SetSizeDelta({500, 160});
  box.SetAnchorMin({0, 0});
  box.SetAnchorMax({0, 0});
  expectPinned("new size and anchors");
}

TEST_F(UiLayoutTest, PanelsStayAnchoredWhenTheScreenChanges) {
  RectTransform& topPanel = Rect(canvasObject, {0, 1}, {1, 1}, {0.5f, 1}, {0, 200}, {0, 0});
  ExpectNear(topPanel.GetWorldCorners()[1].xy(), {0, 1920}, "top-left before");

  Screen::SetResolution(1080, 2400);
  canvas.UpdateLayout();
  EXPECT_EQ(topPanel.anchoredPosition(), (Vec2{0, 0}));
  ExpectNear(topPanel.GetWorldCorners()[1].xy(), {0, 2400}, "top-left after");
  // The panel hangs 200 units down from the new top edge: 2400 - 200 = 2200.
  ExpectNear(topPanel.GetWorldCorners()[3].xy(), {1080, 2200}, "bottom-right after");
}

TEST_F(UiLayoutTest, ReferenceResolutionScalesTheCanvasToTheScreen) {
  canvas.referenceResolution = {720, 1280};
  canvas.UpdateLayout();
  // Both ratios agree: 1080 / 720 = 1920 / 1280 = 1.5. The canvas's own rectangle is in reference
  // units, while world corners are in pixels.
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.5f);
  EXPECT_EQ(canvasRect.rect().size(), (Vec2{720, 1280}));
  const auto corners = Stretched(canvasObject).GetWorldCorners();
  ExpectNear(corners[0].xy(), {0, 0}, "bottom-left");
  ExpectNear(corners[2].xy(), {1080, 1920}, "top-right");
}

// Expand takes the smaller of the two ratios, so the whole reference area stays on screen
// whatever the screen's shape; matching the width alone lets a wide screen cut it off.
TEST_F(UiLayoutTest, ExpandKeepsTheWholeReferenceAreaOnEveryScreen) {
  struct Case {
    int width;
    int height;
    float widthScale;
    float expandScale;
  };
  // The scales rest on a reference of 1080 x 1920. At 1200 x 1600 the ratios are about 1.11 and
  // 0.83; Expand takes 0.83, which makes the canvas 1440 x 1920 units.
  const Case cases[] = {{1080, 1920, 1, 1},
                        {720, 1280, 2.0f / 3, 2.0f / 3},
                        {1080, 2400, 1, 1},
                        {1200, 1600, 1200.0f / 1080, 1600.0f / 1920},
                        {1920, 1080, 1920.0f / 1080, 1080.0f / 1920}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    Screen::SetResolution(c.width, c.height);
    canvas.screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // The scale is read before any layout update, so it has to follow the new mode and screen at
    // once.
    EXPECT_NEAR(canvas.scaleFactor(), c.widthScale, 1e-5f) << name;
    canvas.screenMatchMode = ScreenMatchMode::Expand;
    EXPECT_NEAR(canvas.scaleFactor(), c.expandScale, 1e-5f) << name;
    canvas.UpdateLayout();
    EXPECT_GE(canvasRect.rect().width, 1080 - 0.01f) << name;
    EXPECT_GE(canvasRect.rect().height, 1920 - 0.01f) << name;
  }
}

TEST_F(UiLayoutTest, CameraCanvasFillsTheViewAndFollowsTheCamera) {
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.transform().localPosition = {3, 4, -10};
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.orthographicSize = 9.03f;
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = &camera;
  canvas.UpdateLayout();
  RectTransform& full = Stretched(canvasObject);
  RectTransform& button =
      Rect(canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {200, 0});

  // These corners are in world units, so the camera projects them back to pixels before they are
  // compared.
  auto expectFillsScreen = [&](const std::string& when) {
    const auto corners = full.GetWorldCorners();
    ExpectNear(camera.WorldToScreenPoint(corners[0]).xy(), {0, 0}, when + " bottom-left");
    ExpectNear(camera.WorldToScreenPoint(corners[1]).xy(), {0, 1920}, when + " top-left");
    ExpectNear(camera.WorldToScreenPoint(corners[2]).xy(), {1080, 1920}, when + " top-right");
  };
  expectFillsScreen("placed");
  // The point lies 100 pixels right of the screen's centre at 540, and one canvas unit is one
  // pixel here.
  ExpectNear(RectTransformUtility::ScreenPointToLocalPointInRectangle(full, {640, 960}, &camera),
             {100, 0}, "screen to local");
  // The button covers 690 to 790 across and 910 to 1010 up, so the first point is inside and the
  // screen's centre is not.
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(button, {740, 1000}, &camera));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(button, {540, 960}, &camera));

  // The camera glides and zooms; the canvas follows in the next LateUpdate.
  cameraObject.transform().localPosition = {-1, 0, -10};
  camera.orthographicSize = 6;
  scene.Tick(0.02);
  expectFillsScreen("after the camera moved");
}

class ButtonTest : public ::testing::Test {
 protected:
  Scene scene;
  Button& button = scene.CreateObject("exit").AddComponent<Button>();
  int clicks = 0;
  void SetUp() override {
    button.onClick.Subscribe([this] { ++clicks; });
  }
};

TEST_F(ButtonTest, ClickReachesListenersOnlyWhenTheButtonCanBeClicked) {
  EXPECT_TRUE(button.Click());
  EXPECT_EQ(clicks, 1);

  // Each switch is turned off with the earlier ones restored, so a refusal can be put down to that
  // switch alone.
  button.interactable = false;
  EXPECT_FALSE(button.Click());
  button.interactable = true;
  button.gameObject().SetActive(false);
  EXPECT_FALSE(button.Click());
  button.gameObject().SetActive(true);
  button.SetEnabled(false);
  EXPECT_FALSE(button.Click());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace duomatch::engine
