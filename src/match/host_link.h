#pragma once
// The host link as the match controller reaches it from below: the calls the module makes
// on the host activity (the bridge implements them), and what the controller asks of the
// host floor (a bridge, the main-thread queue, the host's notifications, the event
// processor). The host floor implements the link; the match scene registers it before the
// controller is created. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/level_data.h"
#include "engine/service.h"

namespace duomatch {

class CandyBoard;
class HudPort;

// The module's calls on the host activity; each is one call of a host method by name.
class HostCalls {
 public:
  virtual ~HostCalls() = default;
  virtual void setVexelCallback() = 0;
  virtual void sendOnRoomReadyEvent() = 0;
  virtual void sendUserMoveEvent(std::int32_t draggedSqNumber, std::int32_t swappedSqNumber) = 0;
  virtual void sendGTIEvent(const std::string& tableId) = 0;
  virtual void sendLeaveTableEvent(const std::string& tableId, std::int32_t si) = 0;
  virtual void showProfileDialog(const std::string& uid) = 0;
  virtual void ShowTermsAndCondition() = 0;
  virtual void updateMusicPref(bool value) = 0;
  virtual void updateSoundPref(bool value) = 0;
  virtual void logNonFatalToFirebase(const std::string& data) = 0;
  virtual void logAnalyticsEventToFirebase(const std::string& tableId, const std::string& eventName,
                                           const std::string& clientState,
                                           const std::string& serverState,
                                           std::int32_t scorePlayer1,
                                           std::int32_t scorePlayer2) = 0;
  virtual void logAnalyticsEventToClevertap(const std::string& eventName,
                                            const std::string& tableId,
                                            const std::string& clientData,
                                            const std::string& serverData,
                                            const std::string& metaData) = 0;
  virtual void sendSceneLoadingTime() = 0;
};

// The controller's answers to the host's notifications.
struct HostNotificationHandlers {
  std::function<void(levelData&)> onBoardDataRecieved;
  std::function<void(const std::vector<char>&)> onBoardCheckRequested;
  std::function<void()> onGameStart;
  std::function<void()> onGameParamsSet;
};

class HostLink {
 public:
  virtual ~HostLink() = default;
  // A bridge to the current host activity; throws when no host is present.
  virtual std::unique_ptr<HostCalls> CreateBridge() = 0;
  // Makes sure the main-thread queue runs.
  virtual void initVexelThread() = 0;
  // Subscribes the handlers, in the order of their fields; each returned action undoes one.
  virtual std::vector<std::function<void()>> Subscribe(HostNotificationHandlers handlers) = 0;
  // The controller's event processor (CandyBoard::gameEventHandler) takes the controller's
  // bridge and starts its coordinator; nothing without one.
  virtual void StartEventProcessing(CandyBoard& controller) = 0;
  // Stops and hides the clock when `seatIndex` holds the running turn.
  virtual void DisableTurn(CandyBoard& controller, std::int32_t seatIndex) = 0;
  // The HUD the event processor drives; nullptr without one.
  virtual HudPort* hud(const CandyBoard& controller) const = 0;

  static inline engine::Service<HostLink> Current{"host link"};
};

}  // namespace duomatch
