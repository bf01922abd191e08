#pragma once
// The event entry and the strictly ordered processing of server events: each queued
// event task runs to its very end before the next one starts.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/task.h"
#include "host/records.h"
#include "host/vexel_thread.h"
#include "match/host_link.h"

namespace duomatch {

class FieldBoard;
class Item;
class Player;
class HudPort;
class UIManager;

// An event task waiting for the coordinator, not yet started.
struct QueueHolder {
  engine::Task task;
  std::int32_t eventCode = 0;
};

class GameEventHandler : public engine::Component {
 public:
  // Builds the (not yet started) task that processes one queued event's JSON.
  using EventTaskFactory = std::function<engine::Task(std::string eventJson)>;
  // Handles an event at once when its action runs (leave).
  using ImmediateHandler = std::function<void(const std::string& eventJson)>;

  bool GTI_FAILED = true;
  HostCalls* _javaBridge = nullptr;
  // The HUD; the host link drives it through `hud`, the same object as its port.
  UIManager* uiManager = nullptr;
  HudPort* hud = nullptr;
  static constexpr std::atomic<bool>& isApplicationPaused = VexelThread::applicationPaused;
  bool wasInBackground = false;
  std::atomic<bool> wasReconnecting{false};
  std::optional<GTI> gti;
  std::deque<QueueHolder> frameTaskQueue;
  std::deque<engine::TaskHandle> _gtiQueue;
  std::deque<engine::TaskHandle> _utsQueue;
  std::deque<engine::TaskHandle> _mukQueue;
  engine::TaskHandle runningFrameTask;
  std::atomic<bool> isGtiPending{false};

  static inline engine::SharedEvent<GameEventHandler> onNewEventRecieved;
  static inline engine::Event<GameEventHandler, const GTI&> OnGtiReceived;
  static inline engine::Event<GameEventHandler, levelData&> onBoardDataRecieved;
  static inline engine::Event<GameEventHandler, const std::vector<char>&> onBoardCheckRequested;
  static inline engine::Event<GameEventHandler, Player&> onNewPlayerAdded;
  static inline engine::Event<GameEventHandler, Player&> onPlayerDataUpdated;
  static inline engine::Event<GameEventHandler, Player&> onScoreReceived;
  static inline engine::Event<GameEventHandler> onGameStart;
  static inline engine::Event<GameEventHandler> OnNewTurnBegin;
  // Carries the second seat's moves left, as CandyBoard::CheckGameOver does.
  static inline engine::Event<GameEventHandler, std::optional<std::int32_t>> OnMoveReceived;
  static inline engine::Event<GameEventHandler> OnBootValueCollected;
  static inline engine::Event<GameEventHandler> OnBoardViewResetRequested;

  // Host's thread: the checks of the entry, then the event goes to the main thread.
  void handleGameplayEventsRecieved(std::int32_t eventCode, std::string eventJson);
  // Main thread: what the queued action does.
  void Dispatch(std::int32_t eventCode, const std::string& eventJson);

  void Init(HostCalls* javaBridge);
  // Starts the endless coordinator task on this component.
  void StartCoordinator();
  int GetFrameTaskCount() const { return static_cast<int>(frameTaskQueue.size()); }

  // Reports a failure of a guarded section: a non-fatal report to the host and an error
  // log line. `where` names the section; it stands in for the stack trace.
  void DoOnException(const std::exception& ex, std::string_view where);

  // The app went to the background (true) or came back (false).
  void OnApplicationPause(bool paused);

  // The queued event kinds get their tasks, and leave its handler, from the match flow.
  void SetEventTask(std::int32_t eventCode, EventTaskFactory factory);
  void SetLeaveHandler(ImmediateHandler handler) { leaveHandler_ = std::move(handler); }

  // An event task leaves its running list at its end.
  void LeaveRunningList(std::int32_t eventCode);

  // The code of the running event task, if one runs.
  std::optional<std::int32_t> RunningEventCode() const;

  void OnDestroy() override;

  // ---- Event tasks: table info, turn start and time-out, leave, move result. ----
  // Bodies in table_info_task.cpp, turn_tasks.cpp and move_result_task.cpp.

