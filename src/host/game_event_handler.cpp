/*
 * Takes server events from arrival to their effect on the match. An event is checked on arrival,
 * posted to the main-thread queue, and then dispatched: some codes act at once, while others
 * become tasks in frameTaskQueue. One endless coordinator takes these tasks in order and waits for
 * each to end before it starts the next. Pausing changes what stays queued, and resuming may
 * restart the match search.
 */
#include "host/game_event_handler.h"
#include "match/hud_port.h"

#include <typeinfo>

#include "engine/custom_log.h"
#include "engine/text_format.h"
#include "host/event_bounds.h"
#include "host/response_codes.h"
#include "host/vexel_thread.h"
#include "match/candy_board.h"

namespace duomatch {

namespace {
// Also false while no board exists, so events that arrive before the board are dropped.
bool HasUserId() {
  CandyBoard* board = CandyBoard::Singelton.get();
  return board != nullptr && !board->Game.myUid().empty();
}
}  // namespace

std::string VexelErrorReport(const std::exception& ex, std::string_view where) {
  return std::string("VexelError ") + ex.what() + " on processing events " +
         StackTraceText(ex, where) + " ";
}

// No stack is walked: the text is the exception's dynamic type, spelled as the implementation
// names it, and the place given by the caller.
std::string StackTraceText(const std::exception& ex, std::string_view where) {
  return std::string(typeid(ex).name()) + " at " + std::string(where);
}

void GameEventHandler::handleGameplayEventsRecieved(std::int32_t eventCode, std::string eventJson) {
  CustomLog::Log(engine::Format("MORVA_LOGS event received {0}", eventCode), LogType::debug);
  if (!HasUserId()) {
    CustomLog::Log(engine::Format("MORVA_LOGS event {0} dropped: no user id yet", eventCode),
                   LogType::debug);
    return;
  }
  // A text of exactly 262144 bytes still passes. A dropped event returns before onNewEventRecieved
  // is raised.
  if (eventJson.size() > kMaxEventTextBytes) {
    CustomLog::Log(engine::Format("MORVA_LOGS event {0} dropped: its text of {1} bytes is beyond "
                                  "{2}",
                                  eventCode, eventJson.size(), kMaxEventTextBytes),
                   LogType::warning);
    return;
  }
  onNewEventRecieved.Raise();
  // The clearing comes before this event is posted below, so the newest turn start survives. With
  // turn start A and move B waiting, turn start C clears the queue and is then added itself. Once
  // a table info has set isGtiPending, later turn starts leave the queue alone.
  if (isApplicationPaused.load(std::memory_order_acquire)) {
    if (eventCode == ResponseCodes::GetTableInfoResp) {
      isGtiPending.store(true, std::memory_order_release);
    } else if (!isGtiPending.load(std::memory_order_acquire) &&
               eventCode == ResponseCodes::UserTurnStartedResp) {
      // In the background each turn start makes everything still waiting obsolete,
      // unless a table info is among it.
      VexelThread::ClearALlQueueOnPause();
    }
  }
  // The posted function may run after this handler is gone; the reference then gives nullptr and
  // the event is dropped.
  engine::ObjectRef<GameEventHandler> self(this);
  VexelThread::executeInUpdate([self, eventCode, json = std::move(eventJson)] {
    if (GameEventHandler* handler = self.get())
      handler->Dispatch(eventCode, json);
  });
}

void GameEventHandler::Dispatch(std::int32_t eventCode, const std::string& eventJson) {
  CustomLog::Log(engine::Format("Dispatching event {0} {1}", eventCode, eventJson), LogType::debug);
  switch (eventCode) {
    case ResponseCodes::GetTableInfoResp:
    case ResponseCodes::UserTurnStartedResp:
    case ResponseCodes::TurnTimeoutResp:
    // These four wait their turn behind earlier tasks. The codes below act during dispatch, so a
    // leave can overtake queued moves.
    case ResponseCodes::MoveUserKukriResp:
      Enqueue(eventCode, eventJson);
      break;
    case ResponseCodes::LeaveTableResp:
      if (leaveHandler_)
        leaveHandler_(eventJson);
      break;
    case ResponseCodes::RoundTimerStartResp:
      CustomLog::Log("Round timer started", LogType::debug);
      break;
    case ResponseCodes::CollectBootValueResp:
      CollectBootValue();
      break;
    default:
      break;
  }
}

void GameEventHandler::Enqueue(std::int32_t eventCode, const std::string& eventJson) {
  auto factory = taskFactories_.find(eventCode);
  if (factory == taskFactories_.end()) {
    CustomLog::Log(engine::Format("No task for event {0}", eventCode), LogType::warning);
    return;
  }
  // The task is built now but started by the coordinator; the code travels with it to choose its
  // running list.
  frameTaskQueue.push_back(QueueHolder{factory->second(eventJson), eventCode});
}

void GameEventHandler::CollectBootValue() {
  if (hud != nullptr)
    hud->ShowLoadingMenu(false, "");
  // The loading menu is hidden before either event is raised, and the handler's own listeners hear
  // of it before those of onGameStart.
  OnBootValueCollected.Raise();
  onGameStart.Raise();
}

void GameEventHandler::Init(HostCalls* javaBridge) {
  _javaBridge = javaBridge;
  StartCoordinator();
}

void GameEventHandler::StartCoordinator() {
  // The coordinator never ends by itself, and a second call would put two on the same queue,
  // breaking the one-at-a-time order. Start it once per handler, through either Init or the host
  // link.
  StartCoroutine(FrameTaskCoordinator());
}

void GameEventHandler::SetEventTask(std::int32_t eventCode, EventTaskFactory factory) {
  taskFactories_[eventCode] = std::move(factory);
}

// Timeouts have no list although they are queued as tasks, so callers must test for nullptr.
std::deque<engine::TaskHandle>* GameEventHandler::RunningListFor(std::int32_t eventCode) {
  switch (eventCode) {
    case ResponseCodes::GetTableInfoResp:
      return &_gtiQueue;
    case ResponseCodes::UserTurnStartedResp:
      return &_utsQueue;
    case ResponseCodes::MoveUserKukriResp:
      return &_mukQueue;
    default:
      return nullptr;
  }
}

std::optional<std::int32_t> GameEventHandler::RunningEventCode() const {
  // runningCode_ is reset only when the coordinator resumes, so the handle is asked first to cover
  // the gap after a task's end.
  if (runningFrameTask.IsFinished())
    return std::nullopt;
  return runningCode_;
}

engine::Task GameEventHandler::FrameTaskCoordinator() {
  for (;;) {
    // Looked at once a frame without resuming the coordinator while nothing is queued.
    if (frameTaskQueue.empty())
      co_await engine::WaitFramesWhile([this] { return frameTaskQueue.empty(); });
    // Taken off before it starts, so frameTaskQueue holds waiting tasks only; the check in
    // OnApplicationPause counts on that.
    QueueHolder holder = std::move(frameTaskQueue.front());
    frameTaskQueue.pop_front();
    std::deque<engine::TaskHandle>* running = RunningListFor(holder.eventCode);
    runningCode_ = holder.eventCode;
    // The task is listed before its first step runs (a default handle stands in until
    // the real one exists); it leaves the list itself at its end.
    if (running != nullptr)
      running->push_back(engine::TaskHandle());
    engine::TaskHandle handle = StartCoroutine(std::move(holder.task));
    // A task that ends within its first step has already removed the placeholder. The list is then
    // empty, and storing the handle would list a finished task as running.
    if (running != nullptr && !running->empty() && running->back() == engine::TaskHandle()) {
      running->back() = handle;
    }
    runningFrameTask = handle;
    co_await engine::WaitFor(handle);
    // A task that failed never left its list.
    if (running != nullptr)
      std::erase(*running, handle);
    runningCode_.reset();
  }
}

void GameEventHandler::LeaveRunningList(std::int32_t eventCode) {
  std::deque<engine::TaskHandle>* running = RunningListFor(eventCode);
  // Tasks run one at a time, so the front entry is the caller's own. The list may already be empty
  // after OnDestroy.
  if (running != nullptr && !running->empty())
    running->pop_front();
}

void GameEventHandler::DoOnException(const std::exception& ex, std::string_view where) {
  // The bridge is null until Init or the host link sets it; the error is still logged without it.
  if (_javaBridge != nullptr)
    _javaBridge->logNonFatalToFirebase(VexelErrorReport(ex, where));
  CustomLog::Log("Excetption " + StackTraceText(ex, where), LogType::error);
}

void GameEventHandler::OnApplicationPause(bool paused) {
  if (paused) {
    isApplicationPaused.store(true, std::memory_order_release);
    wasInBackground = true;
    return;
  }
  isApplicationPaused.store(false, std::memory_order_release);
  CustomLog::Log(engine::Format("Resumed, turn-started tasks running {0}", _utsQueue.size()),
                 LogType::debug);
  if (CandyBoard* board = CandyBoard::Singelton.get()) {
    CustomLog::Log(engine::Format("FindMatchesStarted {0}", board->FindMatchesStarted),
                   LogType::debug);
    // The search is run again only if it had started and no move result is still queued. A move
    // result whose task is already running does not count as waiting.
    bool moveResultWaiting = false;
    for (const QueueHolder& holder : frameTaskQueue) {
      if (holder.eventCode == ResponseCodes::MoveUserKukriResp)
        moveResultWaiting = true;
    }
    if (!moveResultWaiting && board->FindMatchesStarted)
      board->FindMatches();
  }
  VexelThread::GetQueueCount();
  VexelThread::ClearAllQueueAction();
}

void GameEventHandler::OnDestroy() {
  // Drops tasks that have not started; the three lists below hold only handles.
  frameTaskQueue.clear();
  _gtiQueue.clear();
  _utsQueue.clear();
  _mukQueue.clear();
}

}  // namespace duomatch
