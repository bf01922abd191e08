#pragma once
// The match controller: the one object that owns this device's match state (table
// properties, players, status, board) and starts the host link.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "board/board_host.h"
#include "board/game_properties.h"
#include "board/game_state.h"
#include "board/level_data.h"
#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object_template.h"
#include "engine/service.h"
#include "engine/task.h"
#include "items/combine_manager.h"
#include "items/item.h"
#include "items/match_port.h"
#include "match/host_link.h"
#include "match/match_commands.h"
#include "match/player.h"

namespace duomatch::engine {
class Camera;
}

namespace duomatch {

class FieldBoard;
class GameEventHandler;
class Item;
class HudPort;
class GameBlocker;

class CandyBoard;

// The match controller as the board and the pieces see it: small adapters that answer
// their questions from the controller's state.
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

class ControllerMatchPort final : public MatchPort {
 public:
  explicit ControllerMatchPort(CandyBoard& board) : board_(board) {}
  FieldBoard* field() const override;
  CombineManager& combineManager() override;
  GameState TurnStatus() const override;
  GameState gameStatus() const override;
  bool isMyTurn() const override;
  std::int32_t selfSeatIndex() const override;
  bool DragBlocked() const override;
  bool leaveRequested() const override;
  bool StopFall() const override;
  bool FindMatchesStarted() const override;
  void FindMatches() override;
  void SetGameStatus(GameState value) override;
  void SetDragBlocked(bool value) override;
  std::optional<SeatFigures> Seat(std::int32_t seatIndex) const override;
  LIMIT limitType() const override;
  std::int32_t totalMovesCount() const override;
  void SetLastSwap(Item* dragged, Item* partner) override;
  void StartSwap(engine::Task swap) override;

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

class ControllerCommands final : public MatchCommands {
 public:
  explicit ControllerCommands(CandyBoard& board) : board_(board) {}
  void LeaveTable() override;
  void SendCallToOpenUserProfile(const std::string& uid) override;
  void updateMusicPref(bool value) override;
  void updateSoundPref(bool value) override;

 private:
  CandyBoard& board_;
};

// A running collect animation; it removes itself from the controller's list when it ends.
struct CollectAnimation {
  bool target = false;
};

class CandyBoard : public engine::Component {
 public:
  // The registered controller; read from the host's thread too.
  static inline engine::Service<CandyBoard> Singelton{"match controller"};

  GameProperties Game;
  std::map<std::int32_t, Player> players;
  // The host bridge; none when it could not be made (no host present).
  std::unique_ptr<HostCalls> javaBridge;
  // The event processor, on the host floor above: the controller reaches it through the
  // registered HostLink only.
  GameEventHandler* gameEventHandler = nullptr;

  bool levelLoaded = false;
  bool dragBlocked = false;
  // The player chose to leave the table: no local move is taken from then on.
  bool leaveRequested = false;
  bool FindMatchesStarted = false;
  bool checkMatchesAgain = false;
  std::int32_t destLoopIterations = 0;
  engine::ObjectRef<Item> lastDraggedItem;
  engine::ObjectRef<Item> lastSwitchedItem;
  std::vector<GameBlocker*> _stopFall;

  // The main camera, set by the scene; the host's parameter call reaches it.
  std::atomic<engine::Camera*> mainCamera{nullptr};

  // Board lifecycle settings of the scene.
  ObjectTemplate FieldBoardPrefab;
  engine::GameObject* fieldParent = nullptr;
  FieldBoard* field = nullptr;
  std::int32_t alpha = 0;
  bool animStarted = false;
  float squareWidth = 1.2f;
  float waitAfterFall = 0.02f;
  engine::AnimationCurve fallingCurve = engine::AnimationCurve::Linear(0, 0, 1, 0);
  LIMIT limitType = LIMIT::MOVES;
  // The match search takes only just-created pieces.
  bool onlyFalling = false;
  std::vector<CollectAnimation*> animateItems;
  CombineManager combineManager;

  // Raised on the main thread; subscribing is safe from any thread.
  static inline engine::SharedEvent<CandyBoard> OnTurnEnd;
  static inline engine::SharedEvent<CandyBoard> OnEnterGame;
  // Carries the second seat's moves left (movesLeft), empty while that seat is unknown.
  static inline engine::Event<CandyBoard, std::optional<std::int32_t>> CheckGameOver;
  static inline engine::Event<CandyBoard> OnDragUnblocked;
  static inline engine::Event<CandyBoard> OnFindMatchesStop;
  // Carries the match's board (`field`) whenever it changes; nullptr once there is none.
  static inline engine::Event<CandyBoard, const FieldBoard*> OnFieldChanged;
  // Carries the status the match itself sets (TurnStatus) whenever it changes. Main thread.
  static inline engine::Event<CandyBoard, GameState> OnTurnStatusChanged;

