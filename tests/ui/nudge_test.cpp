/*
 * Checks the three kinds of hint shown during a match: the bottom nudge that teaches or reports a
 * wrong move, the turn caption, and the large picture nudge. Turns arrive as host events through
 * TurnOf, while other tests call the nudge controller directly and then step time to catch a slide
 * or fade at a known point. The saved match count decides whether the tutorial appears, and the
 * language key decides texts and pictures, so both must be set before the call under test.
 * Placement tests compare positions as screen heights measured from the top.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/game_properties.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/prefs_manager.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "ui/hud_fixture.h"
#include "ui/nudge_controller.h"
#include "ui/orientation_game_camera_handle.h"
#include "ui/rect_lerper.h"

namespace duomatch {
namespace {

using engine::Vec2;
using testing::HudTest;

const char* const kTutorialText =
    "Swap two neighbouring pieces to match three or more of the same colour";

// BottomOut and BottomIn compare positions exactly, so both are false while the nudge is sliding.
// A test must let the slide end before asking either one.
class NudgeTest : public HudTest {
 protected:
  NudgeController& nudges() const { return *hud_.nudgeController; }
  RectLerper& bottom() const { return *nudges().bottomNudge; }
  bool BottomOut() const { return bottom()._rectTransform->anchoredPosition() == bottom()._target; }
  bool BottomIn() const {
    return bottom()._rectTransform->anchoredPosition() == bottom().default_position;
  }
  // A turn start for `seat`, delivered through the host and run to its end.
  void TurnOf(std::int32_t seat) {
    // The seat whose turn it is travels in the "nt" field; the frames that follow let the event
    // take effect before the index is read.
    SendEvent(1012, nlohmann::json{{"data", {{"nt", seat}}}}.dump());
    Frames(10);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(GameProperties::currTurnIndex, seat);
  }
  // The screen height of a world point, measured from the top.
  float ScreenFromTop(engine::Vec3 world) const {
    const engine::Camera& camera = *controller().mainCamera.load();
    // Screen points count upwards from the bottom edge, so the height is subtracted to measure
    // downwards as the layout does.
    return static_cast<float>(engine::Screen::height()) - camera.WorldToScreenPoint(world).y;
  }
};

TEST_F(NudgeTest, TheFirstMatchOnADeviceTeachesAtItsFirstOwnTurnOnly) {
  ASSERT_TRUE(StartTable());
  // The opponent starts, which must neither count the match nor use up the lesson.
  TurnOf(1);
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 0);
  EXPECT_TRUE(BottomIn());

  TurnOf(0);
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 1);
  EXPECT_FALSE(nudges().isFirstMove);
  EXPECT_TRUE(nudges().tutorial->activeSelf());
  EXPECT_FALSE(nudges().textOnly->activeSelf());
  EXPECT_EQ(nudges().tutorialText->text, kTutorialText);
  // The checks fall at about 1, 3 and 4 s after the turn: out, still out, and back in.
  Seconds(1);
  EXPECT_TRUE(BottomOut());
  Seconds(2);  // about 3 s out
  EXPECT_TRUE(BottomOut());
  Seconds(1);
  EXPECT_TRUE(BottomIn());

  // A second own turn in the same match must leave the count at 1 and the nudge in place.
  TurnOf(1);
  TurnOf(0);
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 1);
  Seconds(0.5);
  EXPECT_TRUE(BottomIn());
}

TEST_F(NudgeTest, TheSecondMatchCountsButDoesNotTeach) {
  // One match is already on record, so this one becomes number 2 and the tutorial stays off.
  PrefsManager::SaveInt(PrefsManager::MATCH_COUNT, 1);
  ASSERT_TRUE(StartTable());
  TurnOf(0);
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 2);
  EXPECT_FALSE(nudges().tutorial->activeSelf());
  Seconds(0.5);
  EXPECT_TRUE(BottomIn());
}

TEST_F(NudgeTest, AWrongMoveShowsForFourSeconds) {
  nudges().ShowBottomNudge(NudgeType::TextOnly);
  EXPECT_TRUE(nudges().textOnly->activeSelf());
  EXPECT_FALSE(nudges().tutorial->activeSelf());
  EXPECT_EQ(nudges().wrongText->text, "Wrong Move");
  // Still out at 4.1 s and back by 4.7 s, which leaves 0.6 s for the rest of the hold and the
  // slide home.
  Seconds(4.1);
  EXPECT_TRUE(BottomOut());
  Seconds(0.6);
  EXPECT_TRUE(BottomIn());
  EXPECT_EQ(PrefsManager::GetInt(PrefsManager::MATCH_COUNT), 0);
}

TEST_F(NudgeTest, OtherTypesShowNothingAtTheBottom) {
  for (NudgeType type : {NudgeType::yourTurn, NudgeType::opponentTurn, NudgeType::gameOver}) {
    nudges().ShowBottomNudge(type);
    // Gives a slide started by mistake time to move the nudge away, so the check cannot pass
    // merely by being early.
    Seconds(0.5);
    EXPECT_TRUE(BottomIn()) << static_cast<int>(type);
  }
  EXPECT_FALSE(nudges().textOnly->activeSelf());
  EXPECT_FALSE(nudges().tutorial->activeSelf());
}

// Each turn start tells the HUD whose turn it is as it shows the clock.
TEST_F(NudgeTest, TheCaptionSaysWhoseTurnItIsInTheCurrentLanguage) {
  struct Case {
    const char* name;
    int language;
    std::int32_t turn;
    std::string caption;
  };
  const Case cases[] = {
      {"own turn", 0, 0, "Your turn"},
      {"opponent's turn", 0, 1, "Opponents turn"},
      {"opponent's turn in Hindi", 1, 1, "प्रतिद्वंद्वी की बारी"},
      {"own turn in Hindi", 1, 0, "आपकी बारी"},
  };
  ASSERT_TRUE(StartTable());
  for (const Case& c : cases) {
    // Set before the turn arrives, because the caption is written at the turn start. Rows two and
    // three are both the opponent's turn, so the text must be renewed even when only the language
    // has changed.
    LanguageTranslator::Instance().languageKey.store(c.language);
    TurnOf(c.turn);
    EXPECT_EQ(nudges().turnNudge->text, c.caption) << c.name;
  }
}

TEST_F(NudgeTest, TheCaptionFadesOutAndBackInWhenShownAndOutWhenHidden) {
  engine::TextLabel& caption = *nudges().turnNudge;
  // Starts fully visible so that the fade out can be observed.
  caption.color.a = 1;
  nudges().ShowTurnNudge(true, true);
  // Showing takes two fades: near 0 at 0.15 s, then back to full by 0.35 s. The tolerance allows
  // for the turning point falling between frames.
  Seconds(0.15);
  EXPECT_NEAR(caption.color.a, 0, 0.07f);
  Seconds(0.2);
  EXPECT_EQ(caption.color.a, 1);
  nudges().ShowTurnNudge(false, true);
  // Hiding only fades out, so 0.2 s is enough even though the second call replaced a fade that had
  // just begun.
  nudges().ShowTurnNudge(false, true);  // a running fade gives way
  Seconds(0.2);
  EXPECT_EQ(caption.color.a, 0);
}

TEST_F(NudgeTest, TheLargeNudgeTakesThePictureOfTheCurrentLanguage) {
  struct Case {
    const char* name;
    int language;
    NudgeType type;
    std::string picture;
  };
  // The order of the rows matters: the last one has no picture of its own and must still show the
  // Hindi one set by the row before.
  const Case cases[] = {
      {"English", 0, NudgeType::gameOver, "nudge_game_over_en"},
      {"Hindi", 1, NudgeType::gameOver, "nudge_game_over_hi"},
      {"no picture for the type keeps the last", 0, NudgeType::yourTurn, "nudge_game_over_hi"},
  };
  for (const Case& c : cases) {
    LanguageTranslator::Instance().languageKey.store(c.language);
    // No time passes before the check, so the picture has to be chosen within the call itself.
    nudges().ShowNudge(5, c.type, 0);
    EXPECT_EQ(nudges().nudgeImage->sprite, c.picture) << c.name;
  }
}

TEST_F(NudgeTest, TheCaptionSitsHalfwayBetweenTheTopPanelAndTheBoard) {
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {{"1080 x 1920", 1080, 1920}, {"720 x 1280", 720, 1280}};
  for (const Case& c : cases) {
    Rebuild(c.width, c.height);
    ASSERT_TRUE(StartTable()) << c.name;
    Seconds(2);
    nudges().ShowTurnNudge(true, true);
    const FieldBoard& board = *controller().field;
    const engine::Vec3 anchor = nudges().FieldRect->transform().position();
    // The upper limit is the field's middle raised by half its height plus 0.5 world units; a
    // field 8 units high would put it 4.5 above the anchor.
    const float aboveBoard =
        ScreenFromTop(anchor + engine::Vec3{0, 0.5f + board.GetFieldRect().height / 2, 0});
    // This rectangle is measured downwards from the top of the screen, so its largest y is the
    // panel's lower edge.
    const float panelBottom = hud_.cameraHandle->GetWorldRect(*hud_.cameraHandle->topPanel).yMax();
    // The HUD canvas is an overlay: its world units are screen pixels.
    const float caption =
        static_cast<float>(c.height) - nudges().turnNudge->transform().position().y;
    EXPECT_NEAR(caption, (panelBottom + aboveBoard) / 2, 0.5f) << c.name;
    // The midpoint alone would also match if panel and board overlapped; these two checks require
    // a real gap with the caption inside it.
    EXPECT_GT(caption, panelBottom) << c.name;
    EXPECT_LT(caption, aboveBoard) << c.name;

    // The large nudge's text block stands at the board's middle.
    nudges().ShowNudge(5, NudgeType::gameOver, 0);
    Seconds(0.5);  // grown in
    const float block =
        static_cast<float>(c.height) - nudges().nudgeTextTrans->transform().position().y;
    EXPECT_NEAR(block, ScreenFromTop(anchor), 0.5f) << c.name;
  }
}

// The caption stands by the board the match announced; no registered controller is asked.
TEST_F(NudgeTest, TheCaptionFollowsTheAnnouncedBoardWithNoControllerRegistered) {
  ASSERT_TRUE(StartTable());
  Seconds(2);
  engine::RectTransform& caption = *nudges().turnNudge->rectTransform();
  nudges().ShowTurnNudge(true, true);
  const Vec2 placed = caption.anchoredPosition();
  // Moved away on purpose, so that finding the old position again proves the second call placed
  // it.
  caption.SetAnchoredPosition({0, 0});
  {
    // The controller is unregistered for this block only.
    testing::UnregisteredController away(controller());
    nudges().ShowTurnNudge(true, true);
  }
  EXPECT_EQ(caption.anchoredPosition(), placed);
  // If the proper place were the origin, the comparison above would hold even without any
  // placement.
  EXPECT_NE(placed, Vec2(0, 0));
}

TEST_F(NudgeTest, TheCaptionStaysWhereItIsWithoutABoard) {
  // No table is started here, so there is no board to stand by and the position must remain
  // untouched.
  engine::RectTransform& caption = *nudges().turnNudge->rectTransform();
  const Vec2 before = caption.anchoredPosition();
  nudges().ShowTurnNudge(true, true);
  EXPECT_EQ(caption.anchoredPosition(), before);
}

}  // namespace
}  // namespace duomatch
