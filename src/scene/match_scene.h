#pragma once
// The match scene: the objects, their wiring and the scene settings (the values a scene
// editor would set), built by plain functions.

#include "engine/scene.h"
#include "scene/scene_settings.h"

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

// Builds the match scene into `scene`; the match controller is created first.
MatchSceneObjects BuildMatchScene(engine::Scene& scene, const SceneSettings& settings = {});

}  // namespace duomatch
