/*
 * Checks how the object pool hands out, takes back, adds and forgets copies. Tests ask for a copy
 * by key and compare the answer with the pool's own list, whose order is the order of creation;
 * the first free copy in that order is the one expected. A copy counts as free by its own active
 * flag, not by whether its parents are active, and several tests change that flag or the list
 * without telling the pool.
 */
#include "items/object_pooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transform.h"
#include "items_fixture.h"

namespace duomatch {
namespace {

using testing::PoolScene;

class ObjectPoolerTest : public PoolScene {
 protected:
  // Matches on the key kept in the pool marker, not on the object's name, and keeps list order, so
  // index 0 is the first copy a search should reach. Every entry must still hold an object with a
  // marker, as both are dereferenced unchecked.
  std::vector<engine::GameObject*> CopiesKeyed(std::string_view key) const {
    std::vector<engine::GameObject*> out;
    for (const auto& entry : pool_->pooledObjects) {
      if (entry.object->GetComponent<PoolBehaviour>()->name == key) {
        out.push_back(entry.object.get());
      }
    }
    return out;
  }
};

TEST_F(ObjectPoolerTest, MakesEveryCopyUpFrontInactiveUnderTheRoot) {
  ASSERT_EQ(ObjectPooler::Instance(), pool_);
  ASSERT_NE(pool_->root(), nullptr);
  EXPECT_EQ(pool_->root()->name(), "Pooled Objects");
  // Three pieces and one copy of each of six effects; the special pieces have a count of zero and
  // add nothing.
  EXPECT_EQ(pool_->pooledObjects.size(), 3u + 6u);
  for (const auto& entry : pool_->pooledObjects) {
    EXPECT_FALSE(entry.object->activeSelf());
    EXPECT_EQ(entry.object->parent(), pool_->root());
  }
  EXPECT_EQ(CopiesKeyed("Item").size(), 3u);
  for (const char* effect : {"Zip_Line", "Zip_Line_Horizontal", "LiquidExplosionWater",
                             "ShockwaveCandies", "FireworkSplashMulticolor", "SpecialCandyBurst"}) {
    EXPECT_EQ(CopiesKeyed(effect).size(), 1u) << effect;
  }
}

TEST_F(ObjectPoolerTest, HandsOutInCreationOrderAndTakesBackTheSamePiece) {
  const std::vector<engine::GameObject*> pieces = CopiesKeyed("Item");
  Item& first = TakePiece();
  Item& second = TakePiece();
  EXPECT_EQ(&first.gameObject(), pieces[0]);
  EXPECT_EQ(&second.gameObject(), pieces[1]);
  EXPECT_TRUE(first.gameObject().activeSelf());

  const std::int32_t id = first.instanceID;
  EXPECT_EQ(id, first.instanceId());
  pool_->PutBack(first.gameObject());
  EXPECT_FALSE(first.gameObject().activeSelf());

  // The returned piece stands before the third, never used one in the list, so it is handed out
  // first and keeps its instance ID.
  Item& again = TakePiece();
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.instanceID, id);
  EXPECT_EQ(pool_->pooledObjects.size(), 9u);
}

TEST_F(ObjectPoolerTest, HandsOutEffectsByTheirKeyOnly) {
  engine::GameObject* zip = pool_->GetPooledObject("Zip_Line", nullptr, true, false);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip, CopiesKeyed("Zip_Line").front());
  EXPECT_EQ(zip->GetComponent<Item>(), nullptr);
  // A kind without copies that may not grow, and an effect whose one copy is out and may
  // not grow.
  EXPECT_EQ(pool_->GetPooledObject("PACKAGE", nullptr, true, false), nullptr);
  // An unknown key gives nullptr, just as a known kind without copies does.
  EXPECT_EQ(pool_->GetPooledObject("NoSuchKey", nullptr, true, false), nullptr);
  EXPECT_EQ(pool_->GetPooledObject("Zip_Line", nullptr, true, false), nullptr);
  // With the last argument true, a copy still in use may be handed out, so the same object comes
  // back where the call above got nullptr.
  EXPECT_EQ(pool_->GetPooledObject("Zip_Line", nullptr, true, true), zip);
}

