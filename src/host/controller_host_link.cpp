/*
 * Gives the match controller its way into the host layer: it creates the bridge, initialises the
 * main-thread queue, and connects the controller to the event handler's notifications and
 * controls. Calls that need a GameEventHandler do nothing, or return nullptr, when the controller
 * has none.
 */
#include "host/controller_host_link.h"

#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/vexel_thread.h"
#include "match/candy_board.h"

namespace duomatch {

namespace {

class Link final : public HostLink {
 public:
  std::unique_ptr<HostCalls> CreateBridge() override { return std::make_unique<JavaBridge>(); }

  void initVexelThread() override { VexelThread::initVexelThread(false); }

  std::vector<std::function<void()>> Subscribe(HostNotificationHandlers handlers) override {
    std::vector<std::function<void()>> unsubscribers;
    auto hold = [&unsubscribers](auto& event, auto handler) {
      const engine::SubscriptionId id = event.Subscribe(std::move(handler));
      // The events are static members, so the captured reference outlives this call. The id is
      // kept nowhere else: dropping these functions leaves the handlers subscribed.
      unsubscribers.push_back([&event, id] { event.Unsubscribe(id); });
    };
    hold(GameEventHandler::onBoardDataRecieved, std::move(handlers.onBoardDataRecieved));
    hold(GameEventHandler::onBoardCheckRequested, std::move(handlers.onBoardCheckRequested));
    hold(GameEventHandler::onGameStart, std::move(handlers.onGameStart));
    hold(JavaBridge::onGameParamsSet, std::move(handlers.onGameParamsSet));
    return unsubscribers;
  }

  void StartEventProcessing(CandyBoard& controller) override {
    if (GameEventHandler* handler = controller.gameEventHandler) {
      // Set before the coordinator starts, so that DoOnException can already report through it.
      // The controller keeps ownership.
      handler->_javaBridge = controller.javaBridge.get();
      handler->StartCoordinator();
    }
  }

  void DisableTurn(CandyBoard& controller, std::int32_t seatIndex) override {
    if (GameEventHandler* handler = controller.gameEventHandler)
      handler->DisableTurn(seatIndex);
  }

  HudPort* hud(const CandyBoard& controller) const override {
    return controller.gameEventHandler != nullptr ? controller.gameEventHandler->hud : nullptr;
  }
};

}  // namespace

HostLink& ControllerHostLink() {
  static Link link;
  return link;
}

}  // namespace duomatch
