/*
 * Turns a level file into a built board and prints it in one of four forms. The arguments are
 * checked first, then the file is read and parsed into level data, and its field is handed to a
 * board made from the scene's template. After CreateField, the board goes to the settle report,
 * the scan report, the JSON writer or the text grid. Reading, building and printing report failure
 * by throwing, and the command turns a standard exception into one error line and exit code 1.
 */
#include "level_command.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/level_data.h"
#include "board/square.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "host/records.h"
#include "items/item.h"
#include "level_scan.h"
#include "level_settle.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch::tools {
namespace {

constexpr const char* kUsage = "usage: duomatch level FILE [--json | --scan | --settle]";

// The level of a file: a BoardData wrapper, or table info whose data.boardInfo holds one.
levelData ReadLevel(const std::string& text) {
  engine::Result<BoardData> board = ReadBoardData(text);
  if (!board) {
    throw std::invalid_argument("the file is not a JSON object: " + board.error().reason);
  }
  // Parsed again only to see the top-level keys. A file with levelData counts as the wrapper even
  // if it also has data; with neither key, the result of the first read stands.
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.contains("levelData") && parsed.contains("data")) {
    const engine::Result<GTI> gti = ReadGTI(text);
    if (!gti) {
      throw std::invalid_argument("the table info cannot be read: " + gti.error().reason);
    }
    if (gti->data.boardInfo.empty()) {
      throw std::invalid_argument("table info without data.boardInfo");
    }
    // boardInfo is itself a string of JSON, so the inner level needs its own read, which replaces
    // the first result.
    board = ReadBoardData(gti->data.boardInfo);
    if (!board) {
      throw std::invalid_argument("the level is not a JSON object: " + board.error().reason);
    }
  }
  return board->levelData;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Squares are numbered row by row from 0: with 9 columns, column 3 of row 2 is 3 + 9 * 2 = 21.
int Number(const Square* s) {
  return s->col + s->GetField()->maxCols() * s->row;
}

nlohmann::json NumberOrNull(const Square* s) {
  return s == nullptr ? nlohmann::json(nullptr) : nlohmann::json(Number(s));
}

nlohmann::ordered_json BoardJson(FieldBoard& board) {
  // The ordered JSON type keeps keys in the order they are added, so the output layout follows the
  // assignments below.
  nlohmann::ordered_json squares = nlohmann::ordered_json::array();
  for (const Square* s : board.squaresArray) {
    const BoardPiece* piece = s->item();
    nlohmann::ordered_json square;
    square["n"] = Number(s);
    square["col"] = s->col;
    square["row"] = s->row;
    square["type"] = std::string(SquareTypeName(s->type));
    square["hole"] = s->IsNone();
    square["enterPoint"] = s->isEnterPoint;
    square["orderInSequence"] = s->orderInSequence;
    square["enterSquare"] = NumberOrNull(s->enterSquare);
    square["linkedEnterSquare"] = s->linkedEnterSquare;
    square["next"] = NumberOrNull(s->nextSquare);
    // An empty square gives null here, which keeps it distinct from a piece whatever number that
    // piece's colour has.
    square["color"] = piece != nullptr ? nlohmann::json(piece->color()) : nlohmann::json(nullptr);
    squares.push_back(std::move(square));
  }
  nlohmann::ordered_json out;
  out["rows"] = board.maxRows();
  out["cols"] = board.maxCols();
  out["squares"] = std::move(squares);
  out["board"] = board.GetBoardString();
  out["currentState"] = board.getCurrentBoardState();
  return out;
}

// The y axis points up, so (0, -1) is a fall down the screen. The match is exact: a zero or
// diagonal vector gives '?'.
char DirectionMark(engine::Vec2 d) {
  if (d == engine::Vec2{0, -1}) {
    return 'v';
  }
  if (d == engine::Vec2{0, 1}) {
    return '^';
  }
  if (d == engine::Vec2{-1, 0}) {
    return '<';
  }
  if (d == engine::Vec2{1, 0}) {
    return '>';
  }
  return '?';
}

char LayerMark(SquareTypes type) {
  switch (type) {
    case SquareTypes::SugarSquare:
      return 'G';
    case SquareTypes::WireBlock:
      return 'W';
    case SquareTypes::SolidBlock:
      return 'S';
    case SquareTypes::ThrivingBlock:
      return 'T';
    case SquareTypes::JellyBlock:
      return 'J';
    case SquareTypes::UndestrBlock:
      return 'U';
    case SquareTypes::BigBlock:
      return 'B';
    default:
      return '.';
  }
}

// Four characters per square: entry, fall direction, piece colour, top layer.
std::string Cell(const Square& s) {
  // The cell always keeps four characters so the columns line up. An entry square falling down,
  // with a piece of colour 3 and no layer, reads "Ev3.".
  std::string cell(4, '.');
  cell[0] = s.isEnterPoint ? 'E' : '.';
  cell[1] = DirectionMark(s.direction);
  if (s.IsNone()) {
    cell[2] = '#';
  } else if (const BoardPiece* piece = s.item()) {
    const int c = piece->color();
    // Only 0 to 9 fit in one character; a negative or two-digit colour becomes '*'.
    cell[2] = c >= 0 && c <= 9 ? static_cast<char>('0' + c) : '*';
  } else {
    cell[2] = '-';
  }
  // The type is looked at only when the square has sub-squares, so a square without them shows '.'
  // whatever its type.
  cell[3] = s.subSquares.empty() ? '.' : LayerMark(s.type);
  return cell;
}

void PrintGrid(FieldBoard& board, std::ostream& out) {
  out << board.maxRows() << " x " << board.maxCols() << " board, " << board.enterPoints
      << " entry squares, " << board.GetSquareSequence().size() << " fall chains\n";
  out << "    ";
  for (int col = 0; col < board.maxCols(); ++col) {
    std::string label = std::to_string(col);
    // Pads the label to four characters, the width of a cell: "12" gets two spaces. The min keeps
    // the unsigned subtraction from wrapping when a label is longer than four.
    out << ' ' << std::string(4 - std::min<std::size_t>(label.size(), 4), ' ') << label;
  }
  out << '\n';
  for (int row = 0; row < board.maxRows(); ++row) {
    std::string label = std::to_string(row);
    out << std::string(4 - std::min<std::size_t>(label.size(), 4), ' ') << label;
    for (int col = 0; col < board.maxCols(); ++col) {
      out << ' ' << Cell(*board.GetSquare(col, row));
    }
    out << '\n';
  }
  out << "cells: entry (E), fall direction (v ^ < >, ? other), piece colour (- none, # hole, * "
         "no colour), top layer (G sugar, W wire, S solid, T thriving, J jelly, U "
         "undestroyable, B big block)\n";
  for (const Square* s : board.squaresArray) {
    if (s->teleportDestination != nullptr) {
      out << "teleport (" << s->col << ", " << s->row << ") -> (" << s->teleportDestination->col
          << ", " << s->teleportDestination->row << ")\n";
    }
  }
  out << "board: " << board.GetBoardString() << '\n';
  out << "currentState: " << board.getCurrentBoardState() << '\n';
}

// The engine's log lines of a headless build are not the command's output.
class QuietLog {
 public:
  QuietLog() { engine::SetLogSink(&sink_); }
  // The destructor body runs before sink_ is destroyed, so the log is detached while the sink
  // still exists.
  ~QuietLog() { engine::SetLogSink(nullptr); }
  QuietLog(const QuietLog&) = delete;
  QuietLog& operator=(const QuietLog&) = delete;

