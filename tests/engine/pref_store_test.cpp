/*
 * Runs the preference store against real files in a temporary folder: round trips, damaged text,
 * paths that hold something other than a readable file, failed writes and writers killed part-way.
 * The fixture gives each of its tests a folder and a log capture, so the exact number of warnings
 * is part of what is checked. Tests that need fewer rights, a size limit or a sudden death fork a
 * child, and its outcome comes back through the exit code or through the file it leaves.
 */
#include "engine/pref_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scoped_ports.h"

namespace duomatch::engine {
namespace {

namespace fs = std::filesystem;

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/', which would nest the folder and leave its
    // parent behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() /
           ("duomatch_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + name);
    // A run that died before TearDown can leave the folder behind, and its files would upset the
    // counts and warnings expected here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "prefs.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the whole text is in the file
  // before a store opens it. Binary mode, here and in Read, keeps the bytes unchanged.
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
    // 2147483648 does not fit in an int, so the smallest value is built from its neighbour.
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
  // Saves go through this neighbouring name and are then renamed over the real file. A leftover
  // from an interrupted save must not stop the next one or mix into its text.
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

// A damaged file keeps every entry that can be read; one warning says what was not.
struct DamagedCase {
  const char* name;
  std::string text;
  // Entries that must survive the damage. An entry that cannot be read is called "bad", which the
  // test expects to be absent.
  std::map<std::string, std::int32_t> kept;
};

class DamagedPrefFileTest : public PrefStoreTest,
                            public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPrefFileTest, KeepsEveryReadableValueWithOneWarning) {
  Write(GetParam().text);
  std::unique_ptr<FilePrefStore> store;
  // The store lives behind a pointer declared outside the macro, so that it can still be used
  // after the check that loading does not throw.
  ASSERT_NO_THROW(store = std::make_unique<FilePrefStore>(path_));
  for (const auto& [key, value] : GetParam().kept)
    EXPECT_EQ(store->GetInt(key), value) << key;
  EXPECT_FALSE(store->HasKey("bad"));
  const auto lines = logs_.sink().Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  // The warning has to stay short even when the damaged entry has a key of 100000 letters.
  EXPECT_LT(lines[0].text.size(), 400u);
  // The next save keeps the readable values and replaces the damaged file.
  store->SetInt("Sound", 0);
  ASSERT_TRUE(store->Save());
  FilePrefStore again(path_);
  for (const auto& [key, value] : GetParam().kept) {
    // Sound has just been overwritten with 0, while several cases list it as 1, so it is checked
    // on its own below.
    if (key != "Sound") {
      EXPECT_EQ(again.GetInt(key), value) << key;
    }
  }
  EXPECT_EQ(again.GetInt("Sound"), 0);
  // Still the one warning from the first load: the save wrote a clean file, so loading it again
  // reports nothing.
  EXPECT_EQ(logs_.sink().Lines().size(), 1u);
}

const std::string kFour = R"("Muisc":0,"Sound":1,"Vibration":0,"MatchCount":7)";

// The integer cases sit one step outside the 32-bit range on either side. DeepNesting would
// exhaust the stack of a reader that recursed once per bracket. Truncated keeps 30 characters of
// kFour: the first two entries take 10 each, and the last 10 end inside the name "Vibration"
// before its closing quote, so only Muisc and Sound remain. OverOneMebibyte pads the file with 2
// MiB of text.
INSTANTIATE_TEST_SUITE_P(
    Engine, DamagedPrefFileTest,
    ::testing::Values(
        DamagedCase{"Garbage", "\x01\xff not json at all", {}}, DamagedCase{"Empty", "", {}},
        DamagedCase{"NotAnObject", "[1,2,3]", {}}, DamagedCase{"Number", "42", {}},
        DamagedCase{"TextValue",
                    "{\"bad\":\"1\"," + kFour + "}",
                    {{"Muisc", 0}, {"Sound", 1}, {"Vibration", 0}, {"MatchCount", 7}}},
        DamagedCase{"FloatValue",
                    "{" + kFour + ",\"bad\":7.5}",
                    {{"Muisc", 0}, {"Sound", 1}, {"Vibration", 0}, {"MatchCount", 7}}},
        DamagedCase{"BoolAndNull",
                    "{\"bad\":true,\"Muisc\":0,\"bad2\":null,\"Vibration\":0}",
                    {{"Muisc", 0}, {"Vibration", 0}}},
        DamagedCase{"TooLarge",
                    "{\"Muisc\":0,\"bad\":2147483648,\"MatchCount\":3}",
                    {{"Muisc", 0}, {"MatchCount", 3}}},
        DamagedCase{"TooSmall",
                    "{\"bad\":-2147483649,\"MatchCount\":-2147483648}",
                    {{"MatchCount", INT32_MIN}}},
        DamagedCase{"Nested",
                    "{\"bad\":{\"Sound\":5,\"x\":[1,{\"y\":2}]},\"Vibration\":0}",
                    {{"Vibration", 0}}},
        DamagedCase{"DeepNesting",
                    "{\"Vibration\":0,\"bad\":" + std::string(200000, '['),
                    {{"Vibration", 0}}},
        DamagedCase{"Truncated", "{" + kFour.substr(0, 30), {{"Muisc", 0}, {"Sound", 1}}},
        DamagedCase{"TrailingGarbage",
                    "{" + kFour + "}xyz",
                    {{"Muisc", 0}, {"Sound", 1}, {"Vibration", 0}, {"MatchCount", 7}}},
        DamagedCase{"OverOneMebibyte",
                    "{" + kFour + ",\"pad\":\"" + std::string(2 << 20, 'x') + "\"}",
                    {{"Muisc", 0}, {"Sound", 1}, {"Vibration", 0}, {"MatchCount", 7}}},
        DamagedCase{"HugeKeyQuotedShort",
                    "{\"" + std::string(100000, 'k') + "\":\"v\",\"Muisc\":0}",
                    {{"Muisc", 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Spaces around entries are no problem, and neither is a repeated key: the last value wins, so a
// ends as 3.
TEST(PrefTextTest, CleanTextReportsNothing) {
  const PrefText read = ReadPrefText(R"( {"a":1, "b":-2, "a":3} )");
  EXPECT_EQ(read.values, (PrefValues{{"a", 3}, {"b", -2}}));
  EXPECT_EQ(read.problem, "");
}

// Things at the path that are no readable regular file: one warning, defaults, no hang,
// and a save leaves them as they are.
TEST_F(PrefStoreTest, FifoAtThePathNeitherBlocksNorIsReplaced) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  FilePrefStore store(path_);  // would block for ever if the FIFO were opened for reading
  EXPECT_FALSE(store.HasKey("Sound"));
  store.SetInt("Sound", 0);
  // Both saves fail, yet only the first is reported, so the log holds one line for the load and
  // one for the saves. The value set in memory stays readable all the same.
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_fifo(path_));
  EXPECT_EQ(store.GetInt("Sound"), 0);
  EXPECT_EQ(logs_.sink().Count(LogLevel::Warning, "reads as empty: not a regular file"), 1);
  EXPECT_EQ(logs_.sink().Count(LogLevel::Warning, "not saved"), 1);
  EXPECT_EQ(logs_.sink().Lines().size(), 2u);
}

TEST_F(PrefStoreTest, DirectoryAtThePathIsKept) {
  fs::create_directory(path_);
  // A file inside shows that the folder's contents survive too, not just the folder.
  std::ofstream(path_ + "/inside") << "x";
  FilePrefStore store(path_);
  store.SetInt("Muisc", 0);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::exists(path_ + "/inside"));
  EXPECT_EQ(logs_.sink().Count(LogLevel::Warning, "reads as empty: a directory"), 1);
  EXPECT_EQ(logs_.sink().Lines().size(), 2u);
}

// Runs `body` in a forked child as an unprivileged user when the tests run as root
// (root reads any file); the child's exit code tells how many checks failed.
int InChildWithoutPrivileges(const std::function<int()>& body) {
  // The child leaves by _exit, so it neither runs the parent's exit handlers nor flushes its
  // copied output buffers a second time.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group has to go first, because once the user id is given up the process may no longer
    // change its group.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 100 means the rights could not be dropped and 200 that the child did not exit normally. Both
  // are nonzero, so a caller that expects 0 sees them as failures.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(PrefStoreTest, UnreadableFileReadsAsDefaultsAndKeepsItsValues) {
  const std::string older = R"({"MatchCount":9,"Vibration":0})";
  Write(older);
  // The folder is opened to everyone so that the child can reach it under its other user id. What
  // it then meets is the file's own lack of read permission.
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(path_, fs::perms::owner_write);
  const int failures = InChildWithoutPrivileges([this] {
    // A failed GoogleTest check in the child would not reach the parent, so the child counts
    // failures itself. It also needs its own sink, as its log lines stay in its own copy of
    // memory.
    RecordingLogSink sink;
    SetLogSink(&sink);
    int failed = 0;
    FilePrefStore store(path_);
    failed += store.HasKey("MatchCount") ? 1 : 0;
    store.SetInt("Sound", 0);
    // The store could not read the old values, so a save would lose them. It has to refuse, both
    // times, and warn only once.
    failed += store.Save() ? 1 : 0;
    failed += store.Save() ? 1 : 0;
    failed += store.GetInt("Sound") == 0 ? 0 : 1;
    failed += sink.Lines().size() == 2 ? 0 : 1;
    failed += sink.Count(LogLevel::Warning, "Permission denied") >= 1 ? 0 : 1;
    SetLogSink(nullptr);
    return failed;
  });
  EXPECT_EQ(failures, 0);
  // Read runs in the parent, which may not be root, so the read permission is given back first.
  fs::permissions(path_, fs::perms::owner_all);
  EXPECT_EQ(Read(), older);
}

// A full disk, simulated by a file size limit: the write fails, the old file stays.
TEST_F(PrefStoreTest, FailedWriteKeepsTheOlderFile) {
  const std::string older = R"({"MatchCount":9,"Vibration":0})";
  Write(older);
  const pid_t pid = ::fork();
  if (pid == 0) {
    RecordingLogSink sink;
    SetLogSink(&sink);
    ::signal(SIGXFSZ, SIG_IGN);
    // Eight bytes are fewer than the JSON needs, so the write is cut short. The limit would
    // normally raise SIGXFSZ and end the process; with the signal ignored, the write fails with an
    // error that Save can report. Reading is not limited, so the older values still load.
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    FilePrefStore store(path_);
    store.SetInt("Sound", 0);
    int failed = store.Save() ? 1 : 0;
    failed += store.Save() ? 1 : 0;
    failed += store.GetInt("MatchCount") == 9 ? 0 : 1;
    failed += sink.Count(LogLevel::Warning, "not saved: write") == 1 ? 0 : 1;
    failed += sink.Lines().size() == 1 ? 0 : 1;
    SetLogSink(nullptr);
    ::_exit(failed);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(), older);
  // A failed save also has to clear away its own partial temporary.
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(PrefStoreTest, SymlinkIsFollowedAndKept) {
  const std::string target = (dir_ / "real.json").string();
  std::ofstream(target) << R"({"Vibration":0})";
  // The link's target is relative and is resolved from the link's own folder. A plain rename onto
  // path_ would replace the link with a file, so the save has to act on the file it points to.
  fs::create_symlink("real.json", path_);
  FilePrefStore store(path_);
  EXPECT_EQ(store.GetInt("Vibration"), 0);
  store.SetInt("Sound", 0);
  ASSERT_TRUE(store.Save());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(FilePrefStore(target).GetInt("Sound"), 0);
  EXPECT_EQ(FilePrefStore(path_).GetInt("Vibration"), 0);
  EXPECT_EQ(logs_.sink().Lines().size(), 0u);
}

TEST_F(PrefStoreTest, LinkPlantedAtTheTemporaryIsNotWrittenThrough) {
  const std::string victim = (dir_ / "victim").string();
  std::ofstream(victim) << "keep";
  // Opening the temporary name in the ordinary way would follow this link and overwrite victim.
  fs::create_symlink(victim, path_ + ".tmp");
  FilePrefStore store(path_);
  store.SetInt("Sound", 1);
  ASSERT_TRUE(store.Save());
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  EXPECT_EQ(Read(), R"({"Sound":1})");
}

// A writer killed at any moment leaves the old or the new file, never a damaged one.
// Each child toggles "Sound" and counts "MatchCount" up with a save per step; after each
// kill the file must read cleanly, hold all four keys, and its count must not go back.
// DUOMATCH_PREF_KILLS sets the number of kills (1000 by default).
TEST_F(PrefStoreTest, KilledWriterLeavesOldOrNewFile) {
  int kills = 1000;
  if (const char* env = std::getenv("DUOMATCH_PREF_KILLS"))
    kills = std::atoi(env);
  {
    // All four keys exist before the first kill, so every later version of the file must hold
    // exactly four. The count starts at 1 and Sound at 1, which already fits the rule Sound =
    // count % 2.
    FilePrefStore seed(path_);
    for (const char* key : {"Sound", "Muisc", "Vibration", "MatchCount"})
      seed.SetInt(key, 1);
    ASSERT_TRUE(seed.Save());
  }
  // Kill moments spread over about two saves, whatever a save costs on this disk.
  const auto timed = std::chrono::steady_clock::now();
  {
    FilePrefStore probe(path_);
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(probe.Save());
  }
  // The mean time of five saves in microseconds, with the probe's loading included. At 400, for
  // example, the delays below range from 0 to 900.
  const auto saveUs = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - timed)
                          .count() /
                      5;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> delayUs(0, 2 * saveUs + 100);
  std::int32_t lastCount = 1;
  int torn = 0;
  int advanced = 0;
  for (int kill = 0; kill < kills; ++kill) {
    // The child sends one byte once its store is loaded, so the random delay starts when it is
    // about to save and not while it is still starting up.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      FilePrefStore store(path_);
      const char go = 1;
      [[maybe_unused]] const ssize_t sent = ::write(ready[1], &go, 1);
      // Counting goes on from what the file holds, so the count rises across children. The loop
      // has no exit; the child ends only by the kill.
      for (std::int32_t count = store.GetInt("MatchCount", 0) + 1;; ++count) {
        store.SetInt("MatchCount", count);
        store.SetInt("Sound", count % 2);
        store.Save();
      }
    }
    ::close(ready[1]);
    char go = 0;
    // The parent has closed its own writing end, so if the child dies early this read returns 0
    // and the check fails instead of waiting for ever.
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    const std::string text = Read();
    const PrefText read = ReadPrefText(text);
    ASSERT_EQ(read.problem, "") << "after kill " << kill << ": " << text;
    ASSERT_EQ(read.values.size(), 4u) << text;
    const std::int32_t count = read.values.at("MatchCount");
    // An equal count is allowed, since a kill before the first rename leaves the file as it was.
    ASSERT_GE(count, lastCount) << "after kill " << kill;
    // Both keys come from the same save.
    ASSERT_EQ(read.values.at("Sound"), count % 2) << text;
    advanced += count > lastCount ? 1 : 0;
    lastCount = count;
    // A temporary still present means the kill fell between its creation and the rename. It is
    // left in place, so the next child also has to save over it.
    if (fs::exists(path_ + ".tmp"))
      ++torn;
  }
  // Evidence that kills landed inside saves, not only between them.
  if (kills >= 100) {
    // With fewer kills, all of them could miss a save by chance, so this is required only from 100
    // on.
    EXPECT_GT(torn, 0);
  }
  std::printf(
      "%d kills (a save takes about %ld us): %d left a half-written temporary, %d after "
      "a new save, %d saves in all\n",
      kills, static_cast<long>(saveUs), torn, advanced, lastCount - 1);
}

TEST(PrefsTest, ProcessWideStoreDefaultsToMemory) {
  Prefs().SetInt("x", 5);
  EXPECT_EQ(Prefs().GetInt("x"), 5);
  // While mine is installed it hides x, and passing nullptr brings back the same default store
  // with its value of 5. That store outlives the test, so it is emptied at the end.
  MemoryPrefStore mine;
  SetPrefStore(&mine);
  EXPECT_FALSE(Prefs().HasKey("x"));
  SetPrefStore(nullptr);
  EXPECT_EQ(Prefs().GetInt("x"), 5);
  Prefs().DeleteAll();
}

}  // namespace
}  // namespace duomatch::engine
