/*
 * Builds a fixed scene with a camera, a 9 by 9 board of sprites and a HUD on a canvas.
 * BuildSampleScene sizes the camera from the board's width, then calls BuildBoard and BuildHud.
 * The small helpers each create an object under a parent, attach its component and return a
 * reference, so the caller can go on to set colour, rotation or fill. Nothing is random: the
 * options choose only the language of the labels and how full the clock is.
 */
#include "render/sample_scene.h"

#include <array>
#include <string>

#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "i18n/devanagari_fixup.h"

namespace duomatch::render {

namespace {

constexpr int kSide = 9;
// Both the spacing and the size of a tile, so neighbouring tiles meet without a gap.
constexpr float kStep = 1.2f;
// Indexed by the result of ColourAt, so the order must match its 0 to 4.
constexpr std::array<const char*, 5> kPieces = {"piece_red", "piece_green", "piece_blue",
                                                "piece_yellow", "piece_placeholder"};

// The picture's name also becomes the object's name. Position and size are local, so a scaled
// parent shrinks the sprite too.
engine::SpriteRenderer& Sprite(engine::Scene& scene, engine::GameObject* parent,
                               const std::string& picture, engine::Vec2 at, engine::Vec2 size,
                               int order) {
  engine::GameObject& object = scene.CreateObject(picture, parent);
  object.transform().localPosition = at;
  auto& sprite = object.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = picture;
  sprite.size = size;
  sprite.sortingOrder = order;
  return sprite;
}

// The colour of square (col, row): no three in a row either way, a placeholder now and then.
int ColourAt(int col, int row) {
  // Column 2, row 1 gives 14 + 3 = 17, a placeholder. Since 17 is prime and larger than the
  // board's side, no row or column holds two.
  if ((col * 7 + row * 3) % 17 == 0)
    return 4;
  // Column 3, row 1 gives 3 + 2 + 0 = 5, so colour 1. A step right adds 1 and a step down adds 2
  // or 3, so modulo 4 two neighbours never get the same colour here.
  return (col + 2 * row + (row / 2)) % 4;
}

void BuildBoard(engine::Scene& scene) {
  engine::GameObject& board = scene.CreateObject("Board");
  board.transform().localPosition = {0, -1.2f, 0};
  // The centre of column 0: -1.2 * 8 / 2 = -4.8. Column 8 lands on 4.8, which centres the squares
  // on the board object.
  const float first = -kStep * (kSide - 1) / 2;
  for (int row = 0; row < kSide; ++row) {
    for (int col = 0; col < kSide; ++col) {
      // Row 0 is the top row, at y = 4.8, and y falls as the row grows.
      const engine::Vec2 at{first + col * kStep, -first - row * kStep};
      engine::GameObject& square = scene.CreateObject("Square", &board);
      square.transform().localPosition = at;
      auto& tile = square.AddComponent<engine::SpriteRenderer>();
      tile.sprite = (col + row) % 2 == 1 ? "Square_alt" : "Square";
      tile.size = {kStep, kStep};
      // Rows 3 to 5 of the two outer columns. Sorting orders stack the layers upwards: jelly 0,
      // piece 1, glow 2, border 3, teleport 4, shockwave 10.
      if ((col == 0 || col == kSide - 1) && row > 2 && row < 6)
        Sprite(scene, &square, "JellyBlock_1", {}, {kStep, kStep}, 0);
      // The outline on the board's edge sides, a vertical bar turned to each side.
      const auto edge = [&](engine::Vec2 offset, float angle) {
        // Half a step, 0.6, puts the bar's centre on the square's edge instead of in its middle.
        engine::SpriteRenderer& bar =
            Sprite(scene, &square, "Border", offset * (kStep / 2), {1, 1}, 3);
        bar.transform().localEulerAngles = {0, 0, angle};
      };
      // Separate tests rather than a chain, because a corner square needs two bars.
      if (col == 0)
        edge({-1, 0}, 0);
      if (col == kSide - 1)
        edge({1, 0}, 180);
      if (row == 0)
        edge({0, 1}, -90);
      if (row == kSide - 1)
        edge({0, -1}, 90);

      const int colour = ColourAt(col, row);
      engine::GameObject& piece = scene.CreateObject("Item", &square);
      // Scales the 2.4 picture to 2.4 * 0.42 = 1.008 units, which fits in the 1.2 square. The glow
      // hangs below the picture and shrinks with it.
      piece.transform().localScale = {0.42f, 0.42f, 1};
      engine::SpriteRenderer& picture =
          Sprite(scene, &piece, kPieces[static_cast<std::size_t>(colour)], {}, {2.4f, 2.4f}, 1);
      if (colour == 0)
        Sprite(scene, &picture.gameObject(), "piece_red_glow", {}, {2.4f, 2.4f}, 2);
    }
  }
  // Under column 4 of the last row. The square ends 0.6 below its centre and this picture's top is
  // at 0.92 - 0.25 = 0.67, so it sits just outside the board.
  Sprite(scene, &board, "teleport_entrance", {first + 4 * kStep, -first - 8 * kStep - 0.92f},
         {1.2f, 0.5f}, 4);
  Sprite(scene, &board, "effect_shockwave", {first + 6 * kStep, -first - 2 * kStep}, {2, 2}, 10);
}

engine::RectTransform& Rect(engine::Scene& scene, engine::GameObject& parent,
                            const std::string& name, engine::Vec2 anchor, engine::Vec2 position,
                            engine::Vec2 size) {
  engine::GameObject& object = scene.CreateObject(name, &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  // Both anchors share one point, so the rect keeps its given size instead of stretching with its
  // parent.
  rect.SetAnchorMin(anchor);
  rect.SetAnchorMax(anchor);
  rect.sizeDelta = size;
  rect.SetAnchoredPosition(position);
  return rect;
}

engine::Image& Picture(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& picture, engine::Vec2 position, engine::Vec2 size,
                       engine::Vec2 anchor = {0.5f, 0.5f}) {
  auto& image =
      Rect(scene, parent, name, anchor, position, size).gameObject().AddComponent<engine::Image>();
  image.sprite = picture;
  return image;
}

engine::TextLabel& Label(engine::Scene& scene, engine::GameObject& parent, const std::string& text,
                         engine::Vec2 position, engine::Vec2 size, float fontSize, bool hindi,
                         engine::TextAlignment alignment = engine::TextAlignment::Center) {
  engine::GameObject& object =
      Rect(scene, parent, "Label", {0.5f, 0.5f}, position, size).gameObject();
  auto& label = object.AddComponent<engine::TextLabel>();
  label.text = text;
  label.fontSize = fontSize;
  label.alignment = alignment;
  label.outlineWidth = 0.2f;
  // Pass true only when the text is in Devanagari: it switches the font and adds the fixup
  // component.
  if (hindi) {
    label.font = "Noto Sans Devanagari";
    object.AddComponent<DevanagariFixup>();
  }
  return label;
}

void BuildSeatPanel(engine::Scene& scene, engine::GameObject& hud, bool mine, bool hindi) {
  // The panels are 540 apart and 500 wide, which leaves a gap of 40 between them.
  const float x = mine ? -270 : 270;
  engine::GameObject& panel =
      Picture(scene, hud, mine ? "MyPlayer" : "Opponent", "panel", {x, -150}, {500, 240}, {0.5f, 1})
          .gameObject();
  Picture(scene, panel, "Picture", "profile_placeholder", {-160, 20}, {130, 130});
  // The opponent's name stays in Latin letters in both languages, so only the local seat's name
  // follows `hindi`.
  Label(scene, panel, mine ? (hindi ? "आप" : "You") : "Priya S...", {60, 60}, {260, 60}, 40,
        hindi && mine, engine::TextAlignment::Left);
  Label(scene, panel, mine ? "1240" : "980", {60, 0}, {260, 60}, 48, false,
        engine::TextAlignment::Left)
      .color = {1, 0.9f, 0.4f, 1};
  Label(scene, panel, hindi ? (mine ? "पहला मूवर" : "दूसरा मूवर") : (mine ? "1st Mover" : "2nd Mover"),
        {60, -55}, {260, 50}, 30, hindi, engine::TextAlignment::Left);
  const std::array<const char*, 3> marks =
      mine ? std::array<const char*, 3>{"skip_dot_red", "skip_dot_blue", "skip_dot_blue"}
           : std::array<const char*, 3>{"skip_dot_red", "skip_dot_red", "skip_skull_purple"};
  // Marks stand at x = -200, -160 and -120; at 34 wide they leave gaps of 6.
  for (int i = 0; i < 3; ++i)
    Picture(scene, panel, "Skip", marks[static_cast<std::size_t>(i)], {-200.0f + i * 40, -85},
            {34, 34});
}

void BuildHud(engine::Scene& scene, const SampleSceneOptions& options) {
  engine::GameObject& hud = scene.CreateObject("Canvas");
  hud.AddComponent<engine::RectTransform>();
  auto& canvas = hud.AddComponent<engine::Canvas>();
  canvas.UpdateLayout();
  const bool hindi = options.hindi;
  BuildSeatPanel(scene, hud, true, hindi);
  BuildSeatPanel(scene, hud, false, hindi);

  // Anchored to the top edge like the seat panels, so a negative y moves it down. The bottom panel
  // is anchored to the lower edge and uses a positive y.
  engine::GameObject& clock =
      Rect(scene, hud, "TurnTimer", {0.5f, 1}, {0, -330}, {520, 90}).gameObject();
  Picture(scene, clock, "Glow", "timer_glow", {0, -20}, {560, 110}).color = {0.5f, 0.8f, 1, 0.5f};
  engine::Image& bar = Picture(scene, clock, "Bar", "timer_bar_blue", {0, -25}, {460, 26});
  // A filled image is cut, not squeezed: a fill of 0.5 draws 230 of the bar's 460 units.
  bar.type = engine::ImageType::Filled;
  bar.fillMethod = engine::FillMethod::Horizontal;
  bar.SetFillAmount(options.clockFill);
  Label(scene, clock, hindi ? "बचा समय 10" : "Time Left 10", {0, 20}, {460, 56}, 36, hindi);

  engine::GameObject& bottom =
      Picture(scene, hud, "Bottom", "panel", {0, 130}, {1000, 200}, {0.5f, 0}).gameObject();
  Label(scene, bottom, hindi ? "शेष चालें: 28" : "Moves left: 28", {-250, 30}, {420, 70}, 44, hindi);
  engine::GameObject& prize =
      Picture(scene, bottom, "PrizePool", "panel_light", {260, 0}, {400, 160}).gameObject();
  Picture(scene, prize, "Coin", "coin", {-150, 30}, {60, 60});
  // Only a currency sign and digits, so the label is the same in both languages.
  Label(scene, prize, "₹ 180", {20, 30}, {260, 60}, 44, false).color = {0.15f, 0.15f, 0.3f, 1};
  Label(scene, prize, hindi ? "विजेता ₹ 150  उपविजेता ₹ 30" : "Winner ₹ 150  Runner-up ₹ 30",
        {0, -35}, {380, 50}, 24, hindi)
      .color = {0.15f, 0.15f, 0.3f, 1};
  auto& tint = Picture(scene, hud, "Tint", "", {0, 0}, {0, 0});
  tint.color = {0, 0, 0, 0};  // the board tint, clear on the local turn
}

}  // namespace

// Adds to the scene without clearing it, so a second call would leave two boards and two canvases.
void BuildSampleScene(engine::Scene& scene, const SampleSceneOptions& options) {
  engine::GameObject& eye = scene.CreateObject("Main Camera");
  eye.tag = engine::Camera::kMainCameraTag;
  eye.transform().localPosition = {0, 0, -20};
  auto& camera = eye.AddComponent<engine::Camera>();
  // The board's width fills the screen with a little margin.
  const float width = kSide * kStep + 0.6f;
  // The orthographic size is half the visible height, so the wanted width is divided by the aspect
  // and halved. The width is 9 * 1.2 + 0.6 = 11.4; at an aspect of 0.5 the view is 22.8 high and
  // the size 11.4. The board therefore keeps a margin of 0.3 on each side at any aspect.
  camera.orthographicSize = width / camera.aspect() / 2;
  camera.SetBackgroundColor({0.1f, 0.13f, 0.27f, 1});
  BuildBoard(scene);
  BuildHud(scene, options);
}

}  // namespace duomatch::render