  // The status shown: the match's own, or Reconnecting once the host announced a
  // reconnect (until the match sets its next status). Any thread.
  GameState gameStatus() const { return GameStatus.load(std::memory_order_acquire); }
  GameState GetGameStatus() const { return gameStatus(); }
  // The status the match itself set last; a reconnect notice does not change it. Main
  // thread. Decisions about the turn and the board read this one: the host's thread can
  // replace the shown status at any moment, also between a test and the step that
  // depends on it.
  GameState TurnStatus() const { return turnStatus_; }
  // The status change with its side effects (move report, move counting, clock).
  // Reconnecting comes from the host's thread and changes only the status shown; every
  // other value is set on the main thread.
  void SetGameStatus(GameState value);

  bool DragBlocked() const { return dragBlocked; }
  void SetDragBlocked(bool value);
  bool findMatchesStarted() const { return FindMatchesStarted; }
  void SetfindMatchesStarted(bool value);
  bool StopFall() const { return !_stopFall.empty(); }

  // `col` + `row` × the board's column count; throws without a board.
  std::int32_t GetSquareNumber(std::int32_t row, std::int32_t col) const;

  // Starts the turn resolution loop, or asks a running one to look once more.
  void FindMatches();
  // Closes the turn of `seatIndex`: clock off when it runs, then the turn's end.
  engine::Task FinishUserTurn(std::int32_t seatIndex);
  // The cascade: passes until nothing moves, nothing matches and no square is empty.
  engine::Task FallingDown();

  // Board lifecycle.
  void OnBoardDataRecieved(levelData& board);
  // Builds the board (throws what board creation throws), then enters the level.
  engine::Task LoadLevel(std::shared_ptr<FieldData> fieldData);
  void GenerateLevel();
  void InitTempBoard();
  engine::Task AnimateField(engine::Vec3 destPos, float cameraParametersSize);
  // The board asks for its start-up match clean-up once it is filled.
  void StartDeleteMatches(FieldBoard& board);

  void OnGameParamsSet();
  void OnGameStart();
  void CheckTurn() {}
  void InitPlayers();
  void GameStart() { SetGameStatus(GameState::WaitingForNextTurn); }
  // Shows "Please wait...", sends the leave request and stops taking local moves.
  void LeaveTable();
  void OpenTermsAndCondition();
  void SendCallToOpenUserProfile(const std::string& uid);

  // The HUD as the controller drives it; nullptr without one.
  HudPort* hud() const;
  // The second seat's moves left (negative once past the limit); empty without that seat.
  // What the game-over notifications carry.
  std::optional<std::int32_t> SecondSeatMovesLeft() const;

  CandyBoard();
  ~CandyBoard() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ReportLocalMove();
  // Builds and fills the board from the level; a level that cannot be built throws and
  // leaves no board behind.
  void BuildBoard(std::shared_ptr<FieldData> fieldData);
  // Waits for the HUD to settle, then announces the level.
  engine::Task EnterLevel();
  bool BoardAtRest(const std::vector<CombinePtr>& combines) const;
  // The lists a cascade loop refills pass by pass. One set is lent to each run of the loop
  // and handed back when it ends, so that later cascades reuse its room instead of
  // growing new lists in their frames; a run that finds none lent out starts empty ones.
  struct CascadeLists {
    std::vector<BoardPiece*> onBoard;
    std::vector<Item*> marked;
    std::vector<engine::ObjectRef<Item>> pieces;
    std::vector<engine::ObjectRef<Item>> destroying;
    std::vector<const Combine*> valid;
    std::vector<Item*> destroyed;
  };
  void MarkMatches(const std::vector<CombinePtr>& combines, CascadeLists& lists);
  // Waits while a piece on the board now is being destroyed; the pieces watched go to
  // `lists.destroying`, so that a pass allocates no list of its own.
  engine::Task WaitForDestruction(CascadeLists& lists);
  // Asks the ingredients resting at the end of their chain to leave; true when one goes.
  bool CollectIngredients();
  std::vector<CollectAnimation*> CollectTargets() const;
  bool CollectFinished(const std::vector<CollectAnimation*>& animations) const;
  Player* LocalPlayer() const;
  Player* OpponentPlayer() const;
  // Sets `field` and tells the subscribers of OnFieldChanged.
  void SetField(FieldBoard* board);

  std::atomic<GameState> GameStatus{GameState::PrepareGame};
  GameState turnStatus_ = GameState::PrepareGame;
  ControllerBoardHost boardHost_{*this};
  ControllerMatchView matchView_{*this};
  ControllerMatchPort matchPort_{*this};
  ControllerCommands commands_{*this};
  std::vector<std::function<void()>> unsubscribers_;
  CascadeLists spareCascadeLists_;
};

}  // namespace duomatch
