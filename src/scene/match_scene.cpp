/*
 * Assembles the match scene step by step and returns pointers to its chief objects. The two links
 * are registered first, then come the board controller with its settings, the pool, the event
 * handler and the camera. The HUD canvas follows with the turn clock, seat panels and scoring, and
 * the presentation is built last because it reads those objects. One MatchSceneObjects value is
 * passed through the steps: earlier steps fill the fields that later ones dereference, so the
 * order matters.
 */
#include "scene/match_scene.h"

#include "clock/turn_timer.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "host/controller_host_link.h"
#include "host/game_event_handler.h"
#include "host/game_stuck_checker.h"
#include "host/scoring_host_link.h"
#include "items/destroying_pipeline.h"
#include "match/candy_board.h"
#include "scene/clock_objects.h"
#include "scene/hud_objects.h"
#include "scene/input_objects.h"
#include "scene/match_templates.h"
#include "scoring/score_manager.h"
#include "scoring/score_view.h"
#include "scoring/trail_effect.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch {

namespace {

// A score holder of a seat's panel: the flying points land on it.
ScoreView& BuildScoreHolder(engine::Scene& scene, engine::GameObject& panel) {
  engine::GameObject& holder = ScoreLabelTemplate().build(scene);
  holder.SetName("ScoreHolder");
  holder.SetParent(&panel, false);
  holder.SetActive(true);
  return *holder.GetComponent<ScoreView>();
}

// Both seat panels must already be in `objects`, because the score holders are built as their
// children.
void BuildScoring(engine::Scene& scene, engine::GameObject& canvas, MatchSceneObjects& objects) {
  engine::GameObject& scoring = scene.CreateObject("ScoreManager", &canvas);
  ScoreManager& manager = scoring.AddComponent<ScoreManager>();
  manager.score = ScoreLabelTemplate();
  manager.trail = TrailTemplate();
  manager.TrailHolder = &scene.CreateObject("TrailHolder", &canvas);
  manager.sequence5Particle = &scene.CreateObject("Sequence5Particle", &canvas);
  manager.canvas = canvas.GetComponent<engine::Canvas>();
  manager.myScoreholder = &BuildScoreHolder(scene, objects.myPlayer->gameObject());
  manager.opponentScoreholder = &BuildScoreHolder(scene, objects.opponent->gameObject());
  objects.scoreManager = &manager;
}

// Fills `objects` as it goes, since BuildScoring reads the seat panels from there. The caller
// stores the returned UIManager itself.
UIManager& BuildHud(engine::Scene& scene, GameEventHandler& handler, MatchSceneObjects& objects) {
  engine::GameObject& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddComponent<engine::Canvas>();
  UIManager& ui = canvasObject.AddComponent<UIManager>();
  objects.turnTimer = &BuildTurnTimer(scene, canvasObject, handler);
  objects.myPlayer = &scene.CreateObject("MyPlayer", &canvasObject).AddComponent<PlayerView>();
  objects.opponent = &scene.CreateObject("Opponent", &canvasObject).AddComponent<PlayerView>();
  ui.turnTimer = objects.turnTimer;
  ui.myPlayer = objects.myPlayer;
  ui.opponent = objects.opponent;
  BuildScoring(scene, canvasObject, objects);
  return ui;
}

}  // namespace

MatchSceneObjects BuildMatchScene(engine::Scene& scene, const SceneSettings& settings) {
  MatchSceneObjects objects;
  // The controller and scoring reach the floors above them through these links from their
  // first moment on.
  HostLink::Current.Register(&ControllerHostLink());
  ScoringLink::Current.Register(&ScoringHostLink());
  // The controller comes alive first: it registers the singleton, creates the bridge and
  // the table properties and makes sure the main-thread queue runs.
  engine::GameObject& controller = scene.CreateObject("CandyBoard");
  // The fields below are set after AddComponent returns, so code that runs while the component is
  // being added still sees their defaults.
  CandyBoard& board = controller.AddComponent<CandyBoard>();
  board.squareWidth = settings.squareWidth;
  board.waitAfterFall = settings.waitAfterFall;
  board.fallingCurve = settings.fallingCurve;
  // The template keeps its own copy of the settings, so the board can be instantiated after the
  // caller's settings are gone.
  board.FieldBoardPrefab = BoardTemplate(settings);
  board.fieldParent = &scene.CreateObject("FieldParent");
  objects.candyBoard = &board;
  objects.pool = &BuildPool(scene, settings);
  scene.CreateObject("DestroyingPipeline").AddComponent<DestroyingPipeline>();

  engine::GameObject& events = scene.CreateObject("GameEventHandler");
  GameEventHandler& handler = events.AddComponent<GameEventHandler>();
  objects.gameEventHandler = &handler;
  board.gameEventHandler = &handler;
  objects.stuckChecker = &events.AddComponent<GameStuckChecker>();

  engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  cameraObject.transform().localPosition = {0, 0, -20};
  board.mainCamera.store(&cameraObject.AddComponent<engine::Camera>());

  // Must come after the handler exists, because the turn clock is built with it, and before
  // BuildHudObjects, which needs uiManager set.
  objects.uiManager = &BuildHud(scene, handler, objects);
  handler.uiManager = objects.uiManager;
  handler.hud = objects.uiManager;
  // Built without an exit canvas, as the dialog doesn't exist yet. BuildHudObjects hands the
  // canvas to a receiver it finds in the scene, so this call has to come before it.
  BuildInputReceiver(scene);
  const HudObjects hud = BuildHudObjects(scene, objects);
  objects.nudgeController = hud.nudgeController;
  objects.prizePool = hud.prizePool;
  objects.exitCanvas = hud.exitCanvas;
  objects.cameraHandle = hud.cameraHandle;
  return objects;
}

}  // namespace duomatch
