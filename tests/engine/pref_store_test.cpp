#include "engine/pref_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped_ports.h"

namespace duomatch::engine {
namespace {

namespace fs = std::filesystem;

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("duomatch_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "prefs.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing::ScopedLogCapture logs_;
  fs::path dir_;
  std::string path_;
};

TEST_F(PrefStoreTest, SaveWritesJsonAtomicallyAndReloads) {
  {
    FilePrefStore store(path_);
    store.SetInt("Muisc", 1);
    store.SetInt("Sound", 0);
    store.SetInt("neg", -2147483647 - 1);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(Read(), R"({"Muisc":1,"Sound":0,"neg":-2147483648})");
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_))
    ++files;
  EXPECT_EQ(files, 1);

  FilePrefStore again(path_);
  EXPECT_EQ(again.GetInt("Muisc"), 1);
  EXPECT_EQ(again.GetInt("neg"), INT32_MIN);
  EXPECT_EQ(again.GetInt("absent", 7), 7);
  again.DeleteKey("Sound");
  EXPECT_FALSE(again.HasKey("Sound"));
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(Read(), R"({"Muisc":1,"neg":-2147483648})");
  // Only the first load, of a file not yet written, reported anything.
  EXPECT_EQ(logs_.sink().Lines().size(), 1u);
  EXPECT_TRUE(logs_.sink().Contains(LogLevel::Warning, "missing"));
}

TEST_F(PrefStoreTest, SaveReplacesAStaleTemporaryAndKeepsOldFileUntilRename) {
  Write(R"({"a":1})");
  std::ofstream(path_ + ".tmp") << "half-written garbage";
  FilePrefStore store(path_);
  store.SetInt("a", 2);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(Read(), R"({"a":2})");
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(PrefStoreTest, MissingFileReadsEmptyWithOneWarning) {
  FilePrefStore store(path_);
  EXPECT_FALSE(store.HasKey("Muisc"));
  EXPECT_EQ(logs_.sink().Count(LogLevel::Warning, "missing"), 1);
  EXPECT_EQ(logs_.sink().Lines().size(), 1u);
}

struct CorruptCase {
  const char* name;
  std::string text;
};

class CorruptPrefFileTest : public PrefStoreTest,
                            public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptPrefFileTest, ReadsEmptyWithOneWarningAndNeverThrows) {
  Write(GetParam().text);
  std::unique_ptr<FilePrefStore> store;
  ASSERT_NO_THROW(store = std::make_unique<FilePrefStore>(path_));
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", -1), -1);
  const auto lines = logs_.sink().Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_NE(lines[0].text.find("reads as empty"), std::string::npos);
  // The store still works and a save replaces the corrupt file.
  store->SetInt("a", 3);
  ASSERT_TRUE(store->Save());
  EXPECT_EQ(FilePrefStore(path_).GetInt("a"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CorruptPrefFileTest,
    ::testing::Values(
        CorruptCase{"Garbage", "\x01\xff not json at all"},
        CorruptCase{"Truncated", R"({"a":1,"b")"}, CorruptCase{"Empty", ""},
        CorruptCase{"NotAnObject", "[1,2,3]"}, CorruptCase{"Number", "42"},
        CorruptCase{"StringValue", R"({"a":"1"})"}, CorruptCase{"FloatValue", R"({"a":1.5})"},
        CorruptCase{"BoolValue", R"({"a":true})"}, CorruptCase{"TooLarge", R"({"a":2147483648})"},
        CorruptCase{"TooSmall", R"({"a":-2147483649})"}, CorruptCase{"Nested", R"({"a":{"b":1}})"},
        CorruptCase{"DeepNesting", std::string(200000, '[')},
        CorruptCase{"Huge", "{\"a\":1" + std::string(2 << 20, ' ') + "}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsTest, ProcessWideStoreDefaultsToMemory) {
  Prefs().SetInt("x", 5);
  EXPECT_EQ(Prefs().GetInt("x"), 5);
  MemoryPrefStore mine;
  SetPrefStore(&mine);
  EXPECT_FALSE(Prefs().HasKey("x"));
  SetPrefStore(nullptr);
  EXPECT_EQ(Prefs().GetInt("x"), 5);
  Prefs().DeleteAll();
}

}  // namespace
}  // namespace duomatch::engine
