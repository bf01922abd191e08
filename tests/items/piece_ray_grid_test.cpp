#include "items/piece_ray_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "engine/game_object.h"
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

// Pieces scattered over a board-sized area, some falling and some resting, and rays
// between them; the grid must name the collider a scene-wide cast meets first.
class PieceRayGridTest : public PoolScene {
 protected:
  PieceRayGridTest() : PoolScene(ManyPieces()) {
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
  void Scatter(Item& piece) {
    piece.transform().SetPosition({Uniform(-5, 5), Uniform(-5, 5), Uniform(-1, 1)});
  }
  void ScatterAll() {
    for (Item* piece : pieces_)
      Scatter(*piece);
  }

  static const engine::Collider2D* Expected(const engine::GameObject& self, const Ray& ray) {
    for (const engine::RaycastHit2D& hit :
         engine::Physics2D::RaycastAll(ray.origin, ray.dir, kLength, "Item")) {
      if (&hit.collider->gameObject() != &self)
        return hit.collider;
    }
    return nullptr;
  }
  const engine::Collider2D* Answer(const engine::GameObject& self, const Ray& ray) const {
    return PieceRayGrid::ForFrame().FirstHit(ray.origin, ray.dir, kLength, &self);
  }
  // Every ray from the point of view of a few pieces; the count of rays that meet a piece.
  int CheckAll() {
    int met = 0;
    for (std::size_t i = 0; i < rays_.size(); ++i) {
      const engine::GameObject& self = pieces_[i % pieces_.size()]->gameObject();
      const engine::Collider2D* expected = Expected(self, rays_[i]);
      met += expected != nullptr ? 1 : 0;
      EXPECT_EQ(Answer(self, rays_[i]), expected) << "ray " << i;
    }
    return met;
  }

  static constexpr float kLength = 0.8f;
  std::mt19937 rng_{11};
  std::vector<Item*> pieces_;
  std::vector<Ray> rays_;
};

TEST_F(PieceRayGridTest, MeetsFirstTheColliderTheCastMeetsFirst) {
  // Rays that meet pieces and rays that miss them both occur.
  const int met = CheckAll();
  EXPECT_GT(met, 10);
  EXPECT_LT(met, static_cast<int>(rays_.size()) - 10);
}

TEST_F(PieceRayGridTest, FollowsPiecesThatMoveOrComeAndGoWithinTheFrame) {
  CheckAll();
  for (std::size_t i = 0; i < pieces_.size(); i += 3) {
    Scatter(*pieces_[i]);
    PieceRayGrid::Moved(*pieces_[i]);
  }
  CheckAll();
  // Taken back to the pool and out again, without a word to the grid.
  pool_->PutBack(pieces_[1]->gameObject());
  CheckAll();
  Item& again = TakePiece();
  again.transform().SetPosition(pieces_[4]->transform().position());
  pieces_[1] = &again;
  CheckAll();
}

TEST_F(PieceRayGridTest, KeepsUpWithPiecesOverFrames) {
  for (int frame = 0; frame < 4; ++frame) {
    for (std::size_t i = static_cast<std::size_t>(frame); i < pieces_.size(); i += 4) {
      Scatter(*pieces_[i]);
      PieceRayGrid::Moved(*pieces_[i]);
    }
    // One piece back to the pool, and one taken out and put where it stood.
    const std::size_t gone = static_cast<std::size_t>(frame) * 7 + 1;
    const engine::Vec3 at = pieces_[gone]->transform().position();
    pool_->PutBack(pieces_[gone]->gameObject());
    Item& again = TakePiece();
    again.transform().SetPosition(at);
    pieces_[gone] = &again;
    scene_.Tick(0.01);
    CheckAll();
  }
}

TEST_F(PieceRayGridTest, TiesGoToTheColliderNearestTheViewerThenTheOldest) {
  // Three pieces on one spot, so the ray enters all three at the same distance.
  const Ray ray{{-0.3f, 7}, {1, 0}};
  const engine::GameObject& self = pieces_[10]->gameObject();
  struct Case {
    float z0, z1, z2;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0.5f, -0.5f, 0}, Case{1, 1, -1}, Case{0, 2, 2}}) {
    const float zs[3] = {c.z0, c.z1, c.z2};
    for (int i = 0; i < 3; ++i)
      pieces_[static_cast<std::size_t>(i)]->transform().SetPosition({0, 7, zs[i]});
    scene_.Tick(0.01);
    const engine::Collider2D* expected = Expected(self, ray);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(Answer(self, ray), expected) << c.z0 << " " << c.z1 << " " << c.z2;
  }
}

