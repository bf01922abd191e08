#pragma once
// A match controller, event handler and HUD with the clock objects from the scene
// builder, on a virtual clock, with a recording sound player and an in-memory
// preference store. No host: the bridge stays absent.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/game_state.h"
#include "engine/pref_store.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "scene/clock_objects.h"
#include "support/scoped_ports.h"

namespace duomatch {
class CandyBoard;
class GameEventHandler;
class TurnTimer;
class UIManager;
}  // namespace duomatch

namespace duomatch::testing {

class ClockFixture : public ::testing::Test {
 protected:
  static constexpr int kTurnLength = 15;
  static inline const ClockSceneSettings kSettings{};

  void SetUp() override;
  void TearDown() override;

  // One frame of `dt` seconds of real and game time.
  void Frame(double dt);
  // Frames of `dt` until `seconds` have passed.
  void Run(double seconds, double dt);
  // Real time that passes without a frame, as while the app is paused.
  void PassRealTimeOnly(double seconds) { clock_.clock().Advance(seconds); }

  // Seats 0 (the local player) and 1, bound to the HUD panels.
  void SeatPlayers(int totalMoves);
  // What a turn assignment does: the turn's seat, the clock through the HUD, the status.
  void StartTurn(int seat, int seconds, float nudgeTime);
  // Real seconds since the last StartTurn.
  double SinceTurnStart();

  // The clock's caption in the current language.
  static std::string Caption();

  CandyBoard& board() const { return *board_; }
  GameState status() const;

  ScopedVirtualClock clock_;
  ScopedLogCapture log_;
  engine::MemoryPrefStore prefs_;
  engine::RecordingSoundPlayer sound_;
  std::unique_ptr<engine::Scene> scene_;
  engine::GameObject* canvas_ = nullptr;
  CandyBoard* board_ = nullptr;
  GameEventHandler* handler_ = nullptr;
  UIManager* ui_ = nullptr;
  TurnTimer* timer_ = nullptr;
  double turnStartReal_ = 0;
};

}  // namespace duomatch::testing
