/*
 * Turns small drawings of cells into level JSON, builds a real FieldBoard from that text in a
 * scene with a piece pool, and steps the scene frame by frame. The text from LevelFromRows goes to
 * BoardScene::Build, which has to run before At or Colours, as board_ is null until then;
 * TakePiece needs only the pool. While a RecordingPieceActions is alive, falls the board starts
 * are noted there and the pieces stay where they are. Bad drawings and bad coordinates throw, so a
 * mistake in a test stops it early.
 */
#include "support/board_fixture.h"

#include <stdexcept>

#include "board/level_data.h"
#include "engine/random.h"
#include "scene/match_templates.h"
#include "scene/scene_settings.h"

namespace duomatch::testing {

std::vector<Waypoint> RecordingPieceActions::GenerateWaypoints(BoardPiece& piece, Square& target) {
  FieldBoard& board = *target.GetField();
  std::vector<Waypoint> path = board.GetWaypoints(piece.previousSquare, &target);
  // The second try covers a piece whose previous square has no route to the target. A target that
  // is itself an enter point skips it and keeps the empty path.
  if (path.empty() && !target.isEnterPoint) {
    path = board.GetWaypoints(target.enterSquare, &target);
  }
  return path;
}

// Keeps only the squares of the waypoints. A fall with an empty path is recorded too, so the
// length of falls equals the number of calls.
void RecordingPieceActions::StartFallingTo(BoardPiece& piece, std::vector<Waypoint> waypoints) {
  Fall fall{&piece, {}};
  for (const Waypoint& w : waypoints) {
    fall.path.push_back(w.square);
  }
  falls.push_back(std::move(fall));
}

std::string LevelFromRows(const std::vector<std::string>& rows, const SquareEdit& edit) {
  std::vector<std::vector<std::string>> cells;
  for (const std::string& row : rows) {
    std::vector<std::string> line;
    std::size_t at = 0;
    while (at < row.size()) {
      const std::size_t space = row.find(' ', at);
      const std::size_t end = space == std::string::npos ? row.size() : space;
      // Skips the empty text between neighbouring spaces, so "1  2" gives two cells and rows may
      // be padded to line up.
      if (end > at) {
        line.push_back(row.substr(at, end - at));
      }
      at = end + 1;
    }
    cells.push_back(std::move(line));
  }
  const int rowCount = static_cast<int>(cells.size());
  const int colCount = rowCount > 0 ? static_cast<int>(cells[0].size()) : 0;
  // Squares are stored row by row, so (col, row) ends up at index row * colCount + col.
  nlohmann::json squares = nlohmann::json::array();
  for (int row = 0; row < rowCount; ++row) {
    if (static_cast<int>(cells[static_cast<std::size_t>(row)].size()) != colCount) {
      throw std::invalid_argument("level rows of different lengths");
    }
    for (int col = 0; col < colCount; ++col) {
      nlohmann::json square = nlohmann::json::object();
      int color = 0;
      // Flags apply from left to right and a later one overwrites the same key: "E1" is an entry
      // square of colour 1, "SW" ends as WireBlock and "12" as colour 2.
      for (char c : cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]) {
        switch (c) {
          case 'E':
            square["enterSquare"] = true;
            break;
          case '#':
            square["block"] = 0;
            break;
          case 'v':
            square["direction"] = {{"x", 0}, {"y", -1}};
            break;
          case '^':
            square["direction"] = {{"x", 0}, {"y", 1}};
            break;
          case '<':
            square["direction"] = {{"x", -1}, {"y", 0}};
            break;
          case '>':
            square["direction"] = {{"x", 1}, {"y", 0}};
            break;
          case 'S':
            square["block"] = static_cast<int>(SquareTypes::SolidBlock);
            break;
          case 'W':
            square["block"] = static_cast<int>(SquareTypes::WireBlock);
            break;
          case 'U':
            square["block"] = static_cast<int>(SquareTypes::UndestrBlock);
            break;
          case 'G':
            square["block"] = static_cast<int>(SquareTypes::SugarSquare);
            break;
          case 'J':
            square["block"] = static_cast<int>(SquareTypes::JellyBlock);
            break;
          case 'B':
            square["block"] = static_cast<int>(SquareTypes::BigBlock);
            break;
          case '?':
            color = -1;
            break;
          default:
            if (c >= '0' && c <= '9') {
              color = c - '0';
            } else {
              throw std::invalid_argument(std::string("unknown level cell flag ") + c);
            }
        }
      }
      square["item"] = {{"Color", color}};
      // Runs after the flags and the item are written, so it can override them, and before the
      // square is moved into the array.
      if (edit) {
        edit(square, col, row);
      }
      squares.push_back(std::move(square));
    }
  }
  // The additional braces around the field make "fields" an array of one object; without them the
  // pairs would become the object itself.
  const nlohmann::json level = {
      {"levelData",
       {{"fields", {{{"maxRows", rowCount}, {"maxCols", colCount}, {"levelSquares", squares}}}}}}};
  return level.dump();
}

