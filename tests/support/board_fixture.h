#pragma once
// Boards built from small level texts in a headless scene with the match's piece pool,
// a host whose answers the test sets, and piece actions that record what the board
// starts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/board_host.h"
#include "board/field_board.h"
#include "board/piece_actions.h"
#include "board/square.h"
#include "engine/scene.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "support/scoped_ports.h"

namespace duomatch::testing {

// A match controller stand-in: the test sets the answers, the board's calls are counted.
struct TestBoardHost : BoardHost {
  GameState status = GameState::PrepareGame;
  bool holdFalls = false;
  std::int32_t loopIterations = 0;
  bool onlyFallingSearch = false;
  GameProperties* game = nullptr;
  int findMatchesCalls = 0;
  int deleteMatchesCalls = 0;
  int layerBreakSounds = 0;

  GameState gameStatus() const override { return status; }
  bool StopFall() const override { return holdFalls; }
  void FindMatches() override { ++findMatchesCalls; }
  std::int32_t destLoopIterations() const override { return loopIterations; }
  bool onlyFalling() const override { return onlyFallingSearch; }
  GameProperties* Game() override { return game; }
  void StartDeleteMatches(FieldBoard&) override { ++deleteMatchesCalls; }
  void PlayLayerBreakSound() override { ++layerBreakSounds; }
};

// Records the falls and destructions the board starts; installed while alive.
class RecordingPieceActions : public PieceActions {
 public:
  struct Fall {
    BoardPiece* piece;
    std::vector<Square*> path;
  };
  RecordingPieceActions() { PieceActions::Install(this); }
  ~RecordingPieceActions() override { PieceActions::Install(nullptr); }

  // The path the board itself computes: from the piece's previous square, else from the
  // target's entry square.
  std::vector<Waypoint> GenerateWaypoints(BoardPiece& piece, Square& target) override;
  void StartFallingTo(BoardPiece& piece, std::vector<Waypoint> waypoints) override;
  void DestroyItem(BoardPiece& piece, bool, bool, BoardPiece* explodedItem, bool) override {
    destroyed.push_back(&piece);
    causes.push_back(explodedItem);
  }
  void SetType(BoardPiece& piece, ItemsTypes newType, bool) override { piece.nextType = newType; }

  std::vector<Fall> falls;
  std::vector<BoardPiece*> destroyed;
  std::vector<BoardPiece*> causes;
};

// A level drawn as rows of cells separated by spaces. A cell is flags, then an optional
// colour (a digit, or ? for random); the colour defaults to 0.
//   E entry square   # hole   v ^ < > fall direction (default down)
//   S W U G J B      one layer of SolidBlock, WireBlock, UndestrBlock, SugarSquare,
//                    JellyBlock, BigBlock
// `edit` may change each square's JSON object afterwards.
using SquareEdit = std::function<void(nlohmann::json& square, int col, int row)>;
std::string LevelFromRows(const std::vector<std::string>& rows, const SquareEdit& edit = {});

// A scene with the piece pool and a board built from a level text.
class BoardScene {
 public:
  BoardScene();
  ~BoardScene();

  // Builds the board from the level JSON text (a BoardData wrapper) the way the board
  // lifecycle does; throws what board creation throws.
  FieldBoard& Build(const std::string& levelJson);
  FieldBoard& board() { return *board_; }
  Square& At(int col, int row);
  // Piece colours by row, '.' for no piece, '#' for a hole; rows separated by '/'.
  std::string Colours();
  // Frames of `dt` seconds for `seconds` of game time.
  void Run(double seconds, double dt = 0.02);
  Item& TakePiece();

  ScopedLogCapture logs;
  ScopedVirtualClock clock;
  TestBoardHost host;
  engine::Scene scene;

 private:
  ObjectPooler* pool_ = nullptr;
  FieldBoard* board_ = nullptr;
};

}  // namespace duomatch::testing
