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

namespace duomatch {

class JavaBridge;
class Player;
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
  JavaBridge* _javaBridge = nullptr;
  UIManager* uiManager = nullptr;
  static inline std::atomic<bool> isApplicationPaused{false};
  bool wasInBackground = false;
  std::atomic<bool> wasReconnecting{false};
  std::optional<GTI> gti;
  std::deque<QueueHolder> frameTaskQueue;
  std::deque<engine::TaskHandle> _gtiQueue;
  std::deque<engine::TaskHandle> _utsQueue;
  std::deque<engine::TaskHandle> _mukQueue;
  engine::TaskHandle runningFrameTask;
  std::atomic<bool> isGtiPending{false};

  static inline engine::SharedEvent<> onNewEventRecieved;
  static inline engine::Event<const GTI&> OnGtiReceived;
  static inline engine::Event<levelData&> onBoardDataRecieved;
  static inline engine::Event<const std::vector<char>&> onBoardCheckRequested;
  static inline engine::Event<Player&> onNewPlayerAdded;
  static inline engine::Event<Player&> onPlayerDataUpdated;
  static inline engine::Event<Player&> onScoreReceived;
  static inline engine::Event<> onGameStart;
  static inline engine::Event<> OnNewTurnBegin;
  static inline engine::Event<> OnMoveReceived;
  static inline engine::Event<> OnBootValueCollected;
  static inline engine::Event<> OnBoardViewResetRequested;

  // Host's thread: the checks of the entry, then the event goes to the main thread.
  void handleGameplayEventsRecieved(std::int32_t eventCode, std::string eventJson);
  // Main thread: what the queued action does.
  void Dispatch(std::int32_t eventCode, const std::string& eventJson);

  void Init(JavaBridge* javaBridge);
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

 private:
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
