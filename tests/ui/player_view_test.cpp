/*
 * Checks the two player panels: names, mover labels, score count-up, missed-turn dots, fading of
 * the waiting seat, and the profile picture. Most tests start a table and change a player, then
 * read the panel that follows that seat; seat 0 is the local player's panel and seat 1 the
 * opponent's. Some results are there at once, such as names and dots, while scores, slides and
 * fades need simulated time. Picture requests stay pending in a fake fetcher until the test
 * settles and delivers them, which lets a test look at the panel before the answer arrives.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "ui/alpha_adjuster.h"
#include "ui/hud_fixture.h"
#include "ui/player_view.h"
#include "ui/rect_lerper.h"
#include "ui/skips_view.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::HudTest;

class PlayerViewTest : public HudTest {
 protected:
  PlayerView& mine() const { return *objects_.myPlayer; }
  PlayerView& theirs() const { return *objects_.opponent; }
  // Lists the sprite names in the order of the dots, so one comparison covers the whole row.
  std::vector<std::string> Dots(const PlayerView& view) const {
    std::vector<std::string> out;
    for (const auto& dot : view._skips->skipImages)
      out.push_back(dot->sprite);
    return out;
  }
};

TEST_F(PlayerViewTest, LongNamesAreShortenedToTheCharacterLimit) {
  struct Case {
    const char* name;
    std::int32_t limit;
    std::optional<std::string> text;
    std::string shown;
  };
  // A text longer than the limit keeps limit minus three characters and gets three dots: with a
  // limit of 9, ten-letter "Alexandria" keeps 6. The Devanagari name has 15 code points, vowel
  // signs included, and also keeps 6. With a limit of 1 nothing is kept, and the dots stay
  // although they exceed the limit.
  const Case cases[] = {
      {"no name", 9, std::nullopt, ""},
      {"empty", 9, "", ""},
      {"short", 9, "Ravi", "Ravi"},
      {"exactly the limit", 9, "Alexandra", "Alexandra"},
      {"one over", 9, "Alexandria", "Alexan..."},
      {"twelve characters", 9, "Christopherr", "Christ..."},
      {"Devanagari counts characters, not bytes", 9, "सुरेशकुमारशर्मा", "सुरेशक..."},
      {"a limit that leaves room for the dots only", 3, "Anand", "..."},
      {"a limit below the dots", 1, "Anand", "..."},
  };
  for (const Case& c : cases) {
    theirs().CharLimit = c.limit;
    EXPECT_EQ(theirs().GetEllipsedText(c.text), c.shown) << c.name;
  }
}

TEST_F(PlayerViewTest, TheOpponentsNameIsShortenedAndTheOwnPanelKeepsItsText) {
  ASSERT_TRUE(StartTable());
  EXPECT_EQ(theirs().name_text->text, "Them");
  player(1).SetName("Christopherr");
  EXPECT_EQ(theirs().name_text->text, "Christ...");
  // The local panel shows "You" whatever name the seat is given.
  player(0).SetName("Somebody Else");
  EXPECT_EQ(mine().name_text->text, "You");
}

TEST_F(PlayerViewTest, MoverLabelsBySeatAndLanguage) {
  struct Case {
    const char* name;
    int language;
    std::int32_t seat;
    std::string text;
    std::string high;
    float margin;
  };
  // Read before any label is written, and used as the base for both panels.
  const float start = mine().startMargin;
  const Case cases[] = {
      {"English, first", 0, 0, "1   Mover", "st", start},
      {"English, second", 0, 1, "2    Mover", "nd", start - 4},
      {"Hindi, first", 1, 0, "पहली चाल", "", start},
      {"Hindi, second", 1, 1, "दूसरी चाल", "", start - 4},
  };
  for (const Case& c : cases) {
    LanguageTranslator::Instance().languageKey.store(c.language);
    PlayerView& view = c.seat == 0 ? mine() : theirs();
    // Emptied first, so that text from an earlier row or from the scene cannot pass as the result.
    view.mover_text->text.clear();
    view.mover_text_high->text.clear();
    Player seat;
    seat.seatIndex = c.seat;
    view.UpdateMoverText(seat);
    EXPECT_EQ(view.mover_text->text, c.text) << c.name;
    // The ordinal ending is a separate raised label. The Hindi texts have none, so it must be
    // cleared and not left at "st" or "nd".
    EXPECT_EQ(view.mover_text_high->text, c.high) << c.name;
    // The opponent's panel is updated twice in this loop and must show start - 4 both times;
    // subtracting from the current margin would give start - 8 the second time.
    EXPECT_EQ(view.mover_text_high->margin.left, c.margin) << c.name;
  }
}

TEST_F(PlayerViewTest, ScoreCountsUpOverHalfASecondFromTheShownScore) {
  ASSERT_TRUE(StartTable());
  player(0).SetScore(40);
  // Halfway through the half second the score must be strictly between the two ends, and the text
  // must match the running value.
  Seconds(0.25);
  EXPECT_GT(mine().currentScore, 0);
  EXPECT_LT(mine().currentScore, 40);
  EXPECT_EQ(mine().score_text->text, std::to_string(mine().currentScore));
  const std::int32_t shown = mine().currentScore;
  // A new score cancels the running count and goes on from what is shown.
  player(0).SetScore(10);
  Frames(1);
  // One frame later the value may only have moved from the shown score towards 10. A count
  // restarted at 0 would fall below 10, and the old count still running would rise above the shown
  // value.
  EXPECT_LE(mine().currentScore, shown);
  EXPECT_GE(mine().currentScore, 10);
  Seconds(0.5);
  EXPECT_EQ(mine().currentScore, 10);
  EXPECT_EQ(mine().score_text->text, "10");
}

TEST_F(PlayerViewTest, MissedTurnsRedTheDotsAndTheThirdIsASkull) {
  const SkipSprites& s = mine()._skips->skipScriptable;
  struct Case {
    const char* name;
    bool myPanel;
    std::vector<std::int32_t> counts;
    std::vector<std::string> dots;
  };
  // Each count reddens the dots up to that number, so 3 at once fills the row just as 1, 2, 3
  // does. The skull stands for a count of exactly three: with 5 the last dot is plain red. A lower
  // count does not turn dots back.
  const Case cases[] = {
      {"one for me", true, {1}, {s.redDot, s.blueDot, s.blueDot}},
      {"three for me", true, {1, 2, 3}, {s.redDot, s.redDot, s.blueSkull}},
      {"three at once for them", false, {3}, {s.redDot, s.redDot, s.purpleSkull}},
      {"a lower count keeps the dots above it", false, {2, 1}, {s.redDot, s.redDot, s.purpleDot}},
      {"more than there are dots", true, {5}, {s.redDot, s.redDot, s.redDot}},
  };
  for (const Case& c : cases) {
    // Red dots stay red, so every row needs fresh panels.
    Rebuild(1080, 1920);
    ASSERT_TRUE(StartTable()) << c.name;
    Player& seat = player(c.myPanel ? 0 : 1);
    for (std::int32_t count : c.counts)
      seat.SetSkips(count);
    const PlayerView& view = c.myPanel ? mine() : theirs();
    EXPECT_EQ(Dots(view), c.dots) << c.name;
    // The stored count follows the latest value even where the dots do not, as with 2 followed by
    // 1.
    EXPECT_EQ(view._skips->_skips, c.counts.back()) << c.name;
  }
}

TEST_F(PlayerViewTest, SkipsSlideOutForTheirDurationWhenShown) {
  ASSERT_TRUE(StartTable());
  SkipsView& dots = *theirs()._skips;
  RectLerper& slide = *dots._rectLerper;
  const engine::Vec2 rest = slide.default_position;
  ASSERT_TRUE(theirs().info_button->Click());
  EXPECT_FALSE(dots.isLerpCompleted);
  // The countdown starts at the full duration, before any frame has taken time off it.
  EXPECT_EQ(dots.timeRemaining, static_cast<float>(dots.skipDuration));
  Seconds(1);
  EXPECT_EQ(slide._rectTransform->anchoredPosition(), slide._target);
  // The second already spent plus the full duration leaves about one second for sliding out and
  // back.
  Seconds(dots.skipDuration);
  EXPECT_EQ(slide._rectTransform->anchoredPosition(), rest);
  EXPECT_TRUE(dots.isLerpCompleted);
  EXPECT_EQ(dots.timeRemaining, 0);
}

TEST_F(PlayerViewTest, TheWaitingSeatFadesToThreeTenths) {
  ASSERT_TRUE(StartTable());
  // With an empty list the loop over the opponent's fades would pass without checking anything.
  ASSERT_FALSE(theirs().alphaAdjusters.empty());
  theirs().SetInactiveMover();
  mine().SetActiveMover();
  Seconds(2);
  for (const auto& fade : theirs().alphaAdjusters)
    EXPECT_NEAR(fade->graphic->color.a, 0.3f, 0.01f) << fade->gameObject().name();
  for (const auto& fade : mine().alphaAdjusters)
    EXPECT_EQ(fade->graphic->color.a, 1.0f) << fade->gameObject().name();
}

TEST_F(PlayerViewTest, ProfilePictureIsFetchedByAddressAndShownOnSuccess) {
  ASSERT_TRUE(StartTable());
  EXPECT_TRUE(fetcher_.Pending().empty());  // the table gave no addresses
  player(1).profileUrl = "https://pictures.example/them.png";
  // Setting the address alone notifies nobody; the name change makes the panel read the seat again
  // and find it.
  player(1).SetName("Them Again");
  ASSERT_EQ(fetcher_.Pending().size(), 1u);
  EXPECT_EQ(fetcher_.Pending()[0].url, "https://pictures.example/them.png");
  // The panel is active, so the request goes out at once and no load is left waiting. The
  // picture's holder stays hidden until the answer comes.
  EXPECT_FALSE(theirs().startLoadingProfile);
  EXPECT_FALSE(theirs().profile_Holder->activeSelf());
  ASSERT_TRUE(fetcher_.Succeed(fetcher_.Pending()[0].id, {0x89, 'P', 'N', 'G'}));
  // Settling a request and handing over its result are separate steps; the panel reacts to the
  // second one.
  fetcher_.DeliverCompleted();
  EXPECT_TRUE(theirs().profile_Holder->activeSelf());
  EXPECT_EQ(theirs().profile_image->sprite, "https://pictures.example/them.png");
}

TEST_F(PlayerViewTest, AFailedPictureGoesToTheDebugLogAndAnEmptyAddressLoadsNothing) {
  ASSERT_TRUE(StartTable());
  player(1).profileUrl = "https://pictures.example/gone.png";
  player(1).SetName("Them Again");
  ASSERT_EQ(fetcher_.Pending().size(), 1u);
  ASSERT_TRUE(fetcher_.Fail(fetcher_.Pending()[0].id, "HTTP 404"));
  fetcher_.DeliverCompleted();
  // A failure ends in the log with the fetcher's message, and the holder stays hidden.
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "HTTP 404"));
  EXPECT_FALSE(theirs().profile_Holder->activeSelf());

  // The failed request has been delivered, so anything pending after this would come from the
  // empty address.
  player(1).profileUrl.clear();
  player(1).SetName("Them Once More");
  EXPECT_TRUE(fetcher_.Pending().empty());
}

TEST_F(PlayerViewTest, APictureForAnInactivePanelWaitsUntilItIsShown) {
  ASSERT_TRUE(StartTable());
  theirs().gameObject().SetActive(false);
  player(1).profileUrl = "https://pictures.example/later.png";
  player(1).SetName("Later");
  EXPECT_TRUE(fetcher_.Pending().empty());
  // The flag remembers the load that an inactive panel could not start.
  EXPECT_TRUE(theirs().startLoadingProfile);
  // Activation alone sends the request, without a frame in between, and clears the flag.
  theirs().gameObject().SetActive(true);
  ASSERT_EQ(fetcher_.Pending().size(), 1u);
  EXPECT_FALSE(theirs().startLoadingProfile);
}

TEST_F(PlayerViewTest, TappingThePictureOpensTheProfileAtTheHost) {
  ASSERT_TRUE(StartTable());
  ASSERT_TRUE(theirs().profile_button->Click());
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "On Profile Click them"));
  const auto calls = host_.CallsTo("showProfileDialog");
  ASSERT_EQ(calls.size(), 1u);
  // The host receives the lower-case id "them", not the display name "Them" shown on the panel.
  EXPECT_EQ(std::get<std::string>(calls[0].args.at(0)), "them");
}

}  // namespace
}  // namespace duomatch
