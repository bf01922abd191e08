/*
 * Reads the live match objects behind `Module::Impl` and turns them into one JSON report, tells
 * whether the match has come to rest, and works out where a finger must move to drag a piece.
 * StateReport gathers its sections from the small helpers above it, which take possibly null
 * pointers and substitute empty values, so a report can be made before a match exists. IsIdle
 * reads some of the same flags and queue counts that the report prints. PieceDragPath depends on
 * the current camera and piece positions, so its points hold while the match stays idle and go
 * stale once either moves.
 */
#include "state_report.h"

#include "board/field_board.h"
#include "board/square.h"
#include "clock/turn_timer.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/prefs_manager.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"
#include "host/vexel_thread.h"
#include "i18n/language_translator.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "ui/nudge_controller.h"
#include "ui/orientation_game_camera_handle.h"
#include "ui/player_view.h"
#include "ui/prize_pool_view.h"
#include "ui/rect_lerper.h"
#include "ui/ui_manager.h"

namespace duomatch::tools {

namespace {
nlohmann::ordered_json PlayersReport(const CandyBoard& board) {
  // Starts as an explicit array so that a board without players prints `[]`; a default-constructed
  // json would print `null`.
  nlohmann::ordered_json players = nlohmann::ordered_json::array();
  for (const auto& [seat, player] : board.players) {
    players.push_back({{"seat", seat},
                       {"uid", player.uid},
                       {"name", player.name().value_or("")},
                       {"score", player.score()},
                       {"localScore", player.localScore},
                       {"moveCount", player.moveCount()},
                       {"skips", player.skips()},
                       {"isActive", player.isActive}});
  }
  return players;
}

// The three values are the ones IsIdle tests, so a match that does not come to rest can be traced
// here. `running` stays null when no event runs, which keeps that case apart from any event code.
// Pending actions are counted even without a handler, as that count does not come from it.
nlohmann::ordered_json QueueReport(const GameEventHandler* handler) {
  nlohmann::ordered_json running = nullptr;
  int holders = 0;
  if (handler != nullptr) {
    holders = handler->GetFrameTaskCount();
    if (auto code = handler->RunningEventCode())
      running = *code;
  }
  return {{"actions", VexelThread::PendingCount()}, {"holders", holders}, {"running", running}};
}
}  // namespace

namespace {

// Without a timer the same three keys are still written, with empty text, a limit of 0 and `shown`
// false, so a reader need not test for missing keys.
nlohmann::ordered_json TimerReport(const TurnTimer* timer) {
  nlohmann::ordered_json report;
  report["text"] = timer != nullptr && timer->txt != nullptr ? timer->txt->text : std::string();
  report["turnTimeLimit"] = timer != nullptr ? timer->turnTimeLimit : 0.0f;
  report["shown"] = timer != nullptr && timer->shown;
  return report;
}

void BoardReport(const CandyBoard& board, nlohmann::ordered_json& state) {
  FieldBoard* field = board.field;
  // Null means that no field is built yet, as opposed to a field with an empty string. The
  // explicit json on one arm gives the conditional a common type with `nullptr`.
  state["board"] = field != nullptr ? nlohmann::ordered_json(field->GetBoardString()) : nullptr;
  state["currentState"] =
      field != nullptr ? nlohmann::ordered_json(field->getCurrentBoardState()) : nullptr;
  state["boardInView"] = field != nullptr && field->checkIsInView();
}

std::string LabelText(const engine::ObjectRef<engine::TextLabel>& label) {
  return label ? label->text : std::string();
}

// A panel moved away from its resting place is shown.
bool PanelOut(const engine::ObjectRef<RectLerper>& lerper) {
  // A panel that is missing, or has no transform to measure, counts as not shown.
  if (!lerper || !lerper->_rectTransform)
    return false;
  const engine::Vec2 at = lerper->_rectTransform->anchoredPosition();
  // The tolerance of one unit keeps a tiny leftover offset from counting as shown; a distance of
  // exactly 1 is still at rest.
  return engine::Distance(at, lerper->default_position) > 1.0f;
}

// The mover label as a player reads it: the superscript sits in the spaces after the
// digit, so "1   Mover" with "st" reads "1st Mover".
std::string MoverAsRead(const std::string& label, const std::string& superscript) {
  // For "1   Mover" and "st", `gap` is 1 and `rest` is 4, giving "1" + "st" + " " + "Mover". A
  // label without a space, or an empty superscript, comes back unchanged.
  const std::size_t gap = label.find(' ');
  if (superscript.empty() || gap == std::string::npos)
    return label;
  // When nothing but spaces follows the digit, `rest` is npos and must not reach `substr`, which
  // would throw; "1  " then reads "1st".
  const std::size_t rest = label.find_first_not_of(' ', gap);
  return label.substr(0, gap) + superscript +
         (rest == std::string::npos ? std::string() : " " + label.substr(rest));
}

nlohmann::ordered_json HudReport(const MatchSceneObjects& objects) {
  nlohmann::ordered_json hud;
  const PlayerView* mine = objects.myPlayer;
  const PlayerView* theirs = objects.opponent;
  auto mover = [](const PlayerView* view) {
    return view != nullptr
               ? MoverAsRead(LabelText(view->mover_text), LabelText(view->mover_text_high))
               : std::string();
  };
  hud["opponentName"] = theirs != nullptr ? LabelText(theirs->name_text) : std::string();
  hud["myMover"] = mover(mine);
  hud["opponentMover"] = mover(theirs);
  hud["myScore"] = mine != nullptr ? LabelText(mine->score_text) : std::string();
  hud["opponentScore"] = theirs != nullptr ? LabelText(theirs->score_text) : std::string();
  // Taken from the same field as the top-level `movesLeft`, so the two agree within one report.
  hud["movesLeft"] = objects.uiManager != nullptr ? objects.uiManager->moves_left : std::string();
  const PrizePoolView* prize = objects.prizePool;
  hud["prizePool"] = prize != nullptr ? LabelText(prize->prizePool) : std::string();
  hud["entryFee"] = prize != nullptr ? LabelText(prize->entryFee) : std::string();
  hud["winningAmount"] = prize != nullptr ? LabelText(prize->winningAmount) : std::string();
  hud["runnerUpAmount"] = prize != nullptr ? LabelText(prize->runnerUpAmmount) : std::string();
  const NudgeController* nudges = objects.nudgeController;
  hud["turnCaption"] = nudges != nullptr ? LabelText(nudges->turnNudge) : std::string();
  const bool bottomShown = nudges != nullptr && PanelOut(nudges->bottomNudge);
  std::string bottomText;
  if (nudges != nullptr && bottomShown) {
    // The bottom panel has two labels; whether the tutorial object is active in the hierarchy
    // decides which one is reported. The text stays empty while the panel is at rest, even if a
    // label still holds some.
    const bool tutorial = nudges->tutorial && nudges->tutorial->activeInHierarchy();
    bottomText = LabelText(tutorial ? nudges->tutorialText : nudges->wrongText);
  }
  hud["bottomNudge"] = {{"shown", bottomShown}, {"text", bottomText}};
  const bool bigShown = nudges != nullptr && nudges->scaleStart;
  // The type is that of the last large nudge asked for; null before the first.
  nlohmann::ordered_json bigType;
  if (nudges != nullptr && nudges->shownNudgeType.has_value())
    bigType = NudgeTypeName(*nudges->shownNudgeType);
  hud["bigNudge"] = {{"shown", bigShown}, {"type", bigType}};
  hud["exitDialogShown"] = objects.exitCanvas != nullptr && objects.exitCanvas->enabled();
  hud["switches"] = {{"music", PrefsManager::GetBool(PrefsManager::MUSIC_KEY)},
                     {"sound", PrefsManager::GetBool(PrefsManager::SOUND_KEY)},
                     {"vibration", PrefsManager::GetBool(PrefsManager::VIBRATION_KEY)}};
  return hud;
}

nlohmann::ordered_json CameraReport(const CandyBoard* board) {
  // Loaded once into a local, so the null test and the reads below use the same pointer.
  const engine::Camera* camera = board != nullptr ? board->mainCamera.load() : nullptr;
  if (camera == nullptr)
    return nullptr;
  const engine::Vec3 at = camera->transform().position();
  return {{"size", camera->orthographicSize}, {"x", at.x}, {"y", at.y}};
}

}  // namespace

bool IsIdle(Module::Impl& module) {
  const CandyBoard* board = module.objects.candyBoard;
  const GameEventHandler* handler = module.objects.gameEventHandler;
  // With no board or no handler there is nothing to wait for, so a wait for rest ends at once. A
  // true result therefore does not prove that a board exists.
  if (board == nullptr || handler == nullptr)
    return true;
  if (board->FindMatchesStarted || board->dragBlocked)
    return false;
  if (VexelThread::PendingCount() != 0 || handler->GetFrameTaskCount() != 0 ||
      handler->RunningEventCode().has_value()) {
    return false;
  }
  // A script's touches find the pieces where the camera shows them once the match view
  // is entered (after the HUD's entry motion) and the camera has settled on the board.
  if (const OrientationGameCameraHandle* handle = module.objects.cameraHandle) {
    const engine::Camera* camera = handle->mainCamera.get();
    // `levelLoaded` matters only once a field exists; the other conditions apply without one too.
    // A `latestSize` of 0 skips the size comparison. Otherwise the sizes must be exactly equal, so
    // a camera a fraction away from its target still counts as moving.
    if ((board->field != nullptr && !handle->levelLoaded) || !handle->boardInCenter || handle->f ||
        (camera != nullptr && handle->latestSize != 0 &&
         camera->orthographicSize != handle->latestSize)) {
      return false;
    }
  }
  if (FieldBoard* field = board->field) {
    // Asked every frame of a wait for rest: the squares are read in place rather than
    // collected into a list of pieces first.
    for (const Square* square : field->squaresArray) {
      const BoardPiece* item = square != nullptr ? square->item() : nullptr;
      if (item != nullptr && (item->falling || item->destroying))
        return false;
    }
    // The loop above sees only pieces that a square still holds, so the field is asked separately
    // about items being destroyed.
    if (field->DestroyingItemsExist())
      return false;
  }
  return true;
}

std::optional<DragPath> PieceDragPath(Module::Impl& module, std::int64_t square,
                                      engine::Vec2 direction) {
  const CandyBoard* board = module.objects.candyBoard;
  const engine::Camera* camera = board != nullptr ? board->mainCamera.load() : nullptr;
  FieldBoard* field = board != nullptr ? board->field : nullptr;
  // The order matters: the field is tested before its size is read, and a negative index is
  // rejected before the cast to an unsigned type below could turn it into a huge one.
  if (camera == nullptr || field == nullptr || square < 0 ||
      square >= static_cast<std::int64_t>(field->squaresArray.size())) {
    return std::nullopt;
  }
  const Square* target = field->squaresArray[static_cast<std::size_t>(square)];
  const BoardPiece* piece = target != nullptr ? target->item() : nullptr;
  if (piece == nullptr)
    return std::nullopt;
  const engine::Vec3 centre = piece->transform().position();
  // With a square width of 2 the reach is 1.2, and direction (1, 0) ends 1.2 to the right of the
  // centre, past the square's half width of 1. `direction` is not normalised, so a longer vector
  // gives a longer drag.
  const float reach = 0.6f * board->squareWidth;
  const engine::Vec3 end = {centre.x + direction.x * reach, centre.y + direction.y * reach,
                            centre.z};
  // Both ends go through the same camera, so the drag's length on screen follows the zoom.
  const engine::Vec3 from = camera->WorldToScreenPoint(centre);
  const engine::Vec3 to = camera->WorldToScreenPoint(end);
  return DragPath{{from.x, from.y}, {to.x, to.y}};
}

nlohmann::ordered_json StateReport(Module::Impl& module, const Observations& observed) {
  const CandyBoard* board = module.objects.candyBoard;
  const GameEventHandler* handler = module.objects.gameEventHandler;
  const UIManager* ui = module.objects.uiManager;
  nlohmann::ordered_json state;
  // Without a board these keys are left out altogether, while those below are written in any case.
  // A script must therefore allow for a missing `status` or `players`.
  if (board != nullptr) {
    state["status"] = std::string(GameStateName(board->gameStatus()));
    state["levelLoaded"] = board->levelLoaded;
    state["boardExists"] = board->field != nullptr;
    state["myUid"] = board->Game.myUid();
    state["selfSeatIndex"] = board->Game.selfSeatIndex;
    state["tableId"] = board->Game.tableId;
    state["totalMovesCount"] = board->Game.totalMovesCount;
    state["players"] = PlayersReport(*board);
    state["dragBlocked"] = board->dragBlocked;
    state["findMatchesStarted"] = board->FindMatchesStarted;
    BoardReport(*board, state);
  }
  // These values are not held by the board, so they are reported even when there is no match.
  state["currTurnIndex"] = GameProperties::currTurnIndex;
  state["skew"] = GameProperties::skew.load();
  state["slowTableTimer"] = GameProperties::SLOW_TABLE_TIMER.load();
  state["languageKey"] = LanguageTranslator::Instance().languageKey.load();
  state["logEnabled"] = CustomLog::isLogginEnabled.load();
  state["loading"] = {{"shown", ui != nullptr && ui->loadingMenuShown},
                      {"text", ui != nullptr ? ui->loadingText : std::string()}};
  state["queue"] = QueueReport(handler);
  state["gtiFailed"] = handler != nullptr && handler->GTI_FAILED;
  state["wasInBackground"] = handler != nullptr && handler->wasInBackground;
  state["wasReconnecting"] = handler != nullptr && handler->wasReconnecting.load();
  state["timer"] = TimerReport(module.objects.turnTimer);
  state["tint"] = ui != nullptr ? ui->tintColor.a : 0.0f;
  state["movesLeft"] = ui != nullptr ? ui->moves_left : std::string();
  state["vibrations"] = observed.vibrations != nullptr ? observed.vibrations->count() : 0;
  // An absent recorder and one that has heard nothing both give an empty array.
  nlohmann::ordered_json sounds = nlohmann::ordered_json::array();
  if (observed.sounds != nullptr) {
    for (const std::string& role : observed.sounds->Roles())
      sounds.push_back(role);
  }
  state["sounds"] = std::move(sounds);
  state["hud"] = HudReport(module.objects);
  state["camera"] = CameraReport(board);
  return state;
}

}  // namespace duomatch::tools
