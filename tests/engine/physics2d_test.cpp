/*
 * Checks the static Physics2D queries against colliders placed in a scene: point tests, line casts
 * and ray casts. The fixture builds one object per collider and hands back the collider, so a test
 * can compare a query's answer by address. The tests pin down three things: the geometry under
 * rotation, scale and offset, which colliders count at all, and the order in which several hits
 * are reported.
 */
#include "engine/physics2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"

namespace duomatch::engine {
namespace {

class Physics2DTest : public ::testing::Test {
 protected:
  // The collider is returned by reference and belongs to an object of the fixture's scene. Layer,
  // position and size can still be changed afterwards, and the tests do so between queries.
  CircleCollider2D& Circle(Vec3 position, float radius, std::string layer = "Item") {
    GameObject& object = scene.CreateObject("circle", nullptr);
    object.layer = std::move(layer);
    object.transform().localPosition = position;
    auto& collider = object.AddComponent<CircleCollider2D>();
    collider.radius = radius;
    return collider;
  }
  BoxCollider2D& Box(Vec3 position, Vec2 size, std::string layer = "Item") {
    GameObject& object = scene.CreateObject("box", nullptr);
    object.layer = std::move(layer);
    object.transform().localPosition = position;
    auto& collider = object.AddComponent<BoxCollider2D>();
    collider.size = size;
    return collider;
  }

  Scene scene;
};

// One row of the shape table. The object stands at (1, 1), and point is given relative to that
// position in world axes, so it is not turned or scaled with the object.
struct ShapeCase {
  const char* name;
  bool box;
  float angle;  // object's z rotation, degrees
  Vec3 scale;
  Vec2 offset;
  Vec2 point;
  bool inside;
};

class ShapeTest : public Physics2DTest, public ::testing::WithParamInterface<ShapeCase> {};

// Asks the collider itself and then the layer query, which must agree. A box turned by 45 degrees
// reaches 0.707 along the x axis, so (0.6, 0) is inside. Along the diagonal it reaches only 0.5,
// so (0.45, 0.45), at distance 0.636, is outside.
TEST_P(ShapeTest, PointQueryFollowsTheWorldTransform) {
  const ShapeCase c = GetParam();
  Collider2D* collider = c.box ? static_cast<Collider2D*>(&Box({1, 1, 0}, {1, 1}))
                               : static_cast<Collider2D*>(&Circle({1, 1, 0}, 0.5f));
  collider->offset = c.offset;
  collider->transform().localEulerAngles = {0, 0, c.angle};
  collider->transform().localScale = c.scale;
  EXPECT_EQ(collider->OverlapPoint(Vec2{1, 1} + c.point), c.inside) << c.name;
  EXPECT_EQ(Physics2D::OverlapPoint(Vec2{1, 1} + c.point, "Item") == collider, c.inside) << c.name;
}

// A circle takes the larger axis scale: radius 0.5 with scale (1, 2) becomes 1, so (0, 0.9) is
// inside. An offset turns with the object, so (1, 0) at 90 degrees lands on (0, 1). A scale of -3
// gives a half width of 1.5, which holds 1.4. Points exactly on an edge or corner count as inside.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"circle edge", false, 0, {1, 1, 1}, {}, {0.5f, 0}, true},
        ShapeCase{"circle outside", false, 0, {1, 1, 1}, {}, {0.4f, 0.4f}, false},
        ShapeCase{"circle scaled by larger axis", false, 0, {1, 2, 1}, {}, {0, 0.9f}, true},
        ShapeCase{"circle offset", false, 0, {1, 1, 1}, {1, 0}, {1.4f, 0}, true},
        ShapeCase{"circle offset rotated", false, 90, {1, 1, 1}, {1, 0}, {0, 1}, true},
        ShapeCase{"box corner", true, 0, {1, 1, 1}, {}, {0.5f, 0.5f}, true},
        ShapeCase{"box outside", true, 0, {1, 1, 1}, {}, {0.6f, 0}, false},
        ShapeCase{"box rotated 45", true, 45, {1, 1, 1}, {}, {0.6f, 0}, true},
        ShapeCase{"box rotated corner gone", true, 45, {1, 1, 1}, {}, {0.45f, 0.45f}, false},
        ShapeCase{"box negative scale", true, 0, {-3, 1, 1}, {}, {1.4f, 0}, true}),
    [](const auto& info) {
      // GoogleTest allows no spaces in the name of a parameterised test, so they become
      // underscores.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ')
          ch = '_';
      }
      return name;
    });

TEST_F(Physics2DTest, PointQueriesKeepToTheirLayer) {
  CircleCollider2D& item = Circle({}, 0.5f, "Item");
  BoxCollider2D& board = Box({}, {2, 2}, "Default");
  EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0}, "Item"), &item);
  EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0}, "Default"), &board);
  // The point lies on the board, whose half width is 1, but the board is on another layer and the
  // circle ends at 0.5.
  EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0}, "Item"), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0}, "UI"), nullptr);
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0}), (std::vector<Collider2D*>{&item, &board}));

  // The layer is read at query time.
  board.gameObject().layer = "Item";
  EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0}, "Item"),
            (std::vector<Collider2D*>{&item, &board}));
}

