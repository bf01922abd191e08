// The small sequence operations.

#include "board/linq_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/level_data.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "support/scoped_ports.h"

namespace duomatch {
namespace {

// Copies any range into a vector in iteration order, so results can be compared with == whatever
// type the function under test returns.
template <class View>
auto ToVector(View&& view) {
  std::vector<std::ranges::range_value_t<View>> out;
  for (auto&& value : view) {
    out.push_back(value);
  }
  return out;
}

TEST(NextRandomTest, UpToThreeElementsAlwaysGiveTheFirst) {
  engine::Rng().Seed(1);
  // Naming the vector type on the first element lets the other two lists be plain braces. With
  // one, two or three elements, each of the 50 draws must give 7, the element at index 0.
  for (const std::vector<int>& source : {std::vector<int>{7}, {7, 8}, {7, 8, 9}}) {
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(LinqUtilsCC::NextRandom(source), 7);
    }
  }
}

TEST(NextRandomTest, FourElementsFavourTheFirstAndNeverTheLastTwo) {
  engine::Rng().Seed(2);
  const std::vector<int> source{0, 1, 2, 3};
  std::vector<int> seen(4, 0);
  for (int i = 0; i < 3000; ++i) {
    // Each element equals its own index, so the drawn value serves directly as the index of its
    // counter.
    ++seen[static_cast<std::size_t>(LinqUtilsCC::NextRandom(source))];
  }
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(seen[3], 0);
  // Two thirds of 3000 draws is 2000, and the tolerance of 0.04 allows 120 either way, so 1880 to
  // 2120 hits pass. As the last two counters are zero, index 1 takes the remaining third or so.
  EXPECT_NEAR(static_cast<double>(seen[0]) / 3000, 2.0 / 3, 0.04);
}

TEST(NextRandomTest, EmptySourceIsAnError) {
  EXPECT_THROW(LinqUtilsCC::NextRandom(std::vector<int>{}), std::out_of_range);
}

TEST(SelectRandomTest, ShortListsKeepTheirOrderLongerOnesArePermuted) {
  engine::Rng().Seed(4);
  EXPECT_EQ(LinqUtilsCC::SelectRandom(std::vector<int>{1, 2, 3}), (std::vector<int>{1, 2, 3}));
  const std::vector<int> source{1, 2, 3, 4, 5, 6};
  std::vector<int> out = LinqUtilsCC::SelectRandom(source);
  // Sorting both proves that no element was lost or repeated and avoids demanding a changed order,
  // which a shuffle does not promise.
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, source);
  EXPECT_TRUE(LinqUtilsCC::SelectRandom(std::vector<int>{}).empty());
}

TEST(RandomizeTest, SameElementsInASeededOrder) {
  const std::vector<int> source{1, 2, 3, 4, 5, 6, 7, 8};
  engine::Rng().Seed(9);
  const std::vector<int> first = LinqUtilsCC::Randomize(source);
  // Seeding again with 9 rewinds the shared generator, so the second call sees the same draws as
  // the first. Without it the two orders could differ.
  engine::Rng().Seed(9);
  EXPECT_EQ(LinqUtilsCC::Randomize(source), first);
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, source);
}

TEST(DistinctByTest, FirstElementOfEachKeyInOrder) {
  // (piece, colour)
  const std::vector<std::pair<int, int>> pieces{{10, 2}, {11, 0}, {12, 2}, {13, 1}, {14, 0}};
  // The keys run 2, 0, 2, 1, 0. Pieces 12 and 14 repeat keys already seen and are dropped, which
  // leaves 10, 11 and 13 in source order.
  const auto distinct =
      ToVector(LinqUtilsCC::DistinctBy(pieces, [](const auto& p) { return p.second; }));
  EXPECT_EQ(distinct, (std::vector<std::pair<int, int>>{{10, 2}, {11, 0}, {13, 1}}));
}