TEST_F(ObjectPoolerTest, EffectsGoBackAfterTheirLifetime) {
  engine::GameObject* effect = pool_->GetPooledObject("ShockwaveCandies", nullptr, true, false);
  ASSERT_NE(effect, nullptr);
  // Stops 0.05 s short of the lifetime; the next run ends 0.05 s past it, which leaves about five
  // frames of slack on either side.
  Run(settings_.effectLifetime - 0.05);
  EXPECT_TRUE(effect->activeSelf());
  Run(0.1);
  EXPECT_FALSE(effect->activeSelf());
  // This effect has one copy and may not grow, so getting it again shows that it is free.
  EXPECT_EQ(pool_->GetPooledObject("ShockwaveCandies", nullptr, true, false), effect);
}

TEST_F(ObjectPoolerTest, GrowsByOneCopyWhenAllAreOut) {
  for (int i = 0; i < 3; ++i)
    TakePiece();
  // The fourth request finds all three pieces out. The new copy goes to the end of the list, which
  // keeps creation order, and gets the same key and root as the others.
  Item& extra = TakePiece();
  EXPECT_EQ(CopiesKeyed("Item").size(), 4u);
  EXPECT_EQ(&extra.gameObject(), pool_->pooledObjects.back().object.get());
  EXPECT_EQ(extra.gameObject().parent(), pool_->root());
  EXPECT_EQ(extra.gameObject().GetComponent<PoolBehaviour>()->name, "Item");
}

TEST_F(ObjectPoolerTest, SkipsAPieceThatMayNotBePooled) {
  const std::vector<engine::GameObject*> pieces = CopiesKeyed("Item");
  // The piece is inactive and first in the list, so this flag alone makes the search go on to the
  // second.
  pieces[0]->GetComponent<Item>()->canBePooled = false;
  EXPECT_EQ(&TakePiece().gameObject(), pieces[1]);
}

TEST_F(ObjectPoolerTest, CanHandOutInactive) {
  engine::GameObject* obj = pool_->GetPooledObject("Item", nullptr, false, false);
  ASSERT_NE(obj, nullptr);
  // The copy still looks free while its flag is off, so whoever takes it this way has to activate
  // it before the next request for the key.
  EXPECT_FALSE(obj->activeSelf());
}

TEST_F(ObjectPoolerTest, DropsCopiesDestroyedElsewhere) {
  const std::vector<engine::GameObject*> pieces = CopiesKeyed("Item");
  scene_.Destroy(*pieces[0]);
  // Destroyed but not yet freed: not handed out.
  EXPECT_EQ(&TakePiece().gameObject(), pieces[1]);
  // The tick frees the destroyed object, and the request after it drops the dead entry. The third
  // piece serves that request, so nothing grows and nine entries become eight.
  scene_.Tick(0.01);
  pool_->GetPooledObject("Item", nullptr, true, false);
  EXPECT_EQ(pool_->pooledObjects.size(), 8u);
}

// A search passes over the copies in use that an earlier search saw; a copy that is
// free again, or moved forward in the list by someone else, must still come first.
TEST_F(ObjectPoolerTest, FirstFreeCopyAfterCopiesWereTakenBackOrDropped) {
  const std::vector<engine::GameObject*> pieces = CopiesKeyed("Item");
  TakePiece();
  TakePiece();
  TakePiece();
  pieces[0]->SetActive(false);  // not through PutBack
  EXPECT_EQ(&TakePiece().gameObject(), pieces[0]);
  pieces[2]->SetActive(false);
  EXPECT_EQ(&TakePiece().gameObject(), pieces[2]);
  // Still three: both requests were met by freed copies, although pieces are allowed to grow.
  EXPECT_EQ(CopiesKeyed("Item").size(), 3u);
}