TEST_F(PieceRayGridTest, LeavesOutTheCastersOwnCollider) {
  Item& self = *pieces_[0];
  self.transform().SetPosition({0, 8, 0});
  Item& ahead = *pieces_[1];
  ahead.transform().SetPosition({0.5f, 8, 0});
  scene_.Tick(0.01);
  const Ray ray{{-0.2f, 8}, {1, 0}};
  EXPECT_EQ(Answer(self.gameObject(), ray), ahead.SpacingCollider());
  EXPECT_EQ(Answer(ahead.gameObject(), ray), self.SpacingCollider());
}

TEST_F(PieceRayGridTest, ReadsTheLayerWhenARayIsCast) {
  // Pieces that leave the piece layer after the grid has seen them, and pieces that come
  // to it only then, each with and without a move recorded afterwards.
  CheckAll();
  struct Case {
    std::size_t piece;
    const char* layer;
    bool moved;
  };
  const Case cases[] = {{3, "Default", false}, {8, "Default", true}, {13, "Board", false}};
  for (const Case& c : cases) {
    pieces_[c.piece]->gameObject().layer = c.layer;
    if (c.moved) {
      Scatter(*pieces_[c.piece]);
      PieceRayGrid::Moved(*pieces_[c.piece]);
    }
  }
  CheckAll();
  for (const Case& c : cases)
    pieces_[c.piece]->gameObject().layer = "Item";
  CheckAll();
  // One that joins off the layer and is put on it later, in the path of a ray.
  Item& late = *pieces_[20];
  pool_->PutBack(late.gameObject());
  Item& again = TakePiece();
  again.gameObject().layer = "Default";
  again.transform().SetPosition({0, 9, 0});
  const Ray ray{{-1, 9}, {1, 0}};
  EXPECT_EQ(Answer(pieces_[21]->gameObject(), ray), Expected(pieces_[21]->gameObject(), ray));
  again.gameObject().layer = "Item";
  EXPECT_EQ(Expected(pieces_[21]->gameObject(), ray), again.SpacingCollider());
  EXPECT_EQ(Answer(pieces_[21]->gameObject(), ray), again.SpacingCollider());
  pieces_[20] = &again;
  CheckAll();
}

TEST_F(PieceRayGridTest, FollowsPiecesPastTheCellsItWasBuiltAround) {
  // Built around pieces near the middle, then pieces move far out and back one by one
  // with their moves recorded, across frames.
  for (Item* piece : pieces_)
    piece->transform().SetPosition({Uniform(-1, 1), Uniform(-1, 1), 0});
  scene_.Tick(0.01);
  CheckAll();
  const float spots[][2] = {{40, 0}, {-40, 30}, {5000, 5000}, {0, 2}};
  for (std::size_t i = 0; i < std::size(spots); ++i) {
    for (std::size_t p = i; p < pieces_.size(); p += 4) {
      pieces_[p]->transform().SetPosition(
          {spots[i][0] + Uniform(-2, 2), spots[i][1] + Uniform(-2, 2), 0});
      PieceRayGrid::Moved(*pieces_[p]);
    }
    const Ray ray{{spots[i][0] - 3, spots[i][1]}, {1, 0}};
    EXPECT_EQ(Answer(pieces_[0]->gameObject(), ray), Expected(pieces_[0]->gameObject(), ray))
        << "spot " << i;
    scene_.Tick(0.01);
    CheckAll();
  }
}

TEST_F(PieceRayGridTest, BigPiecesAndFarRaysStillMeet) {
  for (Item* piece : pieces_)
    piece->transform().localScale = {3, 3, 1};
  scene_.Tick(0.01);
  CheckAll();
  // One piece far out, met by a ray from far out.
  Item& far = *pieces_[2];
  far.transform().SetPosition({1e6f, -1e6f, 0});
  PieceRayGrid::Moved(far);
  EXPECT_EQ(Answer(pieces_[3]->gameObject(), {{1e6f - 1, -1e6f}, {1, 0}}), far.SpacingCollider());
}

}  // namespace
}  // namespace duomatch
