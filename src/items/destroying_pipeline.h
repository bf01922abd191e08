#pragma once
// The destroy pipeline: the one queue through which the swap and the turn resolution loop
// destroy whole matches. Bunches of pieces wait in it in the order they were added; its
// frame task issues each bunch's destruction requests (with optional waits around them)
// and then runs the bunch's callback, which is the moment the caller goes on. Main thread
// only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/service.h"
#include "engine/task.h"

namespace duomatch {

class Item;

// A wait object the pipeline can hold: keepWaiting() is polled once per frame.
class CustomYieldInstruction {
 public:
  virtual ~CustomYieldInstruction() = default;
  virtual bool keepWaiting() = 0;
  // A fresh wait of the same kind, for the waits made anew for every piece.
  virtual std::shared_ptr<CustomYieldInstruction> Renew() const = 0;
};

// Waits `seconds` of game time from its creation; 0 reports itself finished at once.
class WaitForSecCustom final : public CustomYieldInstruction {
 public:
  explicit WaitForSecCustom(double seconds = 0);
  bool keepWaiting() override;
  std::shared_ptr<CustomYieldInstruction> Renew() const override;

 private:
  double seconds_;
  double until_;
};

// The optional waits of a bunch: before it, before and after every piece, after it.
struct Delays {
  std::shared_ptr<CustomYieldInstruction> before;
  std::shared_ptr<CustomYieldInstruction> beforeevery;
  std::shared_ptr<CustomYieldInstruction> afterevery;
  std::shared_ptr<CustomYieldInstruction> after;
};

struct DestroyBunch {
  // Weak: a piece that no longer exists when its turn comes is passed over.
  std::vector<engine::ObjectRef<Item>> items;
  std::function<void()> callback;
  Delays delays;
  // Set once every request of the bunch has been issued, as the callback runs.
  bool issued = false;
};

class DestroyingPipeline : public engine::Component {
 public:
  // The live pipeline, or nullptr.
  static inline engine::Service<DestroyingPipeline> THIS{"destroying pipeline"};

  // Bunches not yet issued, oldest first.
  std::vector<std::shared_ptr<DestroyBunch>> pipeline;

  // Appends a bunch holding its own copy of `items`. `callback` runs once every request
  // of the bunch has been issued (not when the effects end). Returns the bunch, for a wait
  // on its `issued`.
  std::shared_ptr<const DestroyBunch> DestroyItems(const std::vector<Item*>& items, Delays delays,
                                                   std::function<void()> callback);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Task Run();
  // The last issued bunch, for reuse by the next one.
  std::shared_ptr<DestroyBunch> spare_;
};

// Hands pieces to the live pipeline and keeps its caller waiting until their requests
// have been issued: `co_await WaitWhileDestroyPipeline(items, {})`. Throws
// std::logic_error when there is no pipeline (nothing would ever finish the wait).
class WaitWhileDestroyPipeline final : public CustomYieldInstruction {
 public:
  WaitWhileDestroyPipeline(const std::vector<Item*>& destroyItems, Delays delays);

  bool currentDestroyFinished() const { return bunch_->issued; }
  bool keepWaiting() override { return !bunch_->issued; }
  // Waiting again on a renewed object waits for the same bunch.
  std::shared_ptr<CustomYieldInstruction> Renew() const override;
  engine::ConditionAwaiter operator co_await() const;

 private:
  static std::shared_ptr<const DestroyBunch> HandOver(const std::vector<Item*>& destroyItems,
                                                      Delays delays);
  explicit WaitWhileDestroyPipeline(std::shared_ptr<const DestroyBunch> bunch)
      : bunch_(std::move(bunch)) {}
  // Kept here too: the pipeline lets go of a bunch once it is issued.
  std::shared_ptr<const DestroyBunch> bunch_;
};

// Waits, at least one frame, while `wait` keeps waiting.
engine::ConditionAwaiter WaitOn(std::shared_ptr<CustomYieldInstruction> wait);

}  // namespace duomatch
