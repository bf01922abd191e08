/*
 * Builds the match scene with its HUD for the presentation tests and supplies boards and table
 * info to play on. SetUp installs the image fetcher and calls Rebuild, which sets the screen size,
 * builds the scene, collects the HUD's parts and sends the host's parameters. StartTable then
 * delivers a table and steps frames until the board is ready. Screen size and fetcher are global
 * state, so TearDown resets both.
 */
#include "ui/hud_fixture.h"

#include "board/field_board.h"
#include "engine/canvas.h"
#include "engine/screen.h"
#include "engine/ui_event_system.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "ui/camera_shake_handler.h"
#include "ui/coin_collect_animator.h"
#include "ui/exit_manager.h"
#include "ui/nudge_controller.h"
#include "ui/orientation_game_camera_handle.h"
#include "ui/orientation_listener.h"
#include "ui/prize_pool_view.h"
#include "ui/rect_lerper.h"
#include "ui/ui_manager.h"

namespace duomatch::testing {

std::vector<std::string> QuietBoard(int rowCount, int colCount) {
  std::vector<std::string> rows;
  for (int row = 0; row < rowCount; ++row) {
    // The colour is (row + col) % 4, so direct neighbours in a row or column always differ: the
    // rows begin 0123, 1230, 2301, 3012.
    std::string colours;
    for (int col = 0; col < colCount; ++col)
      colours += static_cast<char>('0' + (row + col) % 4);
    rows.push_back(colours);
  }
  return rows;
}

nlohmann::json TableInfo(int side, std::int32_t totalMoves) {
  return TableInfo(QuietBoard(side), totalMoves);
}

nlohmann::json TableInfo(const std::vector<std::string>& board, std::int32_t totalMoves) {
  return {{"data",
           {{"_id", "table-1"},
            {"ms", 2},
            {"stt", 15},
            {"tmvc", totalMoves},
            {"pi",
             {{{"si", 0}, {"ui", {{"_id", "me"}, {"un", "Me"}, {"si", 0}}}},
              {{"si", 1}, {"ui", {{"_id", "them"}, {"un", "Them"}, {"si", 1}}}}}},
            {"boardInfo", PlainLevel(board)}}}};
}

namespace {

// The presentation as built into the scene: the scene's own when it builds it, else
// built here.
HudObjects EnsureHud(engine::Scene& scene, const MatchSceneObjects& objects) {
  // The nudge controller stands for the whole HUD: if the scene has one, the other parts are
  // looked up instead of being built a second time.
  NudgeController* nudges = scene.FindObjectOfType<NudgeController>();
  if (nudges == nullptr)
    return BuildHudObjects(scene, objects);
  HudObjects hud;
  hud.nudgeController = nudges;
  hud.hudCanvas = objects.uiManager->gameObject().GetComponent<engine::Canvas>();
  hud.orientationListener = scene.FindObjectOfType<OrientationListener>();
  hud.cameraHandle = scene.FindObjectOfType<OrientationGameCameraHandle>();
  hud.shakeHandler = scene.FindObjectOfType<CameraShakeHandler>();
  hud.exitManager = scene.FindObjectOfType<ExitManager>();
  hud.exitCanvas = hud.exitManager->gameObject().GetComponentInParent<engine::Canvas>();
  hud.prizePool = scene.FindObjectOfType<PrizePoolView>();
  hud.coinAnimator = scene.FindObjectOfType<CoinCollectAnimator>();
  // The order in gameUI matters: the top panel comes first and the bottom panel second.
  hud.topPanel = objects.uiManager->gameUI.at(0).get();
  hud.bottomPanel = objects.uiManager->gameUI.at(1).get();
  hud.eventSystem = scene.FindObjectOfType<engine::UiEventSystem>();
  return hud;
}

}  // namespace

UnregisteredController::UnregisteredController(CandyBoard& controller) : controller_(controller) {
  CandyBoard::Singelton.Unregister(&controller_);
}

UnregisteredController::~UnregisteredController() {
  // The controller must outlive this object, since it is registered again here.
  CandyBoard::Singelton.Register(&controller_);
}

void HudTest::SetUp() {
  engine::SetImageFetcher(&fetcher_);
  Rebuild(1080, 1920);
}

void HudTest::TearDown() {
  MatchFixture::TearDown();
  engine::SetImageFetcher(nullptr);
  engine::Screen::SetResolution(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

void HudTest::Rebuild(int width, int height, bool withHost) {
  // The size is set before the scene is built, so that the layout starts out from it.
  engine::Screen::SetResolution(width, height);
  BuildScene(withHost);
  hud_ = EnsureHud(*scene_, objects_);
  Frames(1);
  if (withHost)
    SendParams("me", "en");
}

CandyBoard& HudTest::controller() const {
  return *objects_.candyBoard;
}

Player& HudTest::player(std::int32_t seat) const {
  return controller().players.at(seat);
}

bool HudTest::StartTable(const nlohmann::json& table) {
  SendEvent(1006, table.dump());
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    // The controller and the camera handle each keep a loaded flag. Waiting for both keeps a test
    // from measuring the board before the camera has handled the level. The limit of 600 frames is
    // 10 s at 60 per second.
    if (controller().field != nullptr && controller().levelLoaded && hud_.cameraHandle->levelLoaded)
      return true;
  }
  return false;
}

}  // namespace duomatch::testing
