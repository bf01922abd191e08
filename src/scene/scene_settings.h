#pragma once
// The values of the match scene that the scene editor would set: geometry, fall timing,
// pool contents, pictures and template flags. One aggregate, set with designated
// initialisers; the defaults are the shipped scene.

#include <array>
#include <cstdint>
#include <string>

#include "engine/animation_curve.h"
#include "engine/math.h"

namespace duomatch {

// Copies made up front, and whether a key with no free copy grows by one more.
struct PoolSize {
  std::int32_t amount = 0;
  bool shouldExpand = true;
};

struct PiecePictures {
  // Indexed by colour: the four piece colours, then the placeholder (colour 4).
  std::array<std::string, 5> colors = {"piece_red", "piece_green", "piece_blue", "piece_yellow",
                                       "piece_placeholder"};
  // Shown over a piece of colour 0.
  std::string colorZeroOverlay = "piece_red_glow";
  std::string editorRandom = "piece_random";
  std::string plusFive = "plus_five";
  // The mark drawn over a special piece, by kind (ItemsTypes 1 to 8).
  std::array<std::string, 8> kindMarks = {"effect_firework",       // MULTICOLOR
                                          "effect_special_burst",  // MARMALADE
                                          "effect_shockwave",      // PACKAGE
                                          "effect_zip_line",  // VERTICAL_STRIPED (turned upright)
                                          "effect_zip_line",  // HORIZONTAL_STRIPED
                                          "piece_random",     // INGREDIENT
                                          "teleport",         // SPIRAL
                                          "plus_five"};       // TimeBomb
};

struct EffectPictures {
  std::string zipLine = "effect_zip_line";
  std::string liquidSplash = "effect_liquid_splash";
  std::string shockwave = "effect_shockwave";
  std::string firework = "effect_firework";
  std::string specialBurst = "effect_special_burst";
};

struct SceneSettings {
  // Board geometry, in board units.
  float squareWidth = 1.2f;
  float squareHeight = 1.2f;

  // Fall speed factor over the seconds since a fall began (about 2 x value units per
  // second): quick from the start, faster over a long drop. The tangents are the slopes
  // between the keys, so the curve runs straight from key to key.
  engine::AnimationCurve fallingCurve{{{0.0f, 4.0f, 0.0f, 5.0f},
                                       {0.4f, 6.0f, 5.0f, 10.0f / 3.0f},
                                       {1.0f, 8.0f, 10.0f / 3.0f, 0.0f}}};
  // Seconds a piece rests after a fall before it checks below again.
  float waitAfterFall = 0.02f;

  // Pieces: a 9 x 9 board plus a refill wave fits without growing.
  PoolSize pieces{100, true};
  // Each special kind a level can place, and conversions.
  PoolSize specialPieces{4, true};
  PoolSize zipLine{8, true};
  PoolSize zipLineHorizontal{8, true};
  PoolSize liquidExplosionWater{30, true};
  PoolSize shockwaveCandies{30, true};
  PoolSize fireworkSplashMulticolor{4, true};
  PoolSize specialCandyBurst{10, true};
  // Seconds an effect shows before it returns to the pool.
  float effectLifetime = 0.6f;

  // Piece template: picture size and touch radius in the piece's local units (pieces are
  // placed at scale 0.42, so these give about one world unit).
  engine::Vec2 pieceSpriteSize{2.4f, 2.4f};
  float pieceColliderRadius = 1.2f;
  bool pieceCombinable = true;
  bool pieceCombinableWithBonus = true;
  bool pieceActivateByExplosion = true;
  // Plus-five markers allowed on the board at once (time-limit play).
  std::int32_t plusFiveSpawnAmount = 2;

  PiecePictures piecePictures;
  EffectPictures effectPictures;
};

}  // namespace duomatch
