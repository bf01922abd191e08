/*
 * Checks how resource names map to text under the assets folder: which names load, which are
 * refused before any lookup, and how the root folder redirects LoadText.
 */
#include "engine/resources.h"

#include <gtest/gtest.h>

#include "support/scoped_ports.h"

namespace duomatch::engine {
namespace {

TEST(ResourcesTest, LoadsNamedJsonUnderTheAssetsFolder) {
  const auto text = LoadText("Blocks/NONE");
  ASSERT_TRUE(text.has_value());
  EXPECT_FALSE(text->empty());
  EXPECT_FALSE(LoadText("Blocks/NoSuchBlock").has_value());
}

TEST(ResourcesTest, RefusesNamesThatCouldLeaveTheFolder) {
  testing::ScopedLogCapture logs;
  for (const char* name : {"", "/etc/passwd", "../CMakeLists", "Blocks/../../x", "Blocks//NONE",
                           "Blocks\\NONE", "./Blocks/NONE", "C:/x", "Blocks/NONE/", "a\nb"}) {
    EXPECT_FALSE(IsValidResourceName(name)) << name;
    EXPECT_FALSE(LoadText(name).has_value()) << name;
  }
  EXPECT_TRUE(IsValidResourceName("Blocks/NONE"));
  EXPECT_TRUE(IsValidResourceName("Border"));
  // Each of the ten names passes through both calls in the loop, yet ten warnings are expected,
  // not twenty, so only one of the two calls may log a refusal.
  EXPECT_EQ(logs.sink().Count(LogLevel::Warning, "resource name refused"), 10);
}

TEST(ResourcesTest, AssetsRootCanBeOverridden) {
  SetAssetsRoot("/nonexistent-duomatch-assets");
  EXPECT_FALSE(LoadText("Blocks/NONE").has_value());
  SetAssetsRoot("");
  EXPECT_TRUE(LoadText("Blocks/NONE").has_value());
}

}  // namespace
}  // namespace duomatch::engine
