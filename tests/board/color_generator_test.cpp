// The neighbour colour count and the random colour rule.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/color_generator.h"
#include "board/square.h"
#include "engine/random.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

struct AroundCase {
  const char* name;
  // A 5 x 5 board; the count is taken for colour 0 at the centre square (2, 2).
  std::vector<std::string> rows;
  std::int32_t count;
};

class MatchColorAroundTest : public ::testing::TestWithParam<AroundCase> {};

TEST_P(MatchColorAroundTest, CountsLikeTheGenerator) {
  BoardScene s;
  s.Build(LevelFromRows(GetParam().rows));
  EXPECT_EQ(s.At(2, 2).GetMatchColorAround(0), GetParam().count);
}

const AroundCase kAroundCases[] = {
    {"NothingAround", {"3 3 3 3 3", "3 3 3 3 3", "3 3 0 3 3", "3 3 3 3 3", "3 3 3 3 3"}, 0},
    {"TwoBelow", {"3 3 3 3 3", "3 3 3 3 3", "3 3 1 3 3", "3 3 0 3 3", "3 3 0 3 3"}, 2},
    {"OneBelow", {"3 3 3 3 3", "3 3 3 3 3", "3 3 1 3 3", "3 3 0 3 3", "3 3 3 3 3"}, 1},
    {"SecondBelowAlone", {"3 3 3 3 3", "3 3 3 3 3", "3 3 1 3 3", "3 3 3 3 3", "3 3 0 3 3"}, 1},
    {"TwoAbove", {"3 3 0 3 3", "3 3 0 3 3", "3 3 1 3 3", "3 3 3 3 3", "3 3 3 3 3"}, 2},
    {"TwoRight", {"3 3 3 3 3", "3 3 3 3 3", "3 3 1 0 0", "3 3 3 3 3", "3 3 3 3 3"}, 2},
    {"TwoLeft", {"3 3 3 3 3", "3 3 3 3 3", "0 0 1 3 3", "3 3 3 3 3", "3 3 3 3 3"}, 2},
    // A first neighbour of a later direction restarts the count.
    {"AboveRestartsBelow", {"3 3 3 3 3", "3 3 0 3 3", "3 3 1 3 3", "3 3 0 3 3", "3 3 0 3 3"}, 1},
    {"LeftForgetsAbove", {"3 3 0 3 3", "3 3 0 3 3", "3 0 1 3 3", "3 3 3 3 3", "3 3 3 3 3"}, 1},
    {"SecondAboveAddsToBelow",
     {"3 3 0 3 3", "3 3 3 3 3", "3 3 1 3 3", "3 3 0 3 3", "3 3 0 3 3"},
     3},
    {"Everywhere", {"0 0 0 0 0", "0 0 0 0 0", "0 0 1 0 0", "0 0 0 0 0", "0 0 0 0 0"}, 2},
    // Beyond a hole the second square still counts.
    {"PastAHole", {"3 3 3 3 3", "3 3 3 3 3", "3 3 1 3 3", "3 3 # 3 3", "3 3 0 3 3"}, 1},
    // Restrictions hide the neighbour on that side, and what lies past it.
    {"PastARestriction", {"3 3 3 3 3", "3 3 3 3 3", "3 3 v1 ^0 ^0", "3 3 3 3 3", "3 3 3 3 3"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Neighbours, MatchColorAroundTest, ::testing::ValuesIn(kAroundCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Around the centre: colours 0 and 1 would each complete a line, 2 and 3 would not.
const std::vector<std::string> kTwoExcluded = {"3 3 1 3 3", "3 3 1 3 3", "1 # 2 2 3", "3 3 0 3 3",
                                               "3 3 0 3 3"};
// The same with 2 on both right squares: three colours to avoid.
const std::vector<std::string> kThreeExcluded = {"3 3 1 3 3", "3 3 1 3 3", "1 # 2 2 2", "3 3 0 3 3",
                                                 "3 3 0 3 3"};

TEST(GenColorTest, AvoidsColoursThatWouldCompleteALine) {
  BoardScene s;
  s.Build(LevelFromRows(kTwoExcluded));
  std::set<std::int32_t> drawn;
  for (int i = 0; i < 200; ++i) {
    drawn.insert(ColorGenerator::GenColor(&s.At(2, 2), 6, -1, false));
  }
  EXPECT_EQ(drawn, (std::set<std::int32_t>{2, 3}));
}

TEST(GenColorTest, WithThreeColoursToAvoidTheFirstDrawStands) {
  BoardScene s;
  s.Build(LevelFromRows(kThreeExcluded));
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    engine::Rng().Seed(seed);
    engine::Random same(seed);
    EXPECT_EQ(ColorGenerator::GenColor(&s.At(2, 2), 6, -1, false), same.Range(0, 4)) << seed;
  }
}

TEST(GenColorTest, DrawsUniformlyWithoutASquare) {
  std::vector<int> seen(4, 0);
  engine::Rng().Seed(3);
  for (int i = 0; i < 4000; ++i) {
    const std::int32_t c = ColorGenerator::GenColor(nullptr, 6, -1, false);
    ASSERT_GE(c, 0);
    ASSERT_LE(c, 3);
    ++seen[static_cast<std::size_t>(c)];
  }
  for (int n : seen) {
    EXPECT_GT(n, 850);
    EXPECT_LT(n, 1150);
  }
}

TEST(GenColorTest, ExceptColourIsReturnedAsItIs) {
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    engine::Rng().Seed(seed);
    const std::int32_t first = engine::Random(seed).Range(0, 4);
    EXPECT_EQ(ColorGenerator::GenColor(nullptr, 6, first, false), first);
  }
}

}  // namespace
}  // namespace duomatch::testing
