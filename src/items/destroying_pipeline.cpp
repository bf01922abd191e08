#include "items/destroying_pipeline.h"

#include <stdexcept>
#include <utility>

#include "engine/scene.h"
#include "items/item.h"

namespace duomatch {

WaitForSecCustom::WaitForSecCustom(double seconds)
    : seconds_(seconds), until_(engine::Time::time() + seconds) {}

bool WaitForSecCustom::keepWaiting() {
  return engine::Time::time() < until_;
}

std::shared_ptr<CustomYieldInstruction> WaitForSecCustom::Renew() const {
  return std::make_shared<WaitForSecCustom>(seconds_);
}

engine::ConditionAwaiter WaitOn(std::shared_ptr<CustomYieldInstruction> wait) {
  return engine::WaitWhile([wait = std::move(wait)] { return wait->keepWaiting(); });
}

std::shared_ptr<const DestroyBunch> DestroyingPipeline::DestroyItems(
    const std::vector<Item*>& items, Delays delays, std::function<void()> callback) {
  // The last issued bunch is taken again once nothing else holds it: a cascade hands a
  // bunch over on every pass.
  std::shared_ptr<DestroyBunch> bunch = std::move(spare_);
  if (bunch == nullptr || bunch.use_count() != 1)
    bunch = std::make_shared<DestroyBunch>();
  bunch->items.assign(items.begin(), items.end());
  bunch->callback = std::move(callback);
  bunch->delays = std::move(delays);
  bunch->issued = false;
  pipeline.push_back(bunch);
  return bunch;
}

void DestroyingPipeline::Awake() {
  if (!THIS.RegisterFirst(this)) {
    // The pipeline may share its object with others; only the component goes.
    scene().Destroy(*this);
  }
}

void DestroyingPipeline::OnEnable() {
  if (THIS == this)
    StartCoroutine(Run());
}

void DestroyingPipeline::OnDestroy() {
  THIS.Unregister(this);
}

engine::Task DestroyingPipeline::Run() {
  for (;;) {
    // Others only append while a bunch waits, so index i still holds the bunch being
    // issued. Erasing it and moving on to i + 1 leaves the bunch that slid into place i
    // for the next pass.
    for (std::size_t i = 0; i < pipeline.size(); ++i) {
      const std::shared_ptr<DestroyBunch> bunch = pipeline[i];
      const Delays& delays = bunch->delays;
      if (delays.before)
        co_await WaitOn(delays.before);
      for (const engine::ObjectRef<Item>& ref : bunch->items) {
        if (delays.beforeevery)
          co_await WaitOn(delays.beforeevery->Renew());
        if (Item* piece = ref.get())
          piece->DestroyItem(true, true, nullptr, false);
        if (delays.afterevery)
          co_await WaitOn(delays.afterevery->Renew());
      }
      if (delays.after)
        co_await WaitOn(delays.after);
      pipeline.erase(pipeline.begin() + static_cast<std::ptrdiff_t>(i));
      bunch->issued = true;
      if (bunch->callback)
        bunch->callback();
      // Kept for a later bunch, without the caller's callback and waits.
      bunch->callback = nullptr;
      bunch->delays = {};
      spare_ = bunch;
    }
    // Looked at once a fixed step without resuming the pipeline while nothing is handed over.
    co_await engine::WaitFixedStepsWhile([this] { return pipeline.empty(); });
  }
}

WaitWhileDestroyPipeline::WaitWhileDestroyPipeline(const std::vector<Item*>& destroyItems,
                                                   Delays delays)
    : bunch_(HandOver(destroyItems, std::move(delays))) {}

std::shared_ptr<const DestroyBunch> WaitWhileDestroyPipeline::HandOver(
    const std::vector<Item*>& destroyItems, Delays delays) {
  DestroyingPipeline* pipeline = DestroyingPipeline::THIS;
  if (pipeline == nullptr)
    throw std::logic_error("no destroy pipeline to hand pieces to");
  return pipeline->DestroyItems(destroyItems, std::move(delays), {});
}

std::shared_ptr<CustomYieldInstruction> WaitWhileDestroyPipeline::Renew() const {
  return std::shared_ptr<WaitWhileDestroyPipeline>(new WaitWhileDestroyPipeline(bunch_));
}

engine::ConditionAwaiter WaitWhileDestroyPipeline::operator co_await() const {
  return engine::WaitWhile([bunch = bunch_] { return !bunch->issued; });
}

}  // namespace duomatch