// A copy in use stops being live (under an inactive parent, or with its pool marker
// disabled) and is then set inactive, which brings no disable notice to the pool.
struct QuietlyFreed {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Makes the copy, still in use, no longer live; returns the object to reactivate
  // after the copy was freed, or nullptr.
  engine::GameObject* (*stopLive)(engine::Scene& scene, engine::GameObject& copy);
};

class ObjectPoolerQuietFree : public PoolScene,
                              public ::testing::WithParamInterface<QuietlyFreed> {};

// The second copy keeps its own active flag while it is not live, so it still counts as in use:
// the third request takes the last piece and the fourth has to grow the pool. Only the later
// SetActive(false) frees it, and it must then be found ahead of the copies behind it.
TEST_P(ObjectPoolerQuietFree, TheFreedCopyComesFirstAgain) {
  ASSERT_NE(pool_->GetPooledObject("Item", nullptr, true, false), nullptr);
  engine::GameObject* second = pool_->GetPooledObject("Item", nullptr, true, false);
  ASSERT_NE(second, nullptr);
  engine::GameObject* reactivate = GetParam().stopLive(scene_, *second);
  // Searches that walk past both copies in use, the second one not live.
  EXPECT_NE(pool_->GetPooledObject("Item", nullptr, true, false), nullptr);
  const engine::GameObject* grown = pool_->GetPooledObject("Item", nullptr, true, false);
  EXPECT_EQ(grown, pool_->pooledObjects.back().object.get());
  second->SetActive(false);
  // Done after the copy's own flag is off, so waking the parent does not put the copy back in use.
  if (reactivate != nullptr)
    reactivate->SetActive(true);
  EXPECT_EQ(pool_->GetPooledObject("Item", nullptr, true, false), second);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ObjectPoolerQuietFree,
    ::testing::Values(QuietlyFreed{"ParentSetInactive",
                                   [](engine::Scene& scene, engine::GameObject& copy) {
                                     engine::GameObject* holder = &scene.CreateObject("holder");
                                     copy.SetParent(holder, false);
                                     // The copy is moved while live and loses that through its
                                     // parent; the next case disables the parent first, so the
                                     // move itself does it.
                                     holder->SetActive(false);
                                     return holder;
                                   }},
                      QuietlyFreed{"MovedUnderInactiveParent",
                                   [](engine::Scene& scene, engine::GameObject& copy) {
                                     engine::GameObject& holder = scene.CreateObject("holder");
                                     holder.SetActive(false);
                                     copy.SetParent(&holder, false);
                                     // A bare nullptr would make the lambda return std::nullptr_t,
                                     // and it would no longer convert to the function pointer type
                                     // of `stopLive`.
                                     return static_cast<engine::GameObject*>(nullptr);
                                   }},
                      QuietlyFreed{"MarkerDisabled",
                                   [](engine::Scene&, engine::GameObject& copy) {
                                     copy.GetComponent<PoolBehaviour>()->SetEnabled(false);
                                     return static_cast<engine::GameObject*>(nullptr);
                                   }}),
    [](const ::testing::TestParamInfo<QuietlyFreed>& info) { return info.param.name; });

