/*
 * Checks which value a counter writes into its label and when it writes it. The object's name
 * picks the value, which comes from the board's players, the match's move total or the stored
 * preferences. Each test changes that source, lets frames or real time pass, and reads the label
 * again. A label that still holds the scene text shows that the counter wrote nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/level_data.h"
#include "clock/clock_fixture.h"
#include "clock/counter.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "scene/clock_objects.h"

namespace duomatch {
namespace {

constexpr const char* kSceneText = "scene text";
constexpr double kDt = 1.0 / 60;

class CounterTest : public testing::ClockFixture {
 protected:
  engine::TextLabel& Label(Counter& counter) { return *counter.txt; }
};

struct SeatValues {
  int skips = 0;
  int score = 0;
  int moves = 0;
};

// An empty seat leaves that player out of the match, and an empty openLevel or storedScore leaves
// its preference unset. `want` is the label text straight after the counter is built.
struct CounterCase {
  const char* name;
  std::optional<SeatValues> seat0;
  std::optional<SeatValues> seat1;
  std::optional<int> openLevel;
  std::optional<int> storedScore;  // under "Score" + the open level
  const char* want;
};

TEST_F(CounterTest, ObjectNameSelectsTheValue) {
  const SeatValues first{1, 120, 3};
  const SeatValues second{2, 45, 4};
  const CounterCase cases[] = {
      {"SkipLimit", first, second, {}, {}, "1/3"},
      {"SecondPlayerSkipLimit", first, second, {}, {}, "2/3"},
      {"Score", first, second, {}, {}, "120"},
      {"SecondPlayerScore", first, second, {}, {}, "45"},
      // 10 moves per seat: 10 - 3 - 1.
      {"Limit", first, second, {}, {}, "6"},
      {"SecondPlayerLimit", first, second, {}, {}, "5"},
      {"BestScore", first, second, 4, 900, "Best score:900"},
      {"BestScore", first, second, {}, {}, "Best score:0"},
      {"Level", first, second, 4, {}, "4"},
      {"Level", {}, {}, {}, {}, "0"},
      {"Other", first, second, 4, 900, kSceneText},
      // A seat without a player leaves the scene's text.
      {"SecondPlayerScore", first, {}, {}, {}, kSceneText},
      {"SkipLimit", {}, second, {}, {}, kSceneText},
      {"Limit", {}, second, {}, {}, kSceneText},
  };
  for (const CounterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Players and preferences are wiped for each row, so a value the row leaves out is really
    // absent and not left over from the row before.
    board().players.clear();
    board().Game.totalMovesCount = 10;
    prefs_.DeleteAll();
    for (auto [seat, values] : {std::pair{0, c.seat0}, std::pair{1, c.seat1}}) {
      if (!values)
        continue;
      // operator[] creates the player here, so a seat skipped above has no entry at all.
      Player& player = board().players[seat];
      player.seatIndex = seat;
      player.SetSkips(values->skips);
      player.SetScore(values->score);
      player.SetMoveCount(values->moves);
    }
    if (c.openLevel)
      prefs_.SetInt("OpenLevel", *c.openLevel);
    if (c.storedScore)
      prefs_.SetInt("Score" + std::to_string(c.openLevel.value_or(0)), *c.storedScore);

    // No frame runs before the check, so the counter has to fill its label while it is being
    // built.
    Counter& counter = BuildCounter(*scene_, *canvas_, c.name, kSceneText);
    EXPECT_EQ(Label(counter).text, c.want);
    scene_->Destroy(counter.gameObject());
    Frame(kDt);
  }
}

TEST_F(CounterTest, LimitShowsMovesLeftAndResetsTheLabelOnlyInMoveLimitedPlay) {
  struct Case {
    LIMIT limit;
    const char* want;
    engine::Vec3 scale;
    engine::Color color;
  };
  const engine::Vec3 scaled{2, 2, 1};
  // With 10 moves per seat and none made, 10 - 0 - 1 gives "9". Under a time limit, text, scale
  // and colour must all stay as the test left them.
  const Case cases[] = {
      {LIMIT::MOVES, "9", engine::Vec3::One(), engine::Color::White()},
      {LIMIT::TIME, kSceneText, scaled, engine::Color::Red()},
  };
  SeatPlayers(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.limit));
    board().limitType = c.limit;
    Counter& counter = BuildCounter(*scene_, *canvas_, "Limit", kSceneText);
    // Set after the build, so only a later refresh can undo it; the 0.6 s run below is long enough
    // for one.
    Label(counter).transform().localScale = scaled;
    Label(counter).color = engine::Color::Red();
    Run(0.6, kDt);
    EXPECT_EQ(Label(counter).text, c.want);
    EXPECT_EQ(Label(counter).transform().localScale, c.scale);
    EXPECT_EQ(Label(counter).color, c.color);
    scene_->Destroy(counter.gameObject());
    Frame(kDt);
  }
}

TEST_F(CounterTest, RefreshesEveryHalfSecondOfGameTime) {
  SeatPlayers(10);
  board().players.at(0).SetScore(10);
  Counter& counter = BuildCounter(*scene_, *canvas_, "Score", kSceneText);
  ASSERT_EQ(Label(counter).text, "10");
  board().players.at(0).SetScore(20);
  // 24 frames stay short of the half second; the 12 frames after the check bring the total to 0.6
  // s and pass it.
  Run(0.4, kDt);
  EXPECT_EQ(Label(counter).text, "10");
  Run(0.2, kDt);
  EXPECT_EQ(Label(counter).text, "20");
  // Real time alone does not refresh it.
  board().players.at(0).SetScore(30);
  PassRealTimeOnly(2);
  Frame(kDt);
  EXPECT_EQ(Label(counter).text, "20");
}

TEST_F(CounterTest, DisabledCounterStopsRefreshingAndRefreshesWhenEnabledAgain) {
  SeatPlayers(10);
  Counter& counter = BuildCounter(*scene_, *canvas_, "Score", kSceneText);
  counter.SetEnabled(false);
  board().players.at(0).SetScore(7);
  Run(2, kDt);
  EXPECT_EQ(Label(counter).text, "0");
  // The label is read without a frame in between, so enabling must refresh it directly.
  counter.SetEnabled(true);
  EXPECT_EQ(Label(counter).text, "7");
}

TEST_F(CounterTest, WithoutControllerOrLabelNothingIsWritten) {
  SeatPlayers(10);
  Counter& counter = BuildCounter(*scene_, *canvas_, "Score", kSceneText);
  // This counter has a name that selects a value but no label, so the frames below also exercise a
  // null `txt`.
  Counter& bare = scene_->CreateObject("Score", canvas_).AddComponent<Counter>();
  EXPECT_EQ(bare.txt, nullptr);
  scene_->Destroy(board().gameObject());
  Frame(kDt);
  board_ = nullptr;
  // The text acts as a marker: 1 s covers two refresh periods, and a write in either would replace
  // it.
  Label(counter).text = kSceneText;
  Run(1, kDt);
  EXPECT_EQ(Label(counter).text, kSceneText);
}

}  // namespace
}  // namespace duomatch
