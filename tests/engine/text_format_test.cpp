/*
 * Compares formatted text with expected strings for repeated and reordered indexes, booleans,
 * floats and the smallest int, and shows that an index without an argument or a malformed brace
 * stays as written.
 */
#include "engine/text_format.h"

#include <gtest/gtest.h>

namespace duomatch::engine {
namespace {

TEST(TextFormatTest, SubstitutesNumberedPlaceholders) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {Format("Setting Player Name {0} for SI {1}", "Asha", 1),
       "Setting Player Name Asha for SI 1"},
      {Format("{1}-{0}-{1}", 7, "x"), "x-7-x"},
      {Format("{0} {1}", true, 2.5f), "True 2.5"},
      {Format("missing {2} and {x} and {", 1), "missing {2} and {x} and {"},
      {Format("{0}", -2147483647 - 1), "-2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace duomatch::engine
