// The match controller's board lifecycle: building the board when a level arrives, its
// hidden or fading start, and the announcement that the level is on screen.

#include <cmath>
#include <stdexcept>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/camera.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "items/combine_cleanup.h"
#include "items/item.h"
#include "items/object_pooler.h"
#include "match/candy_board.h"
#include "match/hud_port.h"

namespace duomatch {

void CandyBoard::OnBoardDataRecieved(levelData& board) {
  // Built at once: a level that cannot be built then fails the table info that brought
  // it, whose guarded section reports it, instead of ending a frame task unheard.
  BuildBoard(std::make_shared<FieldData>(board.GetField()));
  StartCoroutine(EnterLevel());
}

engine::Task CandyBoard::LoadLevel(std::shared_ptr<FieldData> fieldData) {
  BuildBoard(std::move(fieldData));
  co_await EnterLevel();
}

namespace {

// The pieces a half-built board took from the pool go back to it, so that none keeps
// pointing at a square that is going away with the board.
void ReturnPiecesOf(const FieldBoard& board) {
  ObjectPooler* pool = ObjectPooler::Instance();
  if (pool == nullptr)
    return;
  for (const ObjectPooler::PooledObject& entry : pool->pooledObjects) {
    BoardPiece* piece = entry.item;
    if (!entry.object || piece == nullptr)
      continue;
    const bool taken =
        piece->field == &board || (piece->square != nullptr && piece->square->field == &board);
    if (!taken)
      continue;
    piece->square = nullptr;
    piece->field = nullptr;
    piece->fallListener = nullptr;
    pool->PutBack(*entry.object);
  }
}

}  // namespace

void CandyBoard::BuildBoard(std::shared_ptr<FieldData> fieldData) {
  CustomLog::Log("Generating Level", LogType::debug);
  levelLoaded = false;
  if (!FieldBoardPrefab)
    throw std::logic_error("the scene gives no board template");
  engine::GameObject& boardObject = FieldBoardPrefab.build(scene());
  FieldBoard* board = boardObject.GetComponent<FieldBoard>();
  if (board == nullptr)
    throw std::logic_error("the board template carries no FieldBoard");
  // A grid outside the board's limits fails in CreateField; do not size it here.
  const std::int32_t rows = fieldData->maxRows;
  const std::int32_t cols = fieldData->maxCols;
  board->fieldData = std::move(fieldData);
  board->squaresArray.clear();
  if (rows > 0 && cols > 0 && rows <= FieldBoard::kMaxGridSide &&
      cols <= FieldBoard::kMaxGridSide) {
    board->squaresArray.assign(static_cast<std::size_t>(rows * cols), nullptr);
  }
  board->SetHost(&boardHost_);
  SetField(board);
  try {
    GenerateLevel();
  } catch (...) {
    // A half-built board must not pass for a board: the next table info builds again.
    SetField(nullptr);
    ReturnPiecesOf(*board);
    board->SetHost(nullptr);
    scene().Destroy(boardObject);
    throw;
  }
  field->SetAlpha(static_cast<float>(alpha), alpha != 1);
}

engine::Task CandyBoard::EnterLevel() {
  co_await engine::WaitWhile([this] {
    const HudPort* ui = hud();
    return ui == nullptr || !ui->UiLerpCompleted();
  });
  OnEnterGame.Raise();
}

void CandyBoard::GenerateLevel() {
  engine::GameObject& boardObject = field->gameObject();
  if (fieldParent != nullptr)
    boardObject.SetParent(fieldParent);
  boardObject.transform().SetPosition({-0.9f, 0.0f, -10.0f});
  field->CreateField();
}

void CandyBoard::StartDeleteMatches(FieldBoard& board) {
  duomatch::StartDeleteMatches(board, combineManager,
                               [this](GameState status) { SetGameStatus(status); });
}

void CandyBoard::InitTempBoard() {
  auto fieldData = std::make_shared<FieldData>();
  fieldData->levelSquares.assign(81, std::nullopt);
  for (std::size_t i = 0; i < fieldData->levelSquares.size(); ++i) {
    SquareBlocks square;
    square.item = ItemForEditor();
    if (i < 9) {
      square.enterSquare = true;
      CustomLog::Log("Setting Entry Block", LogType::debug);
    }
    fieldData->levelSquares[i] = std::move(square);
  }
  fieldData->maxRows = 9;
  fieldData->maxCols = 9;
  StartCoroutine(LoadLevel(fieldData));
  SetGameStatus(GameState::Playing);
  InitPlayers();
}

engine::Task CandyBoard::AnimateField(engine::Vec3 destPos, float cameraParametersSize) {
  if (animStarted)
    co_return;
  animStarted = true;
  engine::Camera* camera = mainCamera.load(std::memory_order_acquire);
  constexpr float kSpeed = 10.0f;
  const engine::Vec3 start = transform().position();
  const float distance =
      engine::Distance(engine::Vec2{start.x, start.y}, engine::Vec2{destPos.x, destPos.y});
  const engine::AnimationCurve curve =
      engine::AnimationCurve::Linear(0, start.x, distance / kSpeed, destPos.x);
  const double startTime = engine::Time::time();
  float covered = 0;
  while (covered < distance) {
    const auto elapsed = static_cast<float>(engine::Time::time() - startTime);
    covered = elapsed * kSpeed;
    transform().localPosition = {curve.Evaluate(elapsed), transform().position().y, 0};
    if (camera != nullptr) {
      camera->orthographicSize = engine::Lerp(camera->orthographicSize, cameraParametersSize,
                                              static_cast<float>(engine::Time::deltaTime()) * 5.0f);
    }
    co_await engine::NextFixedStep();
  }
  if (camera != nullptr)
    camera->orthographicSize = cameraParametersSize;
  transform().SetPosition(destPos);
  co_await engine::WaitForSeconds(0.5);
  animStarted = false;
  SetGameStatus(GameState::WaitingForNextTurn);
}

}  // namespace duomatch
