/*
 * Checks the two things an Animator keeps: a record of the requests made to it and the values
 * those requests leave behind. The two are separate, so clearing the record leaves the values
 * alone, while Rebind resets values, state and playback and is itself recorded as a request. The
 * record is bounded and gives up its oldest entries, and these tests work out from the total
 * number of requests which ones must remain. Each test starts with a fresh scene holding one
 * animator and calls it directly, without running a frame.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.h"
#include "engine/scene.h"

namespace duomatch::engine {
namespace {

using Kind = Animator::RequestKind;

class AnimatorTest : public ::testing::Test {
 protected:
  // The scene must be declared before the animator, whose initialiser creates an object in it;
  // members are initialised in the order they are declared.
  Scene scene;
  Animator& animator = scene.CreateObject("piece").AddComponent<Animator>();
};

TEST_F(AnimatorTest, RecordsEveryRequestInOrder) {
  animator.Rebind();
  animator.ResetTrigger("disappear");
  animator.SetBool("package_idle", true);
  animator.SetFloat("ingredient_offset", 0.25f);
  animator.SetInteger("level", 3);
  animator.SetTrigger("stop");
  animator.Play("Fall");
  animator.StopPlayback();
  // Each entry holds a kind, a name and a number. Requests without a name have an empty one, those
  // without a value have 0, and a bool is stored as 0 or 1.
  EXPECT_EQ(animator.requests(), (std::vector<Animator::Request>{
                                     {Kind::Rebind, "", 0},
                                     {Kind::ResetTrigger, "disappear", 0},
                                     {Kind::SetBool, "package_idle", 1},
                                     {Kind::SetFloat, "ingredient_offset", 0.25f},
                                     {Kind::SetInteger, "level", 3},
                                     {Kind::SetTrigger, "stop", 0},
                                     {Kind::Play, "Fall", 0},
                                     {Kind::StopPlayback, "", 0},
                                 }));
  animator.SetTrigger("destroy");
  EXPECT_EQ(animator.RequestNames(Kind::SetTrigger), (std::vector<std::string>{"stop", "destroy"}));
  animator.ClearRequests();
  EXPECT_TRUE(animator.requests().empty());
  EXPECT_TRUE(animator.IsTriggerSet("destroy")) << "clearing the record keeps the values";
}

TEST_F(AnimatorTest, RecordKeepsTheLatestRequestsWithinItsLimit) {
  // Enough requests to overflow the record several times, with 3 extra so that the total is no
  // exact multiple of the limit.
  const std::size_t total = 5 * Animator::kRecordLimit + 3;
  for (std::size_t i = 0; i < total; ++i)
    animator.SetInteger("step", static_cast<int>(i));
  // The size may lie anywhere from the limit to twice the limit, so the first number kept is total
  // minus size. If the limit were 4, there would be 23 requests, and a record of 6 would have to
  // hold 17 to 22.
  const auto& kept = animator.requests();
  ASSERT_GE(kept.size(), Animator::kRecordLimit);
  EXPECT_LE(kept.size(), 2 * Animator::kRecordLimit);
  // The newest requests, in order, up to the last one.
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i].value, static_cast<float>(total - kept.size() + i));
  EXPECT_EQ(animator.GetInteger("step"), static_cast<int>(total - 1));
}

TEST_F(AnimatorTest, RecordKeepsEachRequestsNameThroughManyNewNames) {
  // Every request under a name of its own, so that old names must be let go while the
  // kept requests still read theirs; one name comes back now and then.
  const std::size_t total = 7 * Animator::kRecordLimit + 5;
  // Every tenth request reuses one name and the others each bring a new one, so a returning name
  // is mixed with names that are used once and can be dropped.
  for (std::size_t i = 0; i < total; ++i) {
    if (i % 10 == 0)
      animator.SetTrigger("again");
    else
      animator.SetInteger("n" + std::to_string(i), static_cast<int>(i));
  }
  const auto& kept = animator.requests();
  ASSERT_GE(kept.size(), Animator::kRecordLimit);
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // Turns a place in the record back into the number of the request. Number 20 must then read as
    // the trigger and number 21 as n21 with the value 21.
    const std::size_t i = total - kept.size() + k;
    if (i % 10 == 0) {
      EXPECT_EQ(kept[k], (Animator::Request{Kind::SetTrigger, "again", 0})) << i;
    } else {
      EXPECT_EQ(kept[k], (Animator::Request{Kind::SetInteger, "n" + std::to_string(i),
                                            static_cast<float>(i)}))
          << i;
    }
  }
}

TEST_F(AnimatorTest, KeepsCurrentValuesUntilRebind) {
  // A name that was never set reads as false instead of failing.
  EXPECT_FALSE(animator.GetBool("glow"));
  animator.SetBool("glow", true);
  animator.SetFloat("speed", 2);
  animator.SetInteger("n", -4);
  animator.SetTrigger("stop");
  animator.SetTrigger("destroy");
  // Resetting one trigger must leave the other set, as the two checks further down show.
  animator.ResetTrigger("stop");
  EXPECT_TRUE(animator.GetBool("glow"));
  EXPECT_EQ(animator.GetFloat("speed"), 2);
  EXPECT_EQ(animator.GetInteger("n"), -4);
  EXPECT_FALSE(animator.IsTriggerSet("stop"));
  EXPECT_TRUE(animator.IsTriggerSet("destroy"));
  // One name per type: a bool does not answer for a float of the same name.
  EXPECT_EQ(animator.GetFloat("glow"), 0);

  animator.SetBool("glow", false);
  EXPECT_FALSE(animator.GetBool("glow"));

  // Values survive disabling the component or deactivating the object.
  animator.SetEnabled(false);
  animator.gameObject().SetActive(false);
  EXPECT_EQ(animator.GetFloat("speed"), 2);

  animator.Rebind();
  EXPECT_EQ(animator.GetFloat("speed"), 0);
  EXPECT_FALSE(animator.IsTriggerSet("destroy"));
}

TEST_F(AnimatorTest, PlayAndStopPlayback) {
  animator.defaultState = "Idle";
  EXPECT_EQ(animator.currentState(), "Idle");
  // Playback is stopped first so that Play can be seen to clear the stop as well as change the
  // state.
  animator.StopPlayback();
  EXPECT_TRUE(animator.playbackStopped());
  animator.Play("Destroy");
  EXPECT_EQ(animator.currentState(), "Destroy");
  EXPECT_FALSE(animator.playbackStopped());
  animator.StopPlayback();
  // Rebind has two things to undo here, the played state and the stop made just before it.
  animator.Rebind();
  EXPECT_EQ(animator.currentState(), "Idle");
  EXPECT_FALSE(animator.playbackStopped());
}

}  // namespace
}  // namespace duomatch::engine
