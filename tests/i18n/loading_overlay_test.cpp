// The match controller's loading overlay is the first translated text a player sees.

#include <gtest/gtest.h>

#include "i18n/language_translator.h"
#include "i18n/translator_fixture.h"
#include "support/match_fixture.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

class LoadingOverlayTest : public testing::MatchFixture {
 protected:
  // A test may leave behind a translator with an empty table and the test fonts, so after the base
  // teardown one with the configured fonts is registered again.
  void TearDown() override {
    MatchFixture::TearDown();
    LanguageTranslator::Create(LoadFontAssets());
  }
};

TEST_F(LoadingOverlayTest, ShowsHindiBeforeTheHostChoosesALanguage) {
  Frames(1);
  ASSERT_TRUE(objects_.uiManager->loadingMenuShown);
  EXPECT_EQ(objects_.uiManager->loadingText, "खेल शुरू");
}

TEST_F(LoadingOverlayTest, IsEmptyWhenTheTableHasNoTranslation) {
  {
    // The translator reads the empty table while this folder is the root. The block then ends, so
    // BuildScene runs with the root reset while the translator keeps its empty table.
    const testing::ScopedTempAssets assets;
    assets.Write("Language", "{}");
    LanguageTranslator::Create(testing::TestFonts());
  }
  BuildScene();
  Frames(1);
  ASSERT_TRUE(objects_.uiManager->loadingMenuShown);
  EXPECT_EQ(objects_.uiManager->loadingText, "");
}

}  // namespace
}  // namespace duomatch
