/*
 * Sends language notices to a LocalizeTextMeshPro that sits beside a TextLabel, and checks the
 * text, font and size it leaves and the DevanagariFixup components it adds. SetLanguage merely
 * records a notice in the subscribed components; the label changes in their next Update, so the
 * tests call SetLanguage and then Frame. Enlargements and fix-ups add up over Hindi notices, and a
 * later switch to English does not undo them. A component is subscribed while it is enabled and
 * leaves the list when it is destroyed.
 */
#include "i18n/localize_text_mesh_pro.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "i18n/devanagari_fixup.h"
#include "i18n/translator_fixture.h"

namespace duomatch {
namespace {

constexpr float kSceneSize = 30;
// Added to the size once for each Hindi notice, so one notice gives 34 and two give 38.
constexpr float kIncrease = 4;

// One scene label ("scene text" in "default" at size 30) with its localiser.
class LabelTest : public testing::TranslatorTest {
 protected:
  // The translator is created before the component exists. The closing frame takes the component
  // through its first update before a test sends a notice; no notice has come yet, so the label
  // still shows the scene's values.
  void SetUp() override {
    TranslatorTest::SetUp();
    CreateTranslator();
    object_ = &scene_.CreateObject("Caption");
    label_ = &object_->AddComponent<engine::TextLabel>();
    label_->text = "scene text";
    label_->fontSize = kSceneSize;
    localizer_ = &object_->AddComponent<LocalizeTextMeshPro>();
    localizer_->key = "Your turn";
    localizer_->hindiTextSizeIncrease = kIncrease;
    Frame();
  }

  // What the host's parameter call does.
  static void SetLanguage(int key) { LanguageTranslator::Instance().SetLanguage(key); }
  void Frame() { scene_.Tick(1.0 / 60); }
  // Counts the fix-up components, since each Hindi notice adds another one instead of reusing the
  // first.
  std::size_t Fixups() const { return object_->GetComponents<DevanagariFixup>().size(); }

