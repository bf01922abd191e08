#include "items/falling_piece_grid.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "engine/physics2d.h"
#include "engine/transform.h"
#include "items_fixture.h"

namespace duomatch {
namespace {

using testing::PoolScene;

SceneSettings ManyPieces() {
  SceneSettings settings = testing::SmallPoolSettings();
  settings.pieces = {60, true};
  return settings;
}

struct Ray {
  engine::Vec2 origin;
  engine::Vec2 dir;
};

// Pieces scattered over a board-sized area, most of them falling, and rays between them;
// the grid must answer as a test of every falling pool piece does.
class FallingPieceGridTest : public PoolScene {
 protected:
  FallingPieceGridTest() : PoolScene(ManyPieces()) {
    for (int i = 0; i < 60; ++i) {
      Item& piece = TakePiece();
      piece.falling = i % 5 != 0;
      piece.transform().localScale = {0.3f, 0.3f, 1};
      pieces_.push_back(&piece);
    }
    ScatterAll();
    for (int i = 0; i < 300; ++i) {
      const float angle = Uniform(0, 6.2831853f);
      rays_.push_back({{Uniform(-6, 6), Uniform(-6, 6)}, {std::cos(angle), std::sin(angle)}});
    }
  }

  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  void Scatter(Item& piece) { piece.transform().SetPosition({Uniform(-5, 5), Uniform(-5, 5), 0}); }
  void ScatterAll() {
    for (Item* piece : pieces_)
      Scatter(*piece);
  }

  bool Expected(const Item& self, const Ray& ray) const {
    for (const Item* piece : pieces_) {
      if (piece != &self && piece->falling && piece->gameObject().activeInHierarchy() &&
          const_cast<Item*>(piece)->SpacingCollider()->CastRay(ray.origin, ray.dir, kLength)) {
        return true;
      }
    }
    return false;
  }
  // Every ray from the point of view of a few pieces; the count of rays that meet a piece.
  int CheckAll() {
    int met = 0;
    for (std::size_t i = 0; i < rays_.size(); ++i) {
      const Item& self = *pieces_[i % pieces_.size()];
      const bool expected = Expected(self, rays_[i]);
      met += expected ? 1 : 0;
      EXPECT_EQ(FallingPieceGrid::ForFrame(*pool_).AnyFallingOnRay(self, rays_[i].origin,
                                                                   rays_[i].dir, kLength),
                expected)
          << "ray " << i;
    }
    return met;
  }

  static constexpr float kLength = 0.8f;
  std::mt19937 rng_{11};
  std::vector<Item*> pieces_;
  std::vector<Ray> rays_;
};

TEST_F(FallingPieceGridTest, MeetsTheSamePiecesAsATestOfEveryPiece) {
  // Rays that meet pieces and rays that miss them both occur.
  const int met = CheckAll();
  EXPECT_GT(met, 10);
  EXPECT_LT(met, static_cast<int>(rays_.size()) - 10);
}

TEST_F(FallingPieceGridTest, FollowsPiecesThatMoveOrStartFallingWithinTheFrame) {
  CheckAll();
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    Item& piece = *pieces_[i];
    if (i % 3 == 0) {
      Scatter(piece);
    } else if (i % 5 == 0) {
      piece.falling = true;  // was resting
    } else if (i % 7 == 0) {
      piece.falling = false;
      continue;
    } else {
      continue;
    }
    FallingPieceGrid::Moved(piece);
  }
  CheckAll();
}

TEST_F(FallingPieceGridTest, IsBuiltAgainInTheNextFrame) {
  CheckAll();
  // Moved without telling the grid, and taken back to the pool: a new frame sees both.
  ScatterAll();
  pool_->PutBack(pieces_[1]->gameObject());
  scene_.Tick(0.01);
  CheckAll();
}

TEST_F(FallingPieceGridTest, BigPiecesAndFarRaysStillMeet) {
  for (Item* piece : pieces_)
    piece->transform().localScale = {3, 3, 1};
  scene_.Tick(0.01);
  CheckAll();
  // One piece far out, met by a ray from far out.
  Item& far = *pieces_[2];
  far.falling = true;
  far.transform().SetPosition({1e6f, -1e6f, 0});
  FallingPieceGrid::Moved(far);
  EXPECT_TRUE(FallingPieceGrid::ForFrame(*pool_).AnyFallingOnRay(*pieces_[3], {1e6f - 1, -1e6f},
                                                                 {1, 0}, kLength));
}

}  // namespace
}  // namespace duomatch
