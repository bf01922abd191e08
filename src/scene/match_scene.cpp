#include "scene/match_scene.h"

#include "clock/turn_timer.h"
#include "engine/camera.h"
#include "host/game_event_handler.h"
#include "match/candy_board.h"
#include "scene/match_templates.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch {

namespace {
UIManager& BuildHud(engine::Scene& scene, MatchSceneObjects& objects) {
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  UIManager& ui = canvas.AddComponent<UIManager>();
  objects.turnTimer = &scene.CreateObject("TurnTimer", &canvas).AddComponent<TurnTimer>();
  objects.myPlayer = &scene.CreateObject("MyPlayer", &canvas).AddComponent<PlayerView>();
  objects.opponent = &scene.CreateObject("Opponent", &canvas).AddComponent<PlayerView>();
  ui.turnTimer = objects.turnTimer;
  ui.myPlayer = objects.myPlayer;
  ui.opponent = objects.opponent;
  return ui;
}
}  // namespace

MatchSceneObjects BuildMatchScene(engine::Scene& scene, const SceneSettings& settings) {
  MatchSceneObjects objects;
  // The controller comes alive first: it registers the singleton, creates the bridge and
  // the table properties and makes sure the main-thread queue runs.
  engine::GameObject& controller = scene.CreateObject("CandyBoard");
  CandyBoard& board = controller.AddComponent<CandyBoard>();
  board.squareWidth = settings.squareWidth;
  board.waitAfterFall = settings.waitAfterFall;
  board.FieldBoardPrefab = BoardTemplate(settings);
  board.fieldParent = &scene.CreateObject("FieldParent");
  objects.candyBoard = &board;
  objects.pool = &BuildPool(scene, settings);

  engine::GameObject& events = scene.CreateObject("GameEventHandler");
  GameEventHandler& handler = events.AddComponent<GameEventHandler>();
  objects.gameEventHandler = &handler;
  board.gameEventHandler = &handler;

  engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  cameraObject.transform().localPosition = {0, 0, -20};
  board.mainCamera.store(&cameraObject.AddComponent<engine::Camera>());

  objects.uiManager = &BuildHud(scene, objects);
  handler.uiManager = objects.uiManager;
  return objects;
}

}  // namespace duomatch