  // Declared before the scene, so it is destroyed after it and the virtual clock outlasts the
  // scene's objects.
  testing::ScopedVirtualClock clock_;
  engine::Scene scene_;
  engine::GameObject* object_ = nullptr;
  engine::TextLabel* label_ = nullptr;
  LocalizeTextMeshPro* localizer_ = nullptr;
};

// `fixups` and `size` are totals after the frame, not changes per notice.
struct LabelCase {
  const char* name;
  const char* key;
  std::vector<int> languages;  // set one after the other before one frame
  const char* text;
  const char* font;
  float size;
  std::size_t fixups;
};

class LabelNoticeTest : public LabelTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelNoticeTest, FixupAndSizeThenFontThenTextWhenTranslated) {
  const LabelCase& c = GetParam();
  localizer_->key = c.key;
  // The notices arrive with no frame between them, so they pile up. The single frame below must
  // apply each one in order: {1, 1} ends at 30 + 2 * 4 = 38 with two fix-ups, and {1, 0} ends in
  // English at 34 with one.
  for (int language : c.languages)
    SetLanguage(language);
  Frame();
  EXPECT_EQ(label_->text, c.text);
  EXPECT_EQ(label_->font, c.font);
  EXPECT_FLOAT_EQ(label_->fontSize, c.size);
  EXPECT_EQ(Fixups(), c.fixups);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, LabelNoticeTest,
    ::testing::Values(
        LabelCase{"English", "Your turn", {0}, "Your turn", "Latin", kSceneSize, 0},
        LabelCase{"Hindi", "Your turn", {1}, "आपकी बारी", "Deva", kSceneSize + kIncrease, 1},
        // Without an entry the scene text stays, but the Hindi steps still run.
        LabelCase{
            "HindiMissingKey", "No such key", {1}, "scene text", "Deva", kSceneSize + kIncrease, 1},
        LabelCase{"EnglishMissingKey", "No such key", {0}, "scene text", "Latin", kSceneSize, 0},
        LabelCase{
            "HindiTwice", "Your turn", {1, 1}, "आपकी बारी", "Deva", kSceneSize + 2 * kIncrease, 2},
        // Going back to English neither shrinks the label nor removes the fix-up.
        LabelCase{"HindiThenEnglish",
                  "Your turn",
                  {1, 0},
                  "Your turn",
                  "Latin",
                  kSceneSize + kIncrease,
                  1},
        LabelCase{"EnglishThenHindi",
                  "Your turn",
                  {0, 1},
                  "आपकी बारी",
                  "Deva",
                  kSceneSize + kIncrease,
                  1}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// Sending the notice must leave the label alone; text, size and fix-up change together in the
// frame that follows.
TEST_F(LabelTest, ChangesTheLabelOnlyInItsNextUpdate) {
  SetLanguage(1);
  EXPECT_EQ(label_->text, "scene text");
  EXPECT_EQ(Fixups(), 0u);
  Frame();
  EXPECT_EQ(label_->text, "आपकी बारी");
  EXPECT_FLOAT_EQ(label_->fontSize, kSceneSize + kIncrease);
  EXPECT_EQ(Fixups(), 1u);
}

// Between notices the label leaves the scene's Update walk; each notice brings it back
// for one Update.
TEST_F(LabelTest, RestsBetweenNoticesAndWakesForEach) {
  EXPECT_TRUE(localizer_->UpdateAsleep());
  SetLanguage(0);
  Frame();
  EXPECT_EQ(label_->text, "Your turn");
  EXPECT_TRUE(localizer_->UpdateAsleep());
  SetLanguage(1);
  Frame();
  EXPECT_EQ(label_->text, "आपकी बारी");
  EXPECT_TRUE(localizer_->UpdateAsleep());
}

// Gives the same totals as two notices in one frame, so the outcome does not depend on how notices
// fall into frames. It also shows that an applied notice is not applied again, which would enlarge
// the label further.
TEST_F(LabelTest, HindiNoticesInSeparateFramesEachEnlargeOnce) {
  SetLanguage(1);
  Frame();
  SetLanguage(1);
  Frame();
  EXPECT_FLOAT_EQ(label_->fontSize, kSceneSize + 2 * kIncrease);
  EXPECT_EQ(Fixups(), 2u);
}

// A notice sent while the component is disabled is lost, not postponed: enabling it again does not
// catch up, and the label waits for the next notice.
TEST_F(LabelTest, ADisabledLabelIsNotSubscribed) {
  localizer_->SetEnabled(false);
  SetLanguage(1);
  localizer_->SetEnabled(true);
  Frame();
  EXPECT_EQ(label_->text, "scene text");
  EXPECT_EQ(Fixups(), 0u);
  SetLanguage(1);
  Frame();
  EXPECT_EQ(label_->text, "आपकी बारी");
}

// Unlike the test above, the notice comes while the component is still subscribed. It is kept
// through the inactive frame and applied once, as the single fix-up shows.
TEST_F(LabelTest, ANoticeRecordedBeforeDisablingIsAppliedWhenLiveAgain) {
  SetLanguage(1);
  object_->SetActive(false);
  Frame();
  EXPECT_EQ(label_->text, "scene text");
  object_->SetActive(true);
  Frame();
  EXPECT_EQ(label_->text, "आपकी बारी");
  EXPECT_EQ(Fixups(), 1u);
}

TEST_F(LabelTest, KeepsTheFontWhenTheLanguageHasNone) {
  // Leaves just the English font at index 0, so language 1 has a translation but no font.
  LanguageTranslator::Instance().fonts.resize(1);
  SetLanguage(1);
  Frame();
  EXPECT_EQ(label_->font, "default");
  EXPECT_EQ(label_->text, "आपकी बारी");
}

// The object has no TextLabel, so even the fix-up, which would not need a translation, must not be
// added.
TEST_F(LabelTest, WithoutATextLabelANoticeChangesNothing) {
  engine::GameObject& bare = scene_.CreateObject("Bare");
  bare.AddComponent<LocalizeTextMeshPro>().key = "Your turn";
  Frame();
  SetLanguage(1);
  Frame();
  EXPECT_TRUE(bare.GetComponents<DevanagariFixup>().empty());
}

TEST_F(LabelTest, ADestroyedLabelLeavesTheNotificationList) {
  // Compared with the count taken before, because other subscribers may be on the static list.
  const std::size_t subscribed = LanguageTranslator::OnLanguageChanged.Count();
  scene_.Destroy(*object_);
  Frame();
  EXPECT_EQ(LanguageTranslator::OnLanguageChanged.Count(), subscribed - 1);
}

}  // namespace
}  // namespace duomatch
