// `duomatch level`: the sample levels build and print; bad files exit 1 with one line.
// The tools are not a library, so the command's source is compiled into this test.

#include "../../tools/duomatch/level_command.cpp"  // NOLINT(bugprone-suspicious-include)

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scoped_ports.h"

namespace duomatch::tools {
namespace {

// The samples are reached by stepping one level up out of the assets directory. The trailing slash
// lets a test append a bare file name.
const std::string kExamples = std::string(DUOMATCH_ASSETS_DIR) + "/../examples/levels/";

struct CommandRun {
  int code;
  std::string out;
  std::string err;
};

// Runs the command in-process with string streams for its output and error text. The arguments
// start after the word "level", as a user would type them.
CommandRun Level(std::vector<std::string> args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunLevelCommand(args, out, err);
  return {code, out.str(), err.str()};
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is handed to the command.
std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(LevelCommandTest, PlainBoardAsJson) {
  const CommandRun run = Level({kExamples + "plain_9x9.json", "--json"});
  ASSERT_EQ(run.code, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["rows"], 9);
  EXPECT_EQ(j["cols"], 9);
  ASSERT_EQ(j["squares"].size(), 81u);
  // Squares are listed row by row, so index 80 = 8 * 9 + 8 is column 8 of row 8.
  const nlohmann::json& corner = j["squares"][80];
  EXPECT_EQ(corner["n"], 80);
  EXPECT_EQ(corner["col"], 8);
  EXPECT_EQ(corner["row"], 8);
  EXPECT_EQ(corner["type"], "EmptySquare");
  EXPECT_EQ(corner["hole"], false);
  EXPECT_EQ(corner["orderInSequence"], 0);
  // The chain of column 8 starts in row 0, at index 0 * 9 + 8 = 8. The corner is its other end,
  // hence order 0 and no next square.
  EXPECT_EQ(corner["enterSquare"], 8);
  EXPECT_EQ(corner["linkedEnterSquare"], true);
  EXPECT_TRUE(corner["next"].is_null());
  // Works out to 24 % 4 = 0.
  EXPECT_EQ(corner["color"], (8 + 2 * 8) % 4);
  EXPECT_EQ(j["squares"][0]["enterPoint"], true);
  EXPECT_EQ(j["squares"][0]["next"], 9);
  EXPECT_EQ(j["board"].get<std::string>().size(), 81u);
  EXPECT_EQ(j["board"], j["currentState"]);
  // Keys in the documented order.
  std::vector<std::string> keys;
  // A plain nlohmann::json sorts its keys by name, so the order in the text can only be checked
  // through ordered_json.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(run.out);
  for (const auto& [key, value] : ordered.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"rows", "cols", "squares", "board", "currentState"}));
}

TEST(LevelCommandTest, EverySampleBuilds) {
  for (const char* name :
       {"plain_9x9.json", "holes_9x9.json", "layers_9x9.json", "opposite_flow_9x9.json",
        "teleports_9x9.json", "table_info_5x5.json", "hole_column_run_9x9.json",
        "hole_over_up_entry_2x1.json", "teleport_outside_3x3.json", "special_pieces_9x9.json"}) {
    const CommandRun grid = Level({kExamples + name});
    EXPECT_EQ(grid.code, 0) << name << ": " << grid.err;
    EXPECT_NE(grid.out.find("board: "), std::string::npos) << name;
    const CommandRun json = Level({kExamples + name, "--json"});
    EXPECT_EQ(json.code, 0) << name << ": " << json.err;
    // With exceptions turned off, bad text parses to a discarded value. That is not an object, so
    // the failure is reported under the sample's name.
    EXPECT_TRUE(nlohmann::json::parse(json.out, nullptr, false).is_object()) << name;
  }
}

TEST(LevelCommandTest, SamplesShowTheirFeatures) {
  // The return type is deduced without a reference, so the list is copied out of the parsed
  // document before that temporary is destroyed.
  const auto squares = [](const char* name) {
    return nlohmann::json::parse(Level({kExamples + name, "--json"}).out)["squares"];
  };
  // Index 40 = 4 * 9 + 4 is the centre square.
  EXPECT_EQ(squares("holes_9x9.json")[40]["hole"], true);
  EXPECT_EQ(squares("holes_9x9.json")[40]["color"], nullptr);
  EXPECT_EQ(squares("layers_9x9.json")[19]["type"], "SolidBlock");
  EXPECT_EQ(squares("layers_9x9.json")[22]["type"], "UndestrBlock");
  // The right part falls up: square (8, 0) is the bottom of its chain.
  const nlohmann::json flow = squares("opposite_flow_9x9.json");
  EXPECT_EQ(flow[8]["orderInSequence"], 0);
  EXPECT_EQ(flow[8]["enterSquare"], 80);
  EXPECT_EQ(flow[80]["enterPoint"], true);
  // Above the missing row each square leads to the one below it.
  const nlohmann::json teleports = squares("teleports_9x9.json");
  // 27 is row 3 and 45 is row 5, both in column 0: the link skips row 4.
  EXPECT_EQ(teleports[27]["next"], 45);
  EXPECT_EQ(teleports[45]["enterSquare"], 0);
  EXPECT_EQ(teleports[45]["linkedEnterSquare"], true);
}

TEST(LevelCommandTest, GridShowsEntriesDirectionsColoursAndLayers) {
  const CommandRun run = Level({kExamples + "layers_9x9.json"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("9 x 9 board, 9 entry squares"), std::string::npos) << run.out;
  // Row 2: plain, two solid blocks (no pieces), plain, undestroyable...
  EXPECT_NE(run.out.find("   2 .v0. .v-S .v-S .v3. .v-U"), std::string::npos) << run.out;
}

TEST(LevelCommandTest, BadFilesExitOneWithOneLine) {
  // The temporary files are written while this list is built, so they exist before the loop runs.
  // The ring level is a single square whose teleport points at itself.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {WriteTemp("not_json.json", "{oops"),
       "the file is not a JSON object: parse error at line 1, column 2"},
      {WriteTemp("array.json", "[{}]"),
       "the file is not a JSON object: top level: expected an object, found array"},
      {WriteTemp("bad_board_info.json", R"({"data":{"boardInfo":"{\"levelData\":[}"}})"),
       "the level is not a JSON object: parse error at line 1, column 15"},
      {WriteTemp("no_fields.json", R"({"levelData":{}})"), "currentFieldIndex"},
      {WriteTemp("ring.json",
                 R"({"levelData":{"fields":[{"maxRows":1,"maxCols":1,"levelSquares":[
                   {"teleportCoordinatesLinked":{"x":0,"y":0}}]}]}})"),
       "cycle"},
      {WriteTemp("table_without_board.json", R"({"data":{"_id":"t"}})"), "boardInfo"},
      {kExamples + "missing.json", "cannot read"},
  };
  for (const auto& [path, message] : cases) {
    const CommandRun run = Level({path});
    EXPECT_EQ(run.code, 1) << path;
    EXPECT_TRUE(run.out.empty()) << path;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // The first newline must also be the last character. Empty text would pass here, since both
    // sides become npos, but the message check above catches it.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST(LevelCommandTest, WrongArgumentsPrintTheUsage) {
  // The first element spells out its type because the list's element type is deduced from it; bare
  // nested braces give nothing to deduce from.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--json"}, {"a.json", "b.json"}, {"a.json", "--svg"}}) {
    const CommandRun run = Level(args);
    // Code 2 keeps wrong arguments apart from an unusable file, which gives 1.
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("usage: duomatch level FILE [--json | --scan | --settle]"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace duomatch::tools