TEST_F(Physics2DTest, OnlyLiveCollidersCount) {
  CircleCollider2D& disabled = Circle({}, 1);
  CircleCollider2D& inactive = Circle({}, 1);
  GameObject& parent = scene.CreateObject("parent");
  CircleCollider2D& underInactiveParent = Circle({}, 1);
  underInactiveParent.gameObject().SetParent(&parent);
  CircleCollider2D& destroyed = Circle({}, 1);

  disabled.SetEnabled(false);
  inactive.gameObject().SetActive(false);
  parent.SetActive(false);
  // The destroyed reference must not be used after this. A tick runs before the queries, so the
  // test covers only the state after that tick.
  scene.Destroy(destroyed.gameObject());
  scene.Tick(0.02);
  EXPECT_EQ(Physics2D::OverlapPoint({}), nullptr);
  EXPECT_TRUE(Physics2D::LinecastAll({-5, 0}, {5, 0}).empty());

  // Coming back counts again, in instance id order whatever the order of return.
  parent.SetActive(true);
  // The colliders come back in the order parent, inactive, disabled, the reverse of their
  // creation, so the expected list cannot come from the order of return.
  inactive.gameObject().SetActive(true);
  disabled.SetEnabled(true);
  EXPECT_EQ(Physics2D::OverlapPointAll({}),
            (std::vector<Collider2D*>{&disabled, &inactive, &underInactiveParent}));
}

TEST_F(Physics2DTest, OverlappingCollidersResolveByDepthThenAge) {
  CircleCollider2D& older = Circle({0, 0, 0}, 1);
  CircleCollider2D& younger = Circle({0, 0, 0}, 1);
  older.SetEnabled(false);
  older.SetEnabled(true);  // re-enabled last: still the older one
  EXPECT_EQ(Physics2D::OverlapPoint({}), &older);

  // A piece lifted towards the viewer (falling, z - 0.2) is picked first.
  younger.transform().localPosition.z = -0.2f;
  EXPECT_EQ(Physics2D::OverlapPoint({}), &younger);
  EXPECT_EQ(Physics2D::OverlapPointAll({}), (std::vector<Collider2D*>{&younger, &older}));
}

// The colliders are created out of order along the line, so the sorting has to come from distance.
// The box at 1 starts at 1 - 0.5 = 0.5, the small circle at 2 - 0.25 = 1.75 and the last one at 3
// - 0.5 = 2.5, half of the segment's length of 5.
TEST_F(Physics2DTest, LinecastReportsHitsInOrderAlongTheSegment) {
  CircleCollider2D& far = Circle({3, 0, 0}, 0.5f);
  BoxCollider2D& near = Box({1, 0, 0}, {1, 1});
  CircleCollider2D& middle = Circle({2, 0, 0}, 0.25f);
  Circle({2, 3, 0}, 0.5f);  // off the line
  // This circle spans 1 to 2 on the line itself, so only its layer keeps it out of the hits.
  Circle({1.5f, 0, 0}, 0.5f, "Default");

  const auto hits = Physics2D::LinecastAll({0, 0}, {5, 0}, "Item");
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, &near);
  EXPECT_EQ(hits[1].collider, &middle);
  EXPECT_EQ(hits[2].collider, &far);
  EXPECT_FLOAT_EQ(hits[0].distance, 0.5f);
  EXPECT_FLOAT_EQ(hits[1].distance, 1.75f);
  EXPECT_FLOAT_EQ(hits[2].fraction, 2.5f / 5);
  EXPECT_EQ(hits[0].normal, (Vec2{-1, 0}));
  EXPECT_EQ(hits[2].point, (Vec2{2.5f, 0}));

  const RaycastHit2D first = Physics2D::Linecast({0, 0}, {5, 0}, "Item");
  EXPECT_EQ(first.collider, &near);
  // A segment that stops short misses what lies beyond.
  EXPECT_EQ(Physics2D::LinecastAll({0, 0}, {1.7f, 0}, "Item").size(), 1u);
  // The segment at y = 2 passes under the circle at (2, 3), whose lowest point is at 2.5.
  EXPECT_FALSE(Physics2D::Linecast({0, 2}, {5, 2}, "Item"));
}

// The ray starts on the edge of self at (0, 0.5), which counts as inside and gives distance 0. The
// top of ahead is at -0.6 + 0.5 = -0.1, so it is 0.6 away. The direction (0, -2) is not of unit
// length, and the distances must still come out in world units.
TEST_F(Physics2DTest, CastsStartingInsideAColliderReportItFirst) {
  CircleCollider2D& self = Circle({0, 0, 0}, 0.5f);
  CircleCollider2D& ahead = Circle({0, -0.6f, 0}, 0.5f);
  // The spacing ray of a falling piece: from 0.5 behind it, 0.8 long, downwards.
  const auto hits = Physics2D::RaycastAll({0, 0.5f}, {0, -2}, 0.8f, "Item");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider, &self);
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[1].collider, &ahead);
  EXPECT_NEAR(hits[1].distance, 0.6f, 1e-5f) << "hits the top of the piece below";

  // Without a direction only the colliders holding the origin are hit.
  EXPECT_EQ(Physics2D::Raycast({0, 0.2f}, {}, 10, "Item").collider, &self);
  EXPECT_FALSE(Physics2D::Raycast({3, 3}, {}, 10, "Item"));
}

TEST_F(Physics2DTest, RotatedBoxIsHitOnItsTurnedFace) {
  // The box has a half diagonal of 1.414, so the ray from x = -5 travels about 3.586. The two
  // faces that meet at the corner share the same normal x, -0.707, and differ only in the sign of
  // y, so y is left unchecked.
  BoxCollider2D& box = Box({0, 0, 0}, {2, 2});
  box.transform().localEulerAngles = {0, 0, 45};
  const RaycastHit2D hit = Physics2D::Raycast({-5, 0}, {1, 0}, 10);
  ASSERT_TRUE(hit);
  // The corner of the turned square points at the ray: sqrt(2) from the centre.
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 1e-4f);
}

}  // namespace
}  // namespace duomatch::engine
