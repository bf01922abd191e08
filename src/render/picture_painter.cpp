/*
 * Turns a picture name into pixels by running a painter function that lays shapes on a
 * PaintCanvas. Two tables link names to painters: one holds complete names, the other holds type
 * names that are followed by an underscore and a variant number. PaintPicture looks the name up,
 * makes a canvas of the asked size, runs the painter and converts the result to a Pixmap. The
 * painters keep no state between calls. Within a painter later fills lie over earlier ones, so
 * their order is part of the look.
 */
#include "render/picture_painter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include "render/paint_canvas.h"

namespace duomatch::render {

namespace {

using Painter = void (*)(PaintCanvas&, int variant);
using Sdf = std::function<float(Pt)>;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr FColor kWhite{1, 1, 1, 1};

// ---- Shared looks ----

// A glossy candy: darker towards the bottom and the rim, with a soft highlight up left.
void Candy(PaintCanvas& c, const Sdf& shape, FColor base) {
  c.Fill(shape, [base](Pt p, float d) {
    // t is 0 at y = -1 and 1 at y = 1, so the base colour is scaled by 0.72 at the bottom and 1.15
    // at the top. Shade clamps the channels: a red of 0.9 stops at 1 there instead of reaching
    // 1.035.
    const float t = Clamp01f((p.y + 1) / 2);
    FColor col = Mix(Shade(base, 0.72f), Shade(base, 1.15f), t);
    // d is negative inside, so the dark rim starts 0.14 units in from the edge. Halfway, at d =
    // -0.07, Smoothstep gives 0.5 and the dark tone gets a weight of 0.4; at the edge it gets 0.8.
    return Mix(col, Shade(base, 0.5f), Smoothstep(-0.14f, 0.0f, d) * 0.8f);
  });
  c.FillColor(
      [&shape](Pt p) {
        // The larger of two distances is the overlap of the shapes, which cuts the highlight off
        // at the candy's edge.
        return std::max(SdEllipse(Offset(p, -0.28f, 0.42f), 0.34f, 0.17f), shape(p));
      },
      WithAlpha(kWhite, 0.55f));
  // This spot is not cut to the shape, so a candy shape has to cover the 0.07 units around (-0.52,
  // 0.16), or the spot would float beside it.
  c.FillColor([](Pt p) { return SdCircle(Offset(p, -0.52f, 0.16f), 0.07f); },
              WithAlpha(kWhite, 0.75f));
}

// A flat disc with a small gloss: the HUD's dots.
void Dot(PaintCanvas& c, FColor base) {
  c.Fill([](Pt p) { return SdCircle(p, 0.8f); },
         [base](Pt p, float d) {
           // The tone is measured over -1..1 while the disc reaches only 0.8, so the scale runs
           // from 0.83 at the bottom to 1.07 at the top, before the rim is darkened.
           const FColor col = Mix(Shade(base, 0.8f), Shade(base, 1.1f), Clamp01f((p.y + 1) / 2));
           return Mix(col, Shade(base, 0.55f), Smoothstep(-0.12f, 0.0f, d));
         });
  c.FillColor([](Pt p) { return SdEllipse(Offset(p, -0.2f, 0.38f), 0.3f, 0.14f); },
              WithAlpha(kWhite, 0.45f));
}

// A rounded tile that fills the picture, with a one-step bevel.
void Tile(PaintCanvas& c, FColor base, float inset, float radius) {
  // The half sizes come from the canvas, so the tile follows pictures that are not square. The
  // inset is in units: 0.03 on a picture whose shorter side is 100 pixels leaves 1.5 pixels free
  // at each border.
  const float hx = c.halfWidth() - inset;
  const float hy = c.halfHeight() - inset;
  c.Fill([=](Pt p) { return SdRoundBox(p, hx, hy, radius); },
         [base](Pt p, float d) {
           // In a tall picture y goes past -1 and 1; the clamp then holds the tone at its end
           // values.
           const FColor col = Mix(Shade(base, 0.85f), Shade(base, 1.1f), Clamp01f((p.y + 1) / 2));
           return Mix(col, Shade(base, 1.35f), Smoothstep(-0.08f, 0.0f, d) * 0.6f);
         });
}

// Cheap repeatable speckle in 0..1 from a unit point.
float Hash(Pt p) {
  // The floor puts the points of a cell 1/9 unit wide on one value, so the speckle shows as small
  // squares. Subtracting the floor of v keeps the result in range for negative values too: -2.3
  // becomes 0.7.
  const float v =
      std::sin(std::floor(p.x * 9) * 12.9898f + std::floor(p.y * 9) * 78.233f) * 43758.5453f;
  return v - std::floor(v);
}

// ---- Pieces ----

void PieceRed(PaintCanvas& c, int) {
  Candy(c, [](Pt p) { return SdCircle(p, 0.86f); }, {0.9f, 0.14f, 0.2f, 1});
}
void PieceGreen(PaintCanvas& c, int) {
  Candy(c, [](Pt p) { return SdRoundBox(p, 0.76f, 0.76f, 0.28f); }, {0.2f, 0.78f, 0.3f, 1});
}
void PieceBlue(PaintCanvas& c, int) {
  // Rotate turns the sampled point, which makes the box stand on a corner. The rounding shortens
  // its tips to 0.4 * 1.414 + 0.2, about 0.77 units from the centre.
  Candy(c, [](Pt p) { return SdRoundBox(Rotate(p, 45), 0.6f, 0.6f, 0.2f); },
        {0.18f, 0.42f, 0.95f, 1});
}
void PieceYellow(PaintCanvas& c, int) {
  // The first vertex at 90 degrees puts a tip straight up. Taking 0.06 off the distance grows the
  // hexagon and rounds its corners, so the tips reach 0.86, the radius of the red disc. The
  // vertices are built once here rather than for each pixel.
  const std::vector<Pt> hexagon = RegularPolygon(6, 0.8f, 90);
  Candy(c, [hexagon](Pt p) { return SdPolygon(p, hexagon) - 0.06f; }, {1.0f, 0.8f, 0.12f, 1});
}

// The placeholder: it cannot match yet, so it shows no colour, only a dashed outline.
void PiecePlaceholder(PaintCanvas& c, int) {
  c.FillColor([](Pt p) { return SdCircle(p, 0.82f); }, {0.55f, 0.56f, 0.6f, 0.55f});
  constexpr int kDashes = 14;
  constexpr float kRadius = 0.82f;
  c.FillColor(
      [](Pt p) {
        // The absolute value turns the circle's distance into a band, here 0.05 units to either
        // side of kRadius.
        const float ring = std::fabs(std::hypot(p.x, p.y) - kRadius) - 0.05f;
        // Runs from 0 to 14 once around the circle, so its fraction f is the place within one dash
        // and the gap after it.
        const float turn = (std::atan2(p.y, p.x) / (2 * kPi) + 0.5f) * kDashes;
        const float f = turn - std::floor(turn);
        // Negative for f between 0 and 0.55, so a dash fills 55 % of its period. The last factor
        // is the arc length of a period, about 0.37 units; it turns the fraction into units, which
        // Fill needs to antialias the dash ends. A dash is thus about 0.2 units long.
        const float dash = (std::fabs(f - 0.275f) - 0.275f) * (2 * kPi * kRadius / kDashes);
        return std::max(ring, dash);
      },
      {0.88f, 0.89f, 0.93f, 0.95f});
}

// Lies over a colour-0 piece: a bright ring and a sparkle, the centre left clear.
void PieceRedGlow(PaintCanvas& c, int) {
  // A wide faint band from 0.67 to 0.93 goes down first, then the narrow bright one from 0.765 to
  // 0.835 in its middle.
  c.FillColor([](Pt p) { return std::fabs(std::hypot(p.x, p.y) - 0.8f) - 0.13f; },
              {1, 0.8f, 0.85f, 0.22f});
  c.FillColor([](Pt p) { return std::fabs(std::hypot(p.x, p.y) - 0.8f) - 0.035f; },
              {1, 0.9f, 0.93f, 0.8f});
  const std::vector<Pt> star = StarVertices(4, 0.24f, 0.06f);
  c.FillColor([star](Pt p) { return SdPolygon(Offset(p, 0.46f, 0.46f), star); }, kWhite);
}

void PieceRandom(PaintCanvas& c, int) {
  static constexpr std::array<FColor, 4> kColors = {
      FColor{0.9f, 0.14f, 0.2f, 1}, FColor{0.2f, 0.78f, 0.3f, 1}, FColor{0.18f, 0.42f, 0.95f, 1},
      FColor{1.0f, 0.8f, 0.12f, 1}};
  c.Fill([](Pt p) { return SdCircle(p, 0.84f); },
         [](Pt p, float) {
           // Maps the angle to 0..1, starting at the left and going through the bottom. A point up
           // right at 45 degrees gives 0.625, and 0.625 * 4 = 2.5 picks colour 2. Straight left
           // can give exactly 1, and the cap at 3.999 keeps that from indexing past the last
           // colour.
           const float turn = std::atan2(p.y, p.x) / (2 * kPi) + 0.5f;
           return kColors[static_cast<std::size_t>(std::min(turn * 4, 3.999f))];
         });
}

void PlusFive(PaintCanvas& c, int) {
  Dot(c, {0.2f, 0.72f, 0.35f, 1});
  c.FillColor(
      [](Pt p) {
        // The smaller of two distances is the union of the shapes, so the two bars make one plus
        // sign.
        return std::min(SdRoundBox(p, 0.45f, 0.11f, 0.05f), SdRoundBox(p, 0.11f, 0.45f, 0.05f));
      },
      kWhite);
}

// ---- Board ----

void SquarePlain(PaintCanvas& c, int) {
  Tile(c, {0.17f, 0.21f, 0.38f, 0.9f}, 0.03f, 0.12f);
}
// Shares SquarePlain's inset and radius, so the two tiles differ only in colour.
void SquareChess(PaintCanvas& c, int) {
  Tile(c, {0.26f, 0.31f, 0.52f, 0.9f}, 0.03f, 0.12f);
}

void BorderBar(PaintCanvas& c, int) {
  const float hy = c.halfHeight();
  // The radius equals the half width of the bar, which makes its ends half circles. The ends touch
  // the top and bottom of the picture.
  c.FillColor([hy](Pt p) { return SdRoundBox(p, 0.09f, hy, 0.09f); }, {0.84f, 0.88f, 1, 0.95f});
}

void Jelly(PaintCanvas& c, int variant) {
  // Variants 1, 2 and 3 give an alpha of 0.6, 0.75 and 0.9; the cap makes 4 and 5 look like 3.
  const float alpha = std::min(0.45f + 0.15f * static_cast<float>(variant), 0.9f);
  Tile(c, {0.96f, 0.45f, 0.72f, alpha}, 0.05f, 0.22f);
  c.FillColor([](Pt p) { return SdEllipse(Offset(p, -0.3f, 0.5f), 0.35f, 0.12f); },
              WithAlpha(kWhite, 0.35f));
}

void Solid(PaintCanvas& c, int variant) {
  // Variant 1 keeps the base colour and each further one is 12 % of it darker, down to 0.52 for
  // variant 5. The range 1..5 is ensured by Find.
  const FColor stone =
      Shade({0.6f, 0.46f, 0.32f, 1}, 1.0f - 0.12f * static_cast<float>(variant - 1));
  const float hx = c.halfWidth() - 0.06f;
  const float hy = c.halfHeight() - 0.06f;
  c.Fill([=](Pt p) { return SdRoundBox(p, hx, hy, 0.16f); },
         [stone](Pt p, float d) {
           // Hash spreads the brightness between 0.85 and 1.15, the same in each painting because
           // it depends on the position alone.
           const FColor col = Shade(stone, 0.85f + 0.3f * Hash(p));
           return Mix(col, Shade(stone, 0.55f), Smoothstep(-0.1f, 0.0f, d));
         });
}

void Undestroyable(PaintCanvas& c, int) {
  Tile(c, {0.45f, 0.48f, 0.56f, 1}, 0.04f, 0.1f);
  // One stud in each quadrant. The positions are fixed in units, so in a picture that is not
  // square the studs stay around the central square instead of moving out to the corners.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      c.FillColor([=](Pt p) { return SdCircle(Offset(p, sx * 0.62f, sy * 0.62f), 0.1f); },
                  {0.8f, 0.82f, 0.88f, 1});
}

void Thriving(PaintCanvas& c, int variant) {
  // The body darkens by a tenth per variant, from 1.0 to 0.6; the leaves keep their colour.
  Tile(c, Shade({0.3f, 0.62f, 0.25f, 1}, 1.0f - 0.1f * static_cast<float>(variant - 1)), 0.05f,
       0.2f);
  const std::array<Pt, 3> leaves = {Pt{-0.35f, 0.2f}, Pt{0.3f, 0.35f}, Pt{0.0f, -0.35f}};
  for (Pt leaf : leaves)
    c.FillColor([leaf](Pt p) { return SdEllipse(Offset(p, leaf.x, leaf.y), 0.28f, 0.16f); },
                {0.16f, 0.42f, 0.14f, 0.9f});
}

// Drawn over the piece: only the wires and the frame are opaque.
void Wire(PaintCanvas& c, int) {
  const float hx = c.halfWidth() - 0.04f;
  const float hy = c.halfHeight() - 0.04f;
  const auto inside = [=](Pt p) { return SdRoundBox(p, hx, hy, 0.1f); };
  c.FillColor(
      [inside](Pt p) {
        // The wires lie where x + y or x - y is a multiple of 0.5. The gap to the nearest whole
        // number is scaled back to units and divided by the square root of 2, because x + y grows
        // by that much per unit travelled across a wire. At (0.3, 0.1) a is 0.8 and da about 0.07,
        // more than the half thickness of 0.035, so that point stays clear unless the other set of
        // wires covers it.
        const float a = (p.x + p.y) / 0.5f;
        const float b = (p.x - p.y) / 0.5f;
        const float da = std::fabs(a - std::round(a)) * 0.5f / std::numbers::sqrt2_v<float>;
        const float db = std::fabs(b - std::round(b)) * 0.5f / std::numbers::sqrt2_v<float>;
        // The maximum cuts the wires off at the frame's rounded box.
        return std::max(std::min(da, db) - 0.035f, inside(p));
      },
      {0.75f, 0.76f, 0.8f, 1});
  // The frame reaches 0.04 units to either side of the box edge, and the box is inset by 0.04, so
  // the frame just meets the picture's border.
  c.FillColor([inside](Pt p) { return std::fabs(inside(p)) - 0.04f; }, {0.6f, 0.6f, 0.66f, 1});
}

void Sugar(PaintCanvas& c, int) {
  Tile(c, {0.97f, 0.95f, 0.9f, 0.9f}, 0.05f, 0.2f);
  const std::array<Pt, 4> grains = {Pt{-0.4f, 0.3f}, Pt{0.35f, 0.45f}, Pt{0.2f, -0.3f},
                                    Pt{-0.3f, -0.45f}};
  for (Pt g : grains)
    c.FillColor([g](Pt p) { return SdCircle(Offset(p, g.x, g.y), 0.07f); }, {0.85f, 0.8f, 0.7f, 1});
}

void Spiral(PaintCanvas& c, int) {
  c.Fill([](Pt p) { return SdCircle(p, 0.86f); },
         [](Pt p, float) {
           const float r = std::hypot(p.x, p.y);
           // Twice the angle gives two arms of each colour, and r * 12 bends them into a spiral.
           // The angle's factor must be a whole number: atan2 jumps by a full turn on the left
           // side, and only then does the sine carry on there without a seam.
           const float stripe = std::sin(std::atan2(p.y, p.x) * 2 + r * 12);
           return stripe > 0 ? FColor{0.95f, 0.95f, 1, 1} : FColor{0.55f, 0.25f, 0.7f, 1};
         });
}

void Big(PaintCanvas& c, int variant) {
  Tile(c, Shade({0.52f, 0.52f, 0.58f, 1}, 1.0f - 0.1f * static_cast<float>(variant - 1)), 0.05f,
       0.25f);
  // The inner outline is taken from the canvas size as well, so it keeps 0.3 units from the border
  // in wide and tall pictures alike.
  const float hx = c.halfWidth() - 0.3f;
  const float hy = c.halfHeight() - 0.3f;
  c.FillColor([=](Pt p) { return std::fabs(SdRoundBox(p, hx, hy, 0.15f)) - 0.03f; },
              {0.35f, 0.35f, 0.4f, 1});
}

void PortalLook(PaintCanvas& c, FColor color) {
  // The faint wide band goes under the solid one as a halo. SdEllipse scales by the shorter half
  // axis, so a band is thicker at the left and right ends: the solid one reaches 0.04 units each
  // way at the top but about 0.11 at the ends.
  c.FillColor([](Pt p) { return std::fabs(SdEllipse(p, 0.9f, 0.32f)) - 0.12f; },
              WithAlpha(color, 0.3f));
  c.FillColor([](Pt p) { return std::fabs(SdEllipse(p, 0.9f, 0.32f)) - 0.04f; }, color);
}
void Teleport(PaintCanvas& c, int) {
  PortalLook(c, {0.3f, 0.9f, 1, 1});
}
void TeleportEntrance(PaintCanvas& c, int) {
  PortalLook(c, {1, 0.6f, 0.2f, 1});
}
void TeleportExit(PaintCanvas& c, int) {
  PortalLook(c, {0.3f, 0.55f, 1, 1});
}

// ---- Effects ----

void ZipLine(PaintCanvas& c, int) {
  const float hx = c.halfWidth();
  c.Fill([hx](Pt p) { return SdRoundBox(p, hx, 0.34f, 0.34f); },
         [](Pt p, float) {
           // The core is opaque white up to 0.05 units from the centre line and fades to
           // half-transparent yellow at 0.34, the bar's edge.
           return Mix(FColor{1, 1, 1, 1}, FColor{1, 0.85f, 0.3f, 0.5f},
                      Smoothstep(0.05f, 0.34f, std::fabs(p.y)));
         });
}

void LiquidSplash(PaintCanvas& c, int) {
  static constexpr std::array<std::array<float, 3>, 6> kBlobs = {{{0, 0, 0.42f},
                                                                  {0.55f, 0.3f, 0.2f},
                                                                  {-0.5f, 0.4f, 0.16f},
                                                                  {0.45f, -0.5f, 0.18f},
                                                                  {-0.55f, -0.35f, 0.22f},
                                                                  {0.05f, 0.72f, 0.12f}}};
  c.FillColor(
      [](Pt p) {
        // Each blob is x, y and radius. Joining them with min and filling once keeps the alpha at
        // 0.8 even if blobs are moved so that they overlap.
        float d = 1e9f;
        for (const auto& b : kBlobs)
          d = std::min(d, SdCircle(Offset(p, b[0], b[1]), b[2]));
        return d;
      },
      {0.55f, 0.82f, 1, 0.8f});
}

void Shockwave(PaintCanvas& c, int) {
  c.Fill([](Pt p) { return std::fabs(std::hypot(p.x, p.y) - 0.72f) - 0.14f; },
         [](Pt p, float) {
           // The alpha falls from 0.85 at the ring's inner edge, 0.58, to 0 at its outer edge,
           // 0.86. The inner edge is therefore crisp and the outer one soft.
           return FColor{1, 1, 1, 0.85f * (1 - Smoothstep(0.58f, 0.86f, std::hypot(p.x, p.y)))};
         });
}

void Firework(PaintCanvas& c, int) {
  constexpr int kRays = 12;
  for (int i = 0; i < kRays; ++i) {
    // The rays stand 30 degrees apart, the first pointing right; ray 3 points straight up. The
    // three colours take turns, four rays each.
    const float angle = 2 * kPi * static_cast<float>(i) / kRays;
    const Pt tip{0.85f * std::cos(angle), 0.85f * std::sin(angle)};
    const Pt base{0.25f * std::cos(angle), 0.25f * std::sin(angle)};
    const FColor col = i % 3 == 0   ? FColor{1, 0.4f, 0.5f, 1}
                       : i % 3 == 1 ? FColor{1, 0.9f, 0.3f, 1}
                                    : FColor{0.4f, 0.85f, 1, 1};
    c.FillColor([=](Pt p) { return SdSegment(p, base, tip, 0.045f); }, col);
  }
  c.FillColor([](Pt p) { return SdCircle(p, 0.16f); }, kWhite);
}

void SpecialBurst(PaintCanvas& c, int) {
  const std::vector<Pt> star = StarVertices(10, 0.92f, 0.45f);
  c.Fill([star](Pt p) { return SdPolygon(p, star); },
         [](Pt p, float) {
           // Mix blends the alpha too, so the burst goes from opaque near the centre towards 0.8
           // at the tips.
           return Mix(FColor{1, 1, 0.85f, 1}, FColor{1, 0.7f, 0.1f, 0.8f},
                      Clamp01f(std::hypot(p.x, p.y)));
         });
}

// ---- HUD ----

void Bar(PaintCanvas& c, FColor base) {
  const float hx = c.halfWidth() - 0.05f;
  const float hy = c.halfHeight() - 0.05f;
  // With the smaller half size as its radius the bar has fully round ends, whichever way it is
  // longer.
  c.Fill([=](Pt p) { return SdRoundBox(p, hx, hy, std::min(hx, hy)); },
         [base, hy](Pt p, float) {
           // Measured over the bar's own height rather than -1..1, so the full range of tones
           // shows.
           return Mix(Shade(base, 0.8f), Shade(base, 1.3f), Clamp01f((p.y + hy) / (2 * hy)));
         });
}
void TimerBarBlue(PaintCanvas& c, int) {
  Bar(c, {0.2f, 0.55f, 1, 1});
}
void TimerBarPurple(PaintCanvas& c, int) {
  Bar(c, {0.62f, 0.3f, 0.92f, 1});
}

void TimerGlow(PaintCanvas& c, int) {
  const float hx = c.halfWidth() * 0.7f;
  const float hy = c.halfHeight() * 0.55f;
  // The smaller of the two margins around the core box, so that the glow ends inside the picture.
  // A 400 x 100 picture has hx = 2.8 and hy = 0.55, which leaves margins of 1.2 and 0.45; reach is
  // 0.45.
  const float reach = std::min(c.halfWidth() - hx, c.halfHeight() - hy);
  c.Fill([=](Pt p) { return SdRoundBox(p, hx, hy, hy) - reach; },
         [=](Pt p, float) {
           // Distance from the core box, not from the widened shape. It is negative in the core,
           // where the alpha stays at 0.7, and the alpha reaches 0 just where the shape ends.
           const float inner = SdRoundBox(p, hx, hy, hy);
           return FColor{1, 0.95f, 0.75f, 0.7f * (1 - Smoothstep(0, reach, inner))};
         });
}

void Panel(PaintCanvas& c, int) {
  const float hx = c.halfWidth() - 0.03f;
  const float hy = c.halfHeight() - 0.03f;
  const auto box = [=](Pt p) { return SdRoundBox(p, hx, hy, 0.3f); };
  c.FillColor(box, {0.1f, 0.12f, 0.26f, 1});
  // Adding 0.03 moves the outline inwards: it covers the strip from 0.01 to 0.05 units inside the
  // panel's edge.
  c.FillColor([box](Pt p) { return std::fabs(box(p) + 0.03f) - 0.02f; }, {0.45f, 0.5f, 0.88f, 1});
}
void PanelLight(PaintCanvas& c, int) {
  Tile(c, {0.95f, 0.95f, 1, 0.95f}, 0.03f, 0.3f);
}
void ButtonLook(PaintCanvas& c, int) {
  Tile(c, {0.25f, 0.72f, 0.35f, 1}, 0.03f, 0.35f);
}

void BlueDot(PaintCanvas& c, int) {
  Dot(c, {0.25f, 0.5f, 1, 1});
}
void PurpleDot(PaintCanvas& c, int) {
  Dot(c, {0.62f, 0.32f, 0.9f, 1});
}
void RedDot(PaintCanvas& c, int) {
  Dot(c, {0.93f, 0.2f, 0.22f, 1});
}

void Skull(PaintCanvas& c, FColor base) {
  c.FillColor([](Pt p) { return SdCircle(p, 0.92f); }, base);
  // The union of a round cranium and a box for the jaw.
  const auto head = [](Pt p) {
    return std::min(SdCircle(Offset(p, 0, 0.12f), 0.55f),
                    SdRoundBox(Offset(p, 0, -0.42f), 0.32f, 0.2f, 0.08f));
  };
  const auto holes = [](Pt p) {
    return std::min({SdCircle(Offset(p, -0.22f, 0.08f), 0.15f),
                     SdCircle(Offset(p, 0.22f, 0.08f), 0.15f),
                     SdRoundBox(Offset(p, 0, -0.5f), 0.03f, 0.12f, 0.02f)});
  };
  // The maximum with the negated holes cuts them out of the head. At the centre of an eye the
  // holes' distance is -0.15, so the result is 0.15, which counts as outside, and the disc painted
  // before shows through.
  c.FillColor([=](Pt p) { return std::max(head(p), -holes(p)); }, {0.97f, 0.97f, 0.95f, 1});
}
void BlueSkull(PaintCanvas& c, int) {
  Skull(c, {0.25f, 0.5f, 1, 1});
}
void PurpleSkull(PaintCanvas& c, int) {
  Skull(c, {0.62f, 0.32f, 0.9f, 1});
}

void ProfilePlaceholder(PaintCanvas& c, int) {
  const auto disc = [](Pt p) { return SdCircle(p, 0.95f); };
  c.FillColor(disc, {0.55f, 0.6f, 0.72f, 1});
  c.FillColor(
      [=](Pt p) {
        // Head and shoulders are joined, then cut to the disc: the shoulder ellipse goes down to
        // -1.1, past the disc's edge at -0.95.
        return std::max(std::min(SdCircle(Offset(p, 0, 0.22f), 0.32f),
                                 SdEllipse(Offset(p, 0, -0.65f), 0.62f, 0.45f)),
                        disc(p));
      },
      {0.88f, 0.9f, 0.95f, 1});
}

void Coin(PaintCanvas& c, int) {
  Dot(c, {1, 0.78f, 0.2f, 1});
  // Drawn after Dot, so the ring from 0.5 to 0.6 also runs over part of the gloss.
  c.FillColor([](Pt p) { return std::fabs(SdCircle(p, 0.55f)) - 0.05f; }, {0.8f, 0.55f, 0.1f, 1});
}

void Circle(PaintCanvas& c, int) {
  c.FillColor([](Pt p) { return SdCircle(p, 0.96f); }, kWhite);
}
void RoundedRect(PaintCanvas& c, int) {
  const float hx = c.halfWidth() - 0.02f;
  const float hy = c.halfHeight() - 0.02f;
  c.FillColor([=](Pt p) { return SdRoundBox(p, hx, hy, 0.3f); }, kWhite);
}
void Star(PaintCanvas& c, int) {
  const std::vector<Pt> star = StarVertices(5, 0.95f, 0.42f);
  c.FillColor([star](Pt p) { return SdPolygon(p, star); }, kWhite);
}

// A banner for the nudges: a rounded band with an emblem on its left.
void Banner(PaintCanvas& c, FColor base) {
  const float hx = c.halfWidth() - 0.04f;
  const float hy = c.halfHeight() - 0.04f;
  // The corner radius stops at 0.5, so a wide banner has rounded corners rather than half-circle
  // ends.
  c.Fill([=](Pt p) { return SdRoundBox(p, hx, hy, std::min(hy, 0.5f)); },
         [base, hy](Pt p, float d) {
           const FColor col =
               Mix(Shade(base, 0.8f), Shade(base, 1.15f), Clamp01f((p.y + hy) / (2 * hy)));
           return Mix(col, Shade(base, 1.4f), Smoothstep(-0.06f, 0.0f, d) * 0.7f);
         });
}
void NudgeTutorial(PaintCanvas& c, int) {
  Banner(c, {0.25f, 0.55f, 0.95f, 1});
  // The emblem's centre is one unit in from the left border. A 400 x 100 banner spans -4..4, which
  // puts it at -3, as far from the left border as from the top and bottom.
  const float x = -c.halfWidth() + 1.0f;
  // An arrow pointing right: where to drag.
  const std::vector<Pt> arrow = {{x - 0.5f, 0.15f}, {x + 0.1f, 0.15f}, {x + 0.1f, 0.4f},
                                 {x + 0.6f, 0.0f},  {x + 0.1f, -0.4f}, {x + 0.1f, -0.15f},
                                 {x - 0.5f, -0.15f}};
  c.FillColor([arrow](Pt p) { return SdPolygon(p, arrow); }, kWhite);
}
void NudgeWrongMove(PaintCanvas& c, int) {
  Banner(c, {0.9f, 0.25f, 0.25f, 1});
  const float x = -c.halfWidth() + 1.0f;
  c.FillColor(
      [x](Pt p) {
        // Moves the origin to the emblem's centre, so both strokes of the cross can be given
        // around (0, 0).
        const Pt q = Offset(p, x, 0);
        return std::min(SdSegment(q, {-0.35f, -0.35f}, {0.35f, 0.35f}, 0.1f),
                        SdSegment(q, {-0.35f, 0.35f}, {0.35f, -0.35f}, 0.1f));
      },
      kWhite);
}
void NudgeGameOver(PaintCanvas& c, int) {
  Banner(c, {0.95f, 0.7f, 0.15f, 0.97f});
  const std::vector<Pt> star = StarVertices(5, 0.6f, 0.26f);
  const float x = -c.halfWidth() + 1.0f;
  c.FillColor([star, x](Pt p) { return SdPolygon(Offset(p, x, 0), star); }, kWhite);
}

void InfoIcon(PaintCanvas& c, int) {
  c.FillColor([](Pt p) { return SdCircle(p, 0.9f); }, {0.25f, 0.5f, 0.95f, 1});
  // The dot ends at 0.29 and the stem below starts at 0.18, which leaves a gap of 0.11 units
  // between them.
  c.FillColor([](Pt p) { return SdCircle(Offset(p, 0, 0.42f), 0.13f); }, kWhite);
  c.FillColor([](Pt p) { return SdRoundBox(Offset(p, 0, -0.18f), 0.11f, 0.36f, 0.05f); }, kWhite);
}

void SwitchTrack(PaintCanvas& c, int) {
  const float hx = c.halfWidth() - 0.04f;
  const float hy = c.halfHeight() - 0.04f;
  c.FillColor([=](Pt p) { return SdRoundBox(p, hx, hy, hy); }, {0.55f, 0.58f, 0.66f, 1});
}
void SwitchKnob(PaintCanvas& c, int) {
  // The shadow is shifted right and down and must be painted first; the opaque knob then hides all
  // of it but a crescent.
  c.FillColor([](Pt p) { return SdCircle(Offset(p, 0.04f, -0.06f), 0.86f); }, {0, 0, 0, 0.3f});
  c.FillColor([](Pt p) { return SdCircle(p, 0.84f); }, {0.98f, 0.98f, 1, 1});
}

void ScoreBubble(PaintCanvas& c, int) {
  c.Fill([](Pt p) { return SdCircle(p, 0.9f); },
         [](Pt p, float) {
           return Mix(FColor{0.3f, 0.6f, 1, 0.9f}, FColor{0.5f, 0.8f, 1, 0.9f},
                      Clamp01f((p.y + 1) / 2));
         });
  c.FillColor([](Pt p) { return SdEllipse(Offset(p, -0.25f, 0.45f), 0.32f, 0.14f); },
              WithAlpha(kWhite, 0.5f));
}

// A soft round glow, brightest in the middle.
void Trail(PaintCanvas& c, int) {
  c.Fill([](Pt p) { return SdCircle(p, 0.98f); },
         [](Pt p, float) {
           const float r = std::hypot(p.x, p.y);
           // The fade ends at 0.98, the radius of the circle, so the glow has no visible rim.
           // Halfway out, at 0.49, the alpha is 0.5.
           return FColor{1, 0.95f, 0.7f, 1 - Smoothstep(0.0f, 0.98f, r)};
         });
}

struct Entry {
  std::string_view name;
  Painter paint;
};

// Names matched as a whole. Several of them share one painter, and a painter can be reached by
// name only through an entry here or in kLayers.
constexpr std::array kFixed = {
    Entry{"piece_red", PieceRed},
    Entry{"piece_green", PieceGreen},
    Entry{"piece_blue", PieceBlue},
    Entry{"piece_yellow", PieceYellow},
    Entry{"piece_placeholder", PiecePlaceholder},
    Entry{"piece_red_glow", PieceRedGlow},
    Entry{"piece_random", PieceRandom},
    Entry{"plus_five", PlusFive},
    Entry{"Square", SquarePlain},
    Entry{"Square_alt", SquareChess},
    Entry{"Border", BorderBar},
    Entry{"teleport", Teleport},
    Entry{"teleport_entrance", TeleportEntrance},
    Entry{"teleport_exit", TeleportExit},
    Entry{"effect_zip_line", ZipLine},
    Entry{"effect_liquid_splash", LiquidSplash},
    Entry{"effect_shockwave", Shockwave},
    Entry{"effect_firework", Firework},
    Entry{"effect_special_burst", SpecialBurst},
    Entry{"timer_bar_blue", TimerBarBlue},
    Entry{"timer_bar_purple", TimerBarPurple},
    Entry{"timer_glow", TimerGlow},
    Entry{"panel", Panel},
    Entry{"panel_light", PanelLight},
    Entry{"button", ButtonLook},
    Entry{"skip_dot_blue", BlueDot},
    Entry{"skip_dot_purple", PurpleDot},
    Entry{"skip_dot_red", RedDot},
    Entry{"skip_skull_blue", BlueSkull},
    Entry{"skip_skull_purple", PurpleSkull},
    Entry{"profile_placeholder", ProfilePlaceholder},
    Entry{"profile_default", ProfilePlaceholder},
    Entry{"hud_top_panel", Panel},
    Entry{"hud_bottom_panel", Panel},
    Entry{"prize_panel", Panel},
    Entry{"exit_dialog", Panel},
    Entry{"icon_info", InfoIcon},
    Entry{"nudge_tutorial", NudgeTutorial},
    Entry{"nudge_wrong_move", NudgeWrongMove},
    Entry{"nudge_game_over_en", NudgeGameOver},
    Entry{"nudge_game_over_hi", NudgeGameOver},
    Entry{"switch_track", SwitchTrack},
    Entry{"switch_knob", SwitchKnob},
    Entry{"score_bubble", ScoreBubble},
    Entry{"effect_trail", Trail},
    Entry{"coin", Coin},
    Entry{"circle", Circle},
    Entry{"rounded_rect", RoundedRect},
    Entry{"star", Star},
};

// Square layers, named by square type with a variant suffix.
constexpr std::array kLayers = {
    Entry{"JellyBlock", Jelly},
    Entry{"SolidBlock", Solid},
    Entry{"UndestrBlock", Undestroyable},
    Entry{"ThrivingBlock", Thriving},
    Entry{"WireBlock", Wire},
    Entry{"SugarSquare", Sugar},
    Entry{"SpiralBlock", Spiral},
    Entry{"BigBlock", Big},
    Entry{"EmptySquare", SquarePlain},
};

// A null painter means that the name is unknown.
struct Found {
  Painter paint = nullptr;
  int variant = 1;
};

Found Find(std::string_view name) {
  // Whole names go first because many of them contain an underscore themselves: "skip_dot_blue"
  // must not be split into a type and a variant.
  for (const Entry& e : kFixed) {
    if (e.name == name)
      return {e.paint, 1};
  }
  // Splits at the last underscore: "SolidBlock_3" becomes the type "SolidBlock" and variant 3. A
  // name without an underscore, or with nothing after it, is unknown.
  const std::size_t cut = name.rfind('_');
  if (cut == std::string_view::npos || cut + 1 >= name.size())
    return {};
  const std::string_view digits = name.substr(cut + 1);
  int variant = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), variant);
  // The suffix must be a number to its very end: "JellyBlock_2x" is refused because parsing stops
  // at the x. A number too large for int and a negative one are refused too.
  if (error != std::errc{} || end != digits.data() + digits.size() || variant < 0)
    return {};
  const std::string_view type = name.substr(0, cut);
  for (const Entry& e : kLayers) {
    if (e.name == type)
      return {e.paint, std::clamp(variant, 1, 5)};
  }
  return {};
}

}  // namespace

bool IsKnownPicture(std::string_view name) {
  return Find(name).paint != nullptr;
}

std::optional<Pixmap> PaintPicture(std::string_view name, int width, int height) {
  // An unknown name returns before a canvas is allocated. For a known one PaintCanvas raises a
  // width or height below 1 to 1, so the Pixmap may be larger than asked.
  const Found found = Find(name);
  if (found.paint == nullptr)
    return std::nullopt;
  PaintCanvas canvas(width, height);
  found.paint(canvas, found.variant);
  return canvas.ToPixmap();
}

std::vector<std::string> KnownPictureNames() {
  std::vector<std::string> names;
  for (const Entry& e : kFixed)
    names.emplace_back(e.name);
  // Layers are listed as variant 1 only, although Find takes higher ones. The suffix is needed:
  // the bare type name would not be found.
  for (const Entry& e : kLayers)
    names.push_back(std::string(e.name) + "_1");
  return names;
}

}  // namespace duomatch::render