// Many takes, put-backs and outside deactivations in a row: every take hands out the
// first free copy in creation order, as a plain walk of the copies finds it.
TEST_F(ObjectPoolerTest, LongMixedSequenceAlwaysHandsOutTheFirstFreeCopy) {
  engine::GameObject& holder = scene_.CreateObject("holder");
  // A fixed start value makes a failing step number repeatable.
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so eight are dropped before the
    // remainder is taken; `n` must not be zero.
    return (state >> 8) % n;
  };
  for (int step = 0; step < 400; ++step) {
    // Read anew at each step, because a take with no free copy adds one to the list.
    const std::vector<engine::GameObject*> copies = CopiesKeyed("Item");
    engine::GameObject* copy = copies[next(static_cast<std::uint32_t>(copies.size()))];
    switch (next(5)) {
      case 0:
        pool_->PutBack(*copy);
        break;
      case 1:
        copy->SetActive(false);
        break;
      case 2:
        // Changes whether the copies under the holder are live but not their own flags, so it must
        // not change which copy is expected.
        holder.SetActive(!holder.activeSelf());
        break;
      case 3:
        copy->SetParent(copy->parent() == &holder ? pool_->root() : &holder, false);
        break;
      default: {
        engine::GameObject* expected = nullptr;
        for (engine::GameObject* c : copies) {
          if (!c->activeSelf()) {
            expected = c;
            break;
          }
        }
        engine::GameObject* got = pool_->GetPooledObject("Item", nullptr, true, false);
        // No free copy means the pool had to grow, and the new copy is the last entry once the
        // call has returned.
        if (expected != nullptr)
          ASSERT_EQ(got, expected) << "step " << step;
        else
          ASSERT_EQ(got, pool_->pooledObjects.back().object.get()) << "step " << step;
      }
    }
  }
}

TEST_F(ObjectPoolerTest, FirstFreeCopyAfterEntriesWereRemovedFromTheList) {
  const std::vector<engine::GameObject*> pieces = CopiesKeyed("Item");
  TakePiece();
  TakePiece();
  std::erase_if(pool_->pooledObjects, [&](const ObjectPooler::PooledObject& entry) {
    return entry.object.get() == pieces[0] || entry.object.get() == pieces[1];
  });
  // With two entries erased, the third piece moves from index 2 to index 0; a search that still
  // skipped two places would miss it.
  EXPECT_EQ(&TakePiece().gameObject(), pieces[2]);
}

TEST_F(ObjectPoolerTest, PutBackResetsThePieceAnimatedPartScale) {
  Item& piece = TakePiece();
  piece.transform().GetChild(0)->localScale = {0.3f, 0.3f, 1.0f};
  pool_->PutBack(piece.gameObject());
  // Checked before the piece is taken again, so the reset from 0.3 to 1 has to happen in PutBack.
  EXPECT_EQ(piece.transform().GetChild(0)->localScale, engine::Vec3::One());
}

TEST(ObjectPoolerKinds, HoldsAPieceOfEveryKindALevelCanName) {
  testing::ScopedLogCapture logs;
  engine::Scene scene;
  SceneSettings settings = testing::SmallPoolSettings();
  settings.specialPieces = {1, false};
  ObjectPooler& pool = BuildPool(scene, settings);
  // The name of each kind is also its pool key, so a kind in this range without a pool entry under
  // that name gives nullptr and ends the test.
  for (std::int32_t kind = 1; kind < kItemsTypesCount; ++kind) {
    const std::string key(ItemsTypeName(static_cast<ItemsTypes>(kind)));
    engine::GameObject* object = pool.GetPooledObject(key, nullptr, true, false);
    ASSERT_NE(object, nullptr) << key;
    const Item* piece = object->GetComponent<Item>();
    ASSERT_NE(piece, nullptr) << key;
    EXPECT_EQ(piece->currentType, static_cast<ItemsTypes>(kind)) << key;
    EXPECT_NE(object->transform().Find("Sprite/Kind"), nullptr) << key;
  }
}

TEST(ObjectPoolerGrowth, DoesNotGrowWithoutExpansion) {
  testing::ScopedLogCapture logs;
  engine::Scene scene;
  SceneSettings settings = testing::SmallPoolSettings();
  settings.pieces = {1, false};
  ObjectPooler& pool = BuildPool(scene, settings);
  EXPECT_NE(pool.GetPooledObject("Item", nullptr, true, false), nullptr);
  EXPECT_EQ(pool.GetPooledObject("Item", nullptr, true, false), nullptr);
  // One piece and six effects; the refused request left no extra entry.
  EXPECT_EQ(pool.pooledObjects.size(), 7u);
}

}  // namespace
}  // namespace duomatch
