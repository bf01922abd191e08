#pragma once
// The chief objects of a built match scene, which the host link, the presentation builder
// and the tools reach directly. Not owned: the scene owns them.

namespace duomatch {

class CandyBoard;
class GameEventHandler;
class TurnTimer;
class UIManager;
class PlayerView;
class ObjectPooler;
class ScoreManager;
class NudgeController;
class PrizePoolView;
class OrientationGameCameraHandle;
namespace engine {
class Canvas;
}
class GameStuckChecker;

// The objects the host link and the tools reach directly.
struct MatchSceneObjects {
  CandyBoard* candyBoard = nullptr;
  GameEventHandler* gameEventHandler = nullptr;
  UIManager* uiManager = nullptr;
  TurnTimer* turnTimer = nullptr;
  PlayerView* myPlayer = nullptr;
  PlayerView* opponent = nullptr;
  ObjectPooler* pool = nullptr;
  ScoreManager* scoreManager = nullptr;
  GameStuckChecker* stuckChecker = nullptr;
  NudgeController* nudgeController = nullptr;
  PrizePoolView* prizePool = nullptr;
  // Enabled only while the exit dialog shows.
  engine::Canvas* exitCanvas = nullptr;
  OrientationGameCameraHandle* cameraHandle = nullptr;
};

}  // namespace duomatch
