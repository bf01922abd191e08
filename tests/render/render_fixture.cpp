/*
 * Builds the small scene that the render tests draw and read back. The constructor sets up the
 * camera, the Add helpers put objects into the scene, and Draw renders it into the one target that
 * pixel reads use. Changes to the scene therefore show up in those reads after the next Draw.
 * Sprites are placed in world units, UI graphics in screen pixels.
 */
#include "render/render_fixture.h"

#include <cmath>

namespace duomatch::render::testing {

::testing::AssertionResult ColorNear(engine::Color a, engine::Color e, float tolerance) {
  // Alpha is not compared, so a match says nothing about opacity.
  const bool near = std::fabs(a.r - e.r) <= tolerance && std::fabs(a.g - e.g) <= tolerance &&
                    std::fabs(a.b - e.b) <= tolerance;
  if (near)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour (" << a.r << ", " << a.g << ", " << a.b << ") is not near (" << e.r << ", "
         << e.g << ", " << e.b << ")";
}

bool IsReddish(engine::Color c) {
  return c.r > 0.5f && c.g < 0.35f && c.b < 0.35f;
}

bool IsGreenish(engine::Color c) {
  return c.g > 0.45f && c.r < 0.35f && c.b < 0.35f;
}

RenderTest::RenderTest() {
  // Warnings given once are remembered outside the fixture; without the reset, an earlier test
  // could use up the one this test counts.
  ResetWarnings();
  engine::GameObject& eye = scene_.CreateObject("Main Camera");
  eye.tag = engine::Camera::kMainCameraTag;
  eye.transform().localPosition = {0, 0, -10};
  camera_ = &eye.AddComponent<engine::Camera>();
  // The size is half the visible height: 5 gives 10 units over 200 pixels.
  camera_->orthographicSize = 5;
  camera_->SetBackgroundColor({0, 0, 0, 1});
}

engine::SpriteRenderer& RenderTest::AddSprite(const std::string& picture, engine::Vec2 position,
                                              engine::Vec2 size, int order) {
  engine::GameObject& object = scene_.CreateObject(picture);
  object.transform().localPosition = position;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = picture;
  sprite.size = size;
  sprite.sortingOrder = order;
  return sprite;
}

engine::GameObject& RenderTest::Canvas() {
  // Created on first use and then shared, so all images and labels of a test are siblings under
  // one canvas and their order of creation matters.
  if (canvas_ == nullptr) {
    canvas_ = &scene_.CreateObject("Canvas");
    canvas_->AddComponent<engine::RectTransform>();
    auto& canvas = canvas_->AddComponent<engine::Canvas>();
    canvas.referenceResolution = {kScreen, kScreen};
    canvas.UpdateLayout();
  }
  return *canvas_;
}

namespace {
// Converts a screen position into an offset from the canvas centre: (20, 20) becomes (-80, -80).
engine::RectTransform& Place(engine::Scene& scene, engine::GameObject& parent,
                             const std::string& name, engine::Vec2 centre, engine::Vec2 size) {
  engine::GameObject& object = scene.CreateObject(name, &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.sizeDelta = size;
  // The canvas's centre sits at the screen's centre.
  rect.SetAnchoredPosition(centre - engine::Vec2{kScreen / 2.0f, kScreen / 2.0f});
  return rect;
}
}  // namespace

engine::Image& RenderTest::AddImage(const std::string& picture, engine::Vec2 centre,
                                    engine::Vec2 size) {
  engine::RectTransform& rect = Place(scene_, Canvas(), "image " + picture, centre, size);
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.sprite = picture;
  return image;
}

engine::TextLabel& RenderTest::AddLabel(const std::string& text, engine::Vec2 centre,
                                        engine::Vec2 size) {
  engine::RectTransform& rect = Place(scene_, Canvas(), "label", centre, size);
  auto& label = rect.gameObject().AddComponent<engine::TextLabel>();
  label.text = text;
  return label;
}

OffscreenRenderer& RenderTest::Draw() {
  target_.Render(scene_);
  return target_;
}

engine::Color RenderTest::Background() const {
  return camera_->backgroundColor();
}

// Needs a Draw first. Samples pixel centres and leaves out the upper bounds, so x from 10 to 12
// reads 10.5 and 11.5. A pixel counts when its channel differences add up to more than 0.1.
int RenderTest::InkCount(float x0, float y0, float x1, float y1) {
  int count = 0;
  const engine::Color bg = Background();
  for (float y = y0; y < y1; y += 1) {
    for (float x = x0; x < x1; x += 1) {
      const engine::Color c = At(x + 0.5f, y + 0.5f);
      if (std::fabs(c.r - bg.r) + std::fabs(c.g - bg.g) + std::fabs(c.b - bg.b) > 0.1f)
        ++count;
    }
  }
  return count;
}

}  // namespace duomatch::render::testing
