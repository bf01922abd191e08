/*
 * Turns rows of cell characters into a live board for the match tests. The rows become level JSON,
 * the level reader and field creation make the board from it, and traits the cells' JSON leaves
 * out are put on the pieces afterwards. Build sets the board pointer that the piece and colour
 * readers share, so it has to run before them.
 */
#include "match_board.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

#include "board/level_data.h"
#include "board/square.h"
#include "engine/random.h"
#include "items/combine_cleanup.h"
#include "items/item.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch::testing {
namespace {

// The colour a cell's piece is placed with; -2 for a hole.
int CellColour(char cell) {
  if (cell >= '0' && cell <= '3') {
    return cell - '0';
  }
  if (cell >= 'a' && cell <= 'd') {
    return cell - 'a';
  }
  if (cell >= 'A' && cell <= 'D') {
    return cell - 'A';
  }
  // The level gets colour 0 as a filler; Build turns the piece into a placeholder once it exists.
  if (cell == 'p') {
    return 0;
  }
  if (cell == '#') {
    return -2;
  }
  throw std::invalid_argument(std::string("unknown board cell ") + cell);
}

}  // namespace

std::string MatchLevel(const std::vector<std::string>& rows, const SquareEdit& edit) {
  const std::size_t cols = rows.empty() ? 0 : rows[0].size();
  nlohmann::json squares = nlohmann::json::array();
  for (const std::string& row : rows) {
    if (row.size() != cols) {
      throw std::invalid_argument("board rows of different lengths");
    }
    for (std::size_t col = 0; col < row.size(); ++col) {
      const int colour = CellColour(row[col]);
      nlohmann::json square = nlohmann::json::object();
      if (colour == -2) {
        square["block"] = static_cast<int>(SquareTypes::NONE);
      } else {
        square["item"] = {{"Color", colour}};
      }
      if (edit) {
        // This square is not in the list yet, so the list's size divided by the width gives its
        // row: with 4 columns and 5 squares stored, 5 / 4 is row 1.
        edit(square, static_cast<int>(col), static_cast<int>(squares.size() / cols));
      }
      squares.push_back(std::move(square));
    }
  }
  // The extra braces make "fields" an array that holds one field object.
  const nlohmann::json level = {
      {"levelData",
       {{"fields",
         {{{"maxRows", rows.size()}, {"maxCols", cols}, {"levelSquares", std::move(squares)}}}}}}};
  return level.dump();
}

void CleanupHost::StartDeleteMatches(FieldBoard& board) {
  if (runCleanup) {
    // The namespace has to be spelled out, as the bare name would find this member function
    // instead.
    duomatch::StartDeleteMatches(board, *manager,
                                 [this](GameState status) { statuses.push_back(status); });
  }
}

MatchBoard::MatchBoard() {
  // A fixed seed makes draws from the shared generator repeat from one run to the next.
  engine::Rng().Seed(5);
  host.manager = &manager;
  BuildPool(scene, SceneSettings{});
}

MatchBoard::~MatchBoard() {
  // The event is static and outlives this object, so its handlers are dropped here, before the
  // scene member is destroyed.
  FieldBoard::OnCandiesFallingStateChanged.Clear();
}

FieldBoard& MatchBoard::Build(const std::vector<std::string>& rows, const SquareEdit& edit) {
  engine::Result<BoardData> data = ReadBoardData(MatchLevel(rows, edit));
  if (!data) {
    throw std::logic_error("the test level is not JSON: " + data.error().reason);
  }
  engine::GameObject& object = scene.CreateObject("FieldBoard");
  board_ = &object.AddComponent<FieldBoard>();
  // Host and field data go in before CreateField, which builds from them and may call back into
  // the host.
  board_->SetHost(&host);
  board_->fieldData = std::make_shared<FieldData>(data->levelData.GetField());
  board_->CreateField();
  // The cells gave the level only colours and holes, so falling, bomb and placeholder states need
  // this second pass: 'c' was created as a resting piece of colour 2 and starts falling here.
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    for (int col = 0; col < static_cast<int>(rows[static_cast<std::size_t>(row)].size()); ++col) {
      const char cell = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
      if (cell >= 'a' && cell <= 'd') {
        PieceAt(col, row).falling = true;
      } else if (cell >= 'A' && cell <= 'D') {
        // The colour was placed before the kind: a bomb keeps the colour it holds.
        Item& bomb = PieceAt(col, row);
        bomb.currentType = ItemsTypes::MULTICOLOR;
        bomb.debugType = ItemsTypes::MULTICOLOR;
      } else if (cell == 'p') {
        PieceAt(col, row).MakePlaceholder();
      }
    }
  }
  return *board_;
}

Item& MatchBoard::PieceAt(int col, int row) {
  const Square* square = board_->GetSquare(col, row);
  if (square == nullptr || square->item() == nullptr) {
    throw std::out_of_range("no piece at (" + std::to_string(col) + ", " + std::to_string(row) +
                            ")");
  }
  return *AsItem(square->item());
}

std::string MatchBoard::Colours() {
  std::string out;
  for (int row = 0; row < board_->maxRows(); ++row) {
    if (row > 0) {
      out += '/';
    }
    for (int col = 0; col < board_->maxCols(); ++col) {
      const Square* square = board_->GetSquare(col, row);
      if (square->IsNone()) {
        out += '#';
      } else if (const BoardPiece* piece = square->item()) {
        const int c = piece->color();
        // Only 0 to 9 fit in one character; other colours print as '*', which keeps one character
        // per cell.
        out += c >= 0 && c <= 9 ? static_cast<char>('0' + c) : '*';
      } else {
        out += '.';
      }
    }
  }
  return out;
}

void MatchBoard::Frames(int count, double dt) {
  for (int i = 0; i < count; ++i) {
    scene.Tick(dt);
  }
}

}  // namespace duomatch::testing

namespace duomatch {

void PrintTo(const CombineSummary& summary, std::ostream* os) {
  *os << ToJson(summary).dump();
}

void PrintTo(const ScanReport& report, std::ostream* os) {
  *os << ToJson(report).dump();
}

}  // namespace duomatch
