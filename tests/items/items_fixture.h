/*
 * Gives piece tests a scene whose small match pool is already built, and a match view whose
 * answers are plain fields. The constructor seeds the random generator before building the pool,
 * tests then take pieces and move time on by ticking the scene, and the destructor clears the
 * match view that Item holds statically.
 */
#pragma once
// A scene with the match pool built from small scene settings, for the piece tests.

#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/scene.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"
#include "support/scoped_ports.h"

namespace duomatch::testing {

inline SceneSettings SmallPoolSettings() {
  SceneSettings settings;
  // Three pieces that may grow in number, no special pieces and one fixed copy of each effect:
  // nine pooled objects.
  settings.pieces = {3, true};
  settings.specialPieces = {0, false};
  for (PoolSize* effect : {&settings.zipLine, &settings.zipLineHorizontal,
                           &settings.liquidExplosionWater, &settings.shockwaveCandies,
                           &settings.fireworkSplashMulticolor, &settings.specialCandyBurst}) {
    *effect = {1, false};
  }
  return settings;
}

class PoolScene : public ::testing::Test {
 public:
  explicit PoolScene(SceneSettings settings = SmallPoolSettings()) : settings_(settings) {
    engine::Rng().Seed(7);
    pool_ = &BuildPool(scene_, settings_);
  }
  ~PoolScene() override { Item::SetMatchView(nullptr); }

  Item& TakePiece() {
    engine::GameObject* obj = pool_->GetPooledObject("Item", nullptr, true, false);
    if (obj == nullptr)
      throw std::runtime_error("pool has no piece");
    return *obj->GetComponent<Item>();
  }
  // Advances game time in frames of `dt`.
  void Run(double seconds, double dt = 0.01) {
    // The margin keeps rounding in the summed `t` from adding a tick; a remainder shorter than
    // `dt` still costs a whole one.
    for (double t = 0; t < seconds - 1e-9; t += dt)
      scene_.Tick(dt);
  }

  ScopedLogCapture logs_;
  ScopedVirtualClock clock_;
  SceneSettings settings_;
  // Members are destroyed in reverse order, so the scene goes before the settings, clock and log
  // capture above it.
  engine::Scene scene_;
  ObjectPooler* pool_ = nullptr;
};

// A match view whose values the test sets.
struct FakeMatch : ItemMatchView {
  GameState status = GameState::Playing;
  bool cascade = false;
  const FieldBoard* board = nullptr;
  LIMIT limit = LIMIT::MOVES;

  GameState gameStatus() const override { return status; }
  bool FindMatchesStarted() const override { return cascade; }
  const FieldBoard* field() const override { return board; }
  LIMIT limitType() const override { return limit; }
};

}  // namespace duomatch::testing
