#pragma once
// A board from a level text whose pieces really fall and are destroyed: the board
// fixture's scene plus the pieces' answers to the board, the destroy pipeline, a match
// view with the shipped fall curve and a recording sound player. The falling and the
// destruction suites use it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/animation_curve.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/transform.h"
#include "items/destroying_pipeline.h"
#include "items/item.h"
#include "items/item_piece_actions.h"
#include "items/object_pooler.h"
#include "scene/scene_settings.h"
#include "support/board_fixture.h"

namespace duomatch::testing {

struct PieceMatchView : ItemMatchView {
  GameState status = GameState::Playing;
  const FieldBoard* board = nullptr;
  LIMIT limit = LIMIT::MOVES;
  engine::AnimationCurve curve = SceneSettings{}.fallingCurve;
  float rest = 0.02f;

  GameState gameStatus() const override { return status; }
  const FieldBoard* field() const override { return board; }
  LIMIT limitType() const override { return limit; }
  const engine::AnimationCurve& fallingCurve() const override { return curve; }
  float waitAfterFall() const override { return rest; }
};

class PieceBoard {
 public:
  PieceBoard() {
    engine::GameObject& rules = s.scene.CreateObject("PieceRules");
    rules.AddComponent<ItemPieceActionsInstaller>();
    pipeline = &rules.AddComponent<DestroyingPipeline>();
    Item::SetMatchView(&view);
    engine::SetSoundPlayer(&sounds);
  }
  ~PieceBoard() {
    Item::SetMatchView(nullptr);
    engine::SetSoundPlayer(nullptr);
  }
  PieceBoard(const PieceBoard&) = delete;
  PieceBoard& operator=(const PieceBoard&) = delete;

  FieldBoard& Build(const std::vector<std::string>& rows, const SquareEdit& edit = {}) {
    FieldBoard& board = s.Build(LevelFromRows(rows, edit));
    view.board = &board;
    return board;
  }
  FieldBoard& board() { return s.board(); }
  Square& At(int col, int row) { return s.At(col, row); }
  Item& PieceAt(int col, int row) {
    Item* piece = AsItem(At(col, row).item());
    if (piece == nullptr)
      throw std::logic_error("no piece at (" + std::to_string(col) + ", " + std::to_string(row) +
                             ")");
    return *piece;
  }
  // Takes the piece off the square and back to the pool (an entry square refills).
  void Clear(int col, int row) {
    BoardPiece* piece = At(col, row).item();
    if (piece == nullptr)
      return;
    At(col, row).SetItem(nullptr);
    ObjectPooler::Instance()->PutBack(piece->gameObject());
  }
  double time() const { return s.scene.time(); }
  void Frame(double dt) { s.scene.Tick(dt); }
  // Frames of `dt` until `done` holds (checked after each frame) or `seconds` passed.
  bool RunUntil(const std::function<bool()>& done, double seconds, double dt) {
    const double end = time() + seconds;
    while (time() < end - 1e-9) {
      Frame(dt);
      if (done())
        return true;
    }
    return false;
  }
  // The pieces out of the pool, in pool order.
  std::vector<Item*> ActivePieces() const {
    std::vector<Item*> out;
    for (const ObjectPooler::PooledObject& entry : ObjectPooler::Instance()->pooledObjects) {
      const engine::GameObject* object = entry.object.get();
      if (object != nullptr && object->activeInHierarchy() && entry.item != nullptr)
        out.push_back(AsItem(entry.item));
    }
    return out;
  }
  // No piece falls, waits to fall or runs a fall task.
  bool AtRest() const {
    for (const Item* piece : ActivePieces()) {
      if (piece->falling || piece->needFall || piece->fallingID != 0)
        return false;
    }
    return true;
  }

  BoardScene s;
  PieceMatchView view;
  engine::RecordingSoundPlayer sounds;
  DestroyingPipeline* pipeline = nullptr;
};

}  // namespace duomatch::testing
