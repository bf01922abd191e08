#include "engine/result.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace duomatch::engine {
namespace {

// Reading past a refusal is a fault in the caller: it must stop there, naming the reason,
// instead of reading a value that is not there.
TEST(ResultTest, AccessToTheMissingSideThrowsNamingTheReason) {
  const Result<std::string> refused = Error{"key \"data\": expected an object, found null"};
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error().reason, "key \"data\": expected an object, found null");
  try {
    (void)refused.value();
    FAIL() << "value() of an error returned";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("found null"), std::string::npos) << error.what();
  }
  EXPECT_THROW((void)refused->size(), std::logic_error);

  Result<std::string> read = std::string("table-1");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 7u);
  EXPECT_THROW((void)read.error(), std::logic_error);
  std::string moved = *std::move(read);
  EXPECT_EQ(moved, "table-1");
}

}  // namespace
}  // namespace duomatch::engine
