#pragma once
// The match controller as the board and the pieces see it: small adapters that answer
// their questions from the controller's state.

#include "board/board_host.h"
#include "items/item.h"

namespace duomatch {

class CandyBoard;

class ControllerBoardHost final : public BoardHost {
 public:
  explicit ControllerBoardHost(CandyBoard& board) : board_(board) {}
  GameState gameStatus() const override;
  bool StopFall() const override;
  void FindMatches() override;
  std::int32_t destLoopIterations() const override;
  bool onlyFalling() const override;
  GameProperties* Game() override;
  void StartDeleteMatches(FieldBoard& field) override;
  void PlayLayerBreakSound() override;

 private:
  CandyBoard& board_;
};

class ControllerMatchView final : public ItemMatchView {
 public:
  explicit ControllerMatchView(const CandyBoard& board) : board_(board) {}
  GameState gameStatus() const override;
  bool FindMatchesStarted() const override;
  const FieldBoard* field() const override;
  LIMIT limitType() const override;
  const engine::AnimationCurve& fallingCurve() const override;
  float waitAfterFall() const override;

 private:
  const CandyBoard& board_;
};

}  // namespace duomatch