 private:
  engine::RecordingLogSink sink_;
};

// Each line break character becomes one space, so a "\r\n" pair leaves two.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  return text;
}

}  // namespace

int RunLevelCommand(std::span<const std::string> args) {
  return RunLevelCommand(args, std::cout, std::cerr);
}

int RunLevelCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::string path;
  bool json = false;
  bool scan = false;
  bool settle = false;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg == "--scan") {
      scan = true;
    } else if (arg == "--settle") {
      settle = true;
    } else if (path.empty() && !arg.starts_with("--")) {
      path = arg;
    } else {
      // Reached by an unknown option starting with "--" and by any second path. An argument with a
      // single dash, such as "-x", is taken as the path if none is set yet.
      err << kUsage << '\n';
      return 2;
    }
  }
  if (path.empty()) {
    err << kUsage << '\n';
    return 2;
  }
  try {
    levelData level = ReadLevel(ReadFile(path));
    auto field = std::make_shared<FieldData>(level.GetField());
    // Declared before the scene and therefore destroyed after it, so log lines written while the
    // scene is torn down are captured too.
    QuietLog quiet;
    engine::Scene scene;
    const SceneSettings settings;
    BuildPool(scene, settings);
    FieldBoard* board = BuildBoardTemplate(scene, settings).GetComponent<FieldBoard>();
    // CreateField takes no arguments, so the level's field has to be on the board before the call.
    board->fieldData = std::move(field);
    board->CreateField();
    // The mode flags may be combined: settle wins over scan, and scan over JSON, in whatever order
    // they were given.
    if (settle) {
      PrintLevelSettle(scene, *board, out);
    } else if (scan) {
      PrintLevelScan(*board, out);
    } else if (json) {
      out << BoardJson(*board).dump() << '\n';
    } else {
      PrintGrid(*board, out);
    }
  } catch (const std::exception& e) {
    // A failed settle run also ends here, since it throws when the board does not come to rest in
    // time.
    err << "duomatch level: " << OneLine(e.what()) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace duomatch::tools
