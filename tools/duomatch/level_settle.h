#pragma once
// `duomatch level FILE --settle`: runs the start-up clean-up of the level's board (matched
// pieces recoloured until none is left, then the wait for falls) in frames of 1/60 s and
// prints {"board":S,"currentState":S,"status":S} on one line once the board is at rest.
// Inline, so that whatever compiles the level command needs nothing else of the tools.

#include <ostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "board/board_host.h"
#include "board/field_board.h"
#include "board/game_state.h"
#include "board/square.h"
#include "engine/scene.h"
#include "items/combine_cleanup.h"
#include "items/combine_manager.h"
#include "items/item.h"
#include "scene/scene_settings.h"

namespace duomatch::tools {

inline constexpr double kSettleSeconds = 120.0;

namespace settle_detail {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

// The match as the board and its pieces see it during start-up, without a controller:
// the status the clean-up leaves, no falls held back, and no turn resolution loop (a
// match search asked for when falls end is not part of the start-up).
class StartUpMatch final : public BoardHost, public ItemMatchView {
 public:
  explicit StartUpMatch(const FieldBoard& board) : board_(board) {}

  GameState gameStatus() const override { return status; }
  const FieldBoard* field() const override { return &board_; }
  const engine::AnimationCurve& fallingCurve() const override { return settings_.fallingCurve; }
  float waitAfterFall() const override { return settings_.waitAfterFall; }

  GameState status = GameState::PrepareGame;
  CombineManager manager;

 private:
  const FieldBoard& board_;
  const SceneSettings settings_;
};

// Puts the board and the pieces back to "outside a match", also when settling fails.
class Installed {
 public:
  Installed(FieldBoard& board, StartUpMatch& match) : board_(board) {
    board.SetHost(&match);
    Item::SetMatchView(&match);
  }
  ~Installed() {
    board_.SetHost(nullptr);
    Item::SetMatchView(nullptr);
  }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  FieldBoard& board_;
};

inline bool PiecesAtRest(const FieldBoard& board) {
  if (!board.fallingCandies.empty())
    return false;
  for (const Square* s : board.squaresArray) {
    const Item* piece = s != nullptr ? AsItem(s->item()) : nullptr;
    if (piece != nullptr && (piece->falling || piece->needFall || piece->fallingID != 0))
      return false;
  }
  return true;
}

}  // namespace settle_detail

// `board` is built and not yet cleaned up (it has no host). Throws std::runtime_error when
// the board is not at rest after kSettleSeconds of game time.
inline void PrintLevelSettle(engine::Scene& scene, FieldBoard& board, std::ostream& out) {
  settle_detail::StartUpMatch match(board);
  const settle_detail::Installed installed(board, match);
  engine::TaskHandle cleanUp =
      StartDeleteMatches(board, match.manager, [&match](GameState s) { match.status = s; });
  while (!(cleanUp.IsFinished() && settle_detail::PiecesAtRest(board))) {
    if (scene.time() >= kSettleSeconds) {
      throw std::runtime_error(
          "the board is not at rest after " + std::to_string(static_cast<int>(kSettleSeconds)) +
          " s of game time (status " + std::string(GameStateName(match.status)) + ")");
    }
    scene.Tick(settle_detail::kFrameSeconds);
  }
  nlohmann::ordered_json report;
  report["board"] = board.GetBoardString();
  report["currentState"] = board.getCurrentBoardState();
  report["status"] = std::string(GameStateName(match.status));
  out << report.dump() << '\n';
}

}  // namespace duomatch::tools