  // The queued tasks and the leave handling are in place before any event can arrive.
  void Awake() override { InstallEventTasks(); }
  void InstallEventTasks();

  // Table info (1006): sets up the table, players and board; restores a running turn.
  engine::Task ProcessGetTableInfo(std::string eventJson);
  // Creates or updates one Player per element of gti->data.pi; a failure ends the loop.
  void SetupPlayersInfo();

  // Turn started (1012): reconciles board and scores, then hands the turn on.
  engine::Task ProcessUserTurnStartedResponse(std::string eventJson);
  // Turn time-out (1014): counts the missed turn and closes that seat's turn.
  engine::Task ProcessTurnTimeOutResponse(std::string eventJson);
  // Leave (1009), at once: marks the seat gone.
  void ProcessLeaveTableResponse(const std::string& eventJson);
  // Gives the turn to a seat with a clock of `timer` whole seconds (negative counts as 0).
  void SetPlayerTurn(std::int32_t turnOfSeat, std::int32_t timer, float nudgeTime);
  // Stops and hides the clock when `seatIndex` holds the running turn.
  void DisableTurn(std::int32_t seatIndex);
  // The turn length in whole seconds: the table's, else the host's.
  std::int32_t GetTableTurnTime() const;
  // Reports a board that is missing or off screen and asks the camera to fit it.
  void CheckBoardIsVisible();
  // Shows the clock at 20 s with a 5 s nudge; nothing in the module calls it.
  void DummyMove();

  // Move result (5024): replays the opponent's swap, paints each refill step and lets it
  // settle, then takes over the server's scores.
  engine::Task MoveUserResponseReceived(std::string eventJson);
  // Reports a local move that did not match, dragged piece's square first.
  void sendInvalidMoveEventToServer(const Item& draggedItem, const Item& switchedItem);

 private:
  // The guarded section of table info; false when there was no record to apply.
  bool ApplyTableInfo(const engine::Result<GTI>& record);
  void RestoreRunningTurn(const Data& table);
  // The guarded section of a turn start.
  void ApplyTurnStart(const UTS::Data& data);
  void ApplyTurnStartScores(const std::vector<PlayerData>& tbdata);
  engine::Task ReplayOpponentMove(engine::ObjectRef<FieldBoard> board, std::int32_t dragSq,
                                  std::int32_t swappedSq);
  engine::Task PaintServerColours(engine::ObjectRef<FieldBoard> board, MoveUserResp::Data data,
                                  bool ownMove);
  void ApplyMoveScores(const std::vector<PlayerData>& tbdata);
  // Seconds left of a turn that had `secondsAtSend` left at server time `sentAt`, rounded
  // up and bounded by the turn length; `pattern` is the trace line's text.
  std::int32_t SecondsLeftSince(std::int32_t secondsAtSend, std::int64_t sentAt,
                                std::string_view pattern) const;
  // The match controller's FindMatchesStarted, or scoring's board is not at rest.
  static bool IsBoardBusy();
  // Sends "SCORE_MISMATCH" unless the app was away; `trace` is "UTS" or "MUK".
  void ReportScoreMismatch(const Player& player, const PlayerData& server, std::string_view trace);
  // Sends the per-event trace with the board's current state and the two seats' scores.
  void SendEventTrace(std::string_view eventName, const std::string& serverState);

  // ---- End of the event tasks' block. ----

  engine::Task FrameTaskCoordinator();
  std::deque<engine::TaskHandle>* RunningListFor(std::int32_t eventCode);
  void Enqueue(std::int32_t eventCode, const std::string& eventJson);
  void CollectBootValue();

  std::map<std::int32_t, EventTaskFactory> taskFactories_;
  ImmediateHandler leaveHandler_;
  std::optional<std::int32_t> runningCode_;
};

// The text that stands for a failure's stack trace: its type and the section it ended.
std::string StackTraceText(const std::exception& ex, std::string_view where);

// The failure text of a guarded section as it goes to the host.
std::string VexelErrorReport(const std::exception& ex, std::string_view where);

}  // namespace duomatch
