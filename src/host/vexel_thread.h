#pragma once
// The main-thread queue: any thread appends actions; the main thread runs them once per
// frame. The shared list is guarded by the module's one lock; the batch runs outside it,
// so the host's thread never waits on event processing.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/component.h"
#include "engine/service.h"

namespace duomatch {

class VexelThread : public engine::Component {
 public:
  using Action = std::function<void()>;

  static inline engine::Service<VexelThread> instance{"main-thread queue"};
  // The app is in the background: the queue runs nothing (GameEventHandler sets it, as
  // its isApplicationPaused).
  static inline std::atomic<bool> applicationPaused{false};

  // Creates the persistent holder "MainThreadExecuter" with the queue when there is none.
  static void initVexelThread(bool visible);
  // Any thread. A missing action is an argument error.
  static void executeInUpdate(Action action);
  // Drops every waiting action and the current batch (called from the host's thread).
  static void ClearALlQueueOnPause();
  static void GetQueueCount();
  static void ClearAllQueueAction() {}
  // Actions waiting for the next frame (for state reports).
  static std::size_t PendingCount();

  // The queue registers itself when it is created, so that a second one is not made.
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  static inline std::mutex lock_;
  static inline std::vector<Action> actionQueuesUpdateFunc;
  static inline std::atomic<bool> noActionQueueToExecuteUpdateFunc{true};
  // Written under the lock by the pause-time clear so that a batch being run stops.
  static inline std::atomic<std::uint64_t> clearGeneration_{0};

  // The batch of the last drain; it is replaced at the next one.
  std::vector<Action> actionCopiedQueueUpdateFunc;
};

}  // namespace duomatch
