#pragma once
// The one object between host and module: the module's listener for the host's four
// operations, and the caller of the host activity's methods by name.

#include <cstdint>
#include <string>
#include <vector>

#include "duomatch/duomatch.h"
#include "engine/event.h"
#include "match/host_link.h"

namespace duomatch {

// The host activity the platform exposes; nullptr when no host is present. Set by the
// embedding code before the match scene is built.
void SetCurrentHostActivity(HostActivity* activity);
HostActivity* CurrentHostActivity();

class JavaBridge final : public GameplayVexelListener, public HostCalls {
 public:
  // Takes the current host activity; throws std::runtime_error when there is none. The
  // host's calls reach the bridge through the ListenerGate, from setVexelCallback until
  // the bridge is destroyed.
  JavaBridge();
  ~JavaBridge() override;
  JavaBridge(const JavaBridge&) = delete;
  JavaBridge& operator=(const JavaBridge&) = delete;

  HostActivity* javaObject = nullptr;

  // Raised on the host's thread by the parameter call.
  static inline engine::SharedEvent<JavaBridge, bool> onMusicGet;
  static inline engine::SharedEvent<JavaBridge, bool> onSoundGet;
  static inline engine::SharedEvent<JavaBridge, std::int32_t> onGameStuckThresholdReceived;
  static inline engine::SharedEvent<JavaBridge> onGameParamsSet;

  // Host to module (host's thread, through the ListenerGate).
  void setGamePlayParams(std::string uid, std::int32_t skew, std::int32_t turnTime,
                         std::string lang, bool isMusicOn, bool isSoundOn, bool isDebug,
                         std::int32_t gameStuckCheckTime) override;
  void UpdateSkew(std::string uid, std::int32_t skew) override;
  void javaToVexelGamePlaySocketEvent(std::int32_t eventCode, std::string eventJson) override;
  void ConnectionRetry(bool connecting) override;

  // Module to host (main thread).
  void setVexelCallback() override;
  void sendOnRoomReadyEvent() override;
  void sendUserMoveEvent(std::int32_t draggedSqNumber, std::int32_t swappedSqNumber) override;
  void sendGTIEvent(const std::string& tableId) override;
  void sendLeaveTableEvent(const std::string& tableId, std::int32_t si) override;
  void showProfileDialog(const std::string& uid) override;
  void ShowTermsAndCondition() override;
  void updateMusicPref(bool value) override;
  void updateSoundPref(bool value) override;
  void logNonFatalToFirebase(const std::string& data) override;
  void logAnalyticsEventToFirebase(const std::string& tableId, const std::string& eventName,
                                   const std::string& clientState, const std::string& serverState,
                                   std::int32_t scorePlayer1, std::int32_t scorePlayer2) override;
  void logAnalyticsEventToClevertap(const std::string& eventName, const std::string& tableId,
                                    const std::string& clientData, const std::string& serverData,
                                    const std::string& metaData) override;
  void sendSceneLoadingTime() override;

 private:
  void Call(std::string_view method, std::vector<HostArg> args);
};

}  // namespace duomatch