BoardScene::BoardScene() {
  // Seeded before the pool is built, so random draws made there repeat from test to test as well.
  engine::Rng().Seed(11);
  SceneSettings settings;
  pool_ = &BuildPool(scene, settings);
}

BoardScene::~BoardScene() {
  // The event is static, so handlers left on it would be called by later tests after their own
  // objects are gone.
  FieldBoard::OnCandiesFallingStateChanged.Clear();
}

// The host and field data are set before CreateField, which builds the board from them. A second
// call leaves the earlier board object in the scene and moves board_ to the new one.
FieldBoard& BoardScene::Build(const std::string& levelJson) {
  engine::Result<BoardData> data = ReadBoardData(levelJson);
  if (!data) {
    throw std::invalid_argument("level text is not a JSON object: " + data.error().reason);
  }
  engine::GameObject& object = scene.CreateObject("FieldBoard");
  board_ = &object.AddComponent<FieldBoard>();
  board_->SetHost(&host);
  board_->fieldData = std::make_shared<FieldData>(data->levelData.GetField());
  board_->CreateField();
  return *board_;
}

Square& BoardScene::At(int col, int row) {
  Square* s = board_->GetSquare(col, row);
  if (s == nullptr) {
    throw std::out_of_range("no square (" + std::to_string(col) + ", " + std::to_string(row) + ")");
  }
  return *s;
}

// Holes are tested before pieces, and a colour outside 0 to 9 shows as '*'. Two rows with a hole
// at the top right and no piece at the bottom left read "1#/.2".
std::string BoardScene::Colours() {
  std::string out;
  for (int row = 0; row < board_->maxRows(); ++row) {
    if (row > 0) {
      out += '/';
    }
    for (int col = 0; col < board_->maxCols(); ++col) {
      const Square& s = At(col, row);
      if (s.IsNone()) {
        out += '#';
      } else if (const BoardPiece* piece = s.item()) {
        const int c = piece->color();
        out += c >= 0 && c <= 9 ? static_cast<char>('0' + c) : '*';
      } else {
        out += '.';
      }
    }
  }
  return out;
}

void BoardScene::Run(double seconds, double dt) {
  // Rounds up to whole frames: 0.05 seconds at 0.02 gives three ticks. The small margin absorbs
  // the rounding error of the summed t, which could otherwise add a frame when seconds is a
  // multiple of dt. dt must be positive or the loop does not end.
  for (double t = 0; t < seconds - 1e-9; t += dt) {
    scene.Tick(dt);
  }
}

Item& BoardScene::TakePiece() {
  engine::GameObject* object = pool_->GetPooledObject("Item", nullptr, true, false);
  if (object == nullptr) {
    throw std::runtime_error("pool has no piece");
  }
  return *object->GetComponent<Item>();
}

}  // namespace duomatch::testing