TEST(WhereNotNullTest, DropsNoneAndDestroyedObjects) {
  testing::ScopedLogCapture logs;
  testing::ScopedVirtualClock clock;
  engine::Scene scene;
  engine::GameObject& a = scene.CreateObject("a");
  engine::GameObject& b = scene.CreateObject("b");
  engine::GameObject& c = scene.CreateObject("c");
  const std::vector<engine::GameObject*> raw{&a, nullptr, &b, &c};
  const std::vector<engine::ObjectRef<engine::GameObject>> refs{&a, nullptr, &b, &c};
  scene.Destroy(b);
  // The raw pointers must be checked before the tick: b already counts as null here, but its
  // memory still exists. After the tick raw[2] would dangle, and just the ObjectRef list may be
  // read.
  EXPECT_EQ(ToVector(LinqUtilsCC::WhereNotNull(raw)), (std::vector<engine::GameObject*>{&a, &c}));
  scene.Tick(0.02);  // b is freed
  const auto live = ToVector(LinqUtilsCC::WhereNotNull(refs));
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(live[0].get(), &a);
  EXPECT_EQ(live[1].get(), &c);
  EXPECT_FALSE(LinqUtilsCC::AllNull(refs));
  // refs[2] refers to the freed b, so a null entry and a dead reference together count as all
  // null.
  EXPECT_TRUE(
      LinqUtilsCC::AllNull(std::vector<engine::ObjectRef<engine::GameObject>>{nullptr, refs[2]}));
  EXPECT_TRUE(LinqUtilsCC::AllNull(std::vector<int*>{}));
}

TEST(ForEachYTest, RunsOnACopyAndReturnsTheSequence) {
  std::vector<int> seq{1, 2, 3};
  // The callback appends to the vector being walked. Walking a copy gives exactly three calls, for
  // 1, 2 and 3; walking seq itself would meet the new elements and could use iterators invalidated
  // by a reallocation.
  std::vector<int>& result = LinqUtilsCC::ForEachY(seq, [&seq](int v) { seq.push_back(v * 10); });
  EXPECT_EQ(&result, &seq);
  EXPECT_EQ(seq, (std::vector<int>{1, 2, 3, 10, 20, 30}));
}

TEST(ElementAccessTest, TryGetElementAndElementAtOrDefault) {
  const std::vector<int> seq{5, 6, 7};
  EXPECT_EQ(LinqUtilsCC::TryGetElement(seq, 2, -1), 7);
  EXPECT_EQ(LinqUtilsCC::TryGetElement(seq, 3, -1), -1);
  // The two lookups differ below zero: TryGetElement returns the fallback past the end but throws
  // on a negative index, while ElementAtOrDefault returns the fallback on both sides.
  EXPECT_THROW(LinqUtilsCC::TryGetElement(seq, -1, -1), std::out_of_range);
  EXPECT_EQ(LinqUtilsCC::ElementAtOrDefault(seq, -1, 0), 0);
  EXPECT_EQ(LinqUtilsCC::ElementAtOrDefault(seq, 1, 0), 6);
  EXPECT_EQ(LinqUtilsCC::ElementAtOrDefault(seq, 9, 0), 0);
  std::vector<std::string> names;
  EXPECT_EQ(LinqUtilsCC::Addd(names, std::string("x")), "x");
  EXPECT_EQ(names, (std::vector<std::string>{"x"}));
}

TEST(ElementAccessTest, GetElementFindsByPosition) {
  std::vector<SquareBlocks> squares(3);
  squares[1].position = {2, 5};
  squares[2].position = {2, 5};
  squares[2].enterSquare = true;
  // Elements 1 and 2 share the position (2, 5). The first match wins, and the result is a
  // reference into the vector, not a copy.
  SquareBlocks& found = LinqUtilsCC::GetElement(squares, 2, 5);
  EXPECT_EQ(&found, &squares[1]);
  // The same numbers swapped match no square, and a failed search throws instead of returning a
  // default.
  EXPECT_THROW(LinqUtilsCC::GetElement(squares, 5, 2), std::invalid_argument);
}

}  // namespace
}  // namespace duomatch
