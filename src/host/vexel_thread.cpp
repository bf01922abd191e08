#include "host/vexel_thread.h"

#include <stdexcept>

#include "engine/custom_log.h"
#include "engine/scene.h"
#include "engine/text_format.h"

namespace duomatch {

void VexelThread::initVexelThread(bool /*visible*/) {
  if (instance.get() != nullptr)
    return;
  engine::Scene* scene = engine::Scene::Current();
  if (scene == nullptr)
    return;  // the app is not running
  // Hidden or not, the holder is just a scene object here: nothing is saved.
  engine::GameObject& holder = scene->CreateObject("MainThreadExecuter");
  holder.AddComponent<VexelThread>();
}

void VexelThread::executeInUpdate(Action action) {
  if (!action)
    throw std::invalid_argument("action");
  std::lock_guard guard(lock_);
  actionQueuesUpdateFunc.push_back(std::move(action));
  noActionQueueToExecuteUpdateFunc.store(false, std::memory_order_release);
}

void VexelThread::ClearALlQueueOnPause() {
  std::lock_guard guard(lock_);
  actionQueuesUpdateFunc.clear();
  noActionQueueToExecuteUpdateFunc.store(true, std::memory_order_release);
  clearGeneration_.fetch_add(1, std::memory_order_acq_rel);
}

std::size_t VexelThread::PendingCount() {
  std::lock_guard guard(lock_);
  return actionQueuesUpdateFunc.size();
}

void VexelThread::GetQueueCount() {
  std::size_t waiting = PendingCount();
  std::size_t batch = 0;
  if (VexelThread* self = instance.get())
    batch = self->actionCopiedQueueUpdateFunc.size();
  CustomLog::Log(engine::Format("Action Update Queue Count {0} Copy count {1}", waiting, batch),
                 LogType::debug);
}

void VexelThread::Awake() {
  instance.RegisterFirst(this);
}

void VexelThread::Update() {
  if (noActionQueueToExecuteUpdateFunc.load(std::memory_order_acquire))
    return;
  // While the app is in the background the actions wait, also when the host keeps
  // running frames: the turn starts that arrive meanwhile may still drop them.
  if (applicationPaused.load(std::memory_order_acquire))
    return;
  actionCopiedQueueUpdateFunc.clear();
  std::uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    actionCopiedQueueUpdateFunc.swap(actionQueuesUpdateFunc);
    noActionQueueToExecuteUpdateFunc.store(true, std::memory_order_release);
    generation = clearGeneration_.load(std::memory_order_acquire);
  }
  for (std::size_t i = 0; i < actionCopiedQueueUpdateFunc.size(); ++i) {
    // A pause-time clear from the host's thread drops the rest of this batch too.
    if (clearGeneration_.load(std::memory_order_acquire) != generation)
      break;
    try {
      actionCopiedQueueUpdateFunc[i]();
    } catch (const std::exception& e) {
      CustomLog::Log(std::string("Exception in queued action: ") + e.what(), LogType::error);
    }
  }
}

void VexelThread::OnDisable() {
  instance.Unregister(this);
}

}  // namespace duomatch
