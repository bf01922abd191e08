#pragma once
// The listener the host holds: one object for the life of the process, in front of the
// bridge of the match scene that runs. The host may call it from its thread at any
// moment, also while a match is being torn down or after it is gone: calls that find no
// bridge are ignored, and closing the gate waits until the calls already inside have
// returned, so none of them can reach a bridge or a scene that is being freed.

#include <atomic>
#include <cstdint>
#include <string>

#include "duomatch/duomatch.h"

namespace duomatch {

class ListenerGate final : public GameplayVexelListener {
 public:
  // The one gate; never destroyed, so a late call from the host's thread still finds it.
  static ListenerGate& Instance();

  // Main thread: host calls go to `bridge` from now on.
  void Open(GameplayVexelListener* bridge);
  // Main thread: no host call reaches `bridge` once this returns (nullptr: whichever
  // bridge is open). Must not be called from inside a listener call.
  void Close(GameplayVexelListener* bridge = nullptr);

  void setGamePlayParams(std::string uid, std::int32_t skew, std::int32_t turnTime,
                         std::string lang, bool isMusicOn, bool isSoundOn, bool isDebug,
                         std::int32_t gameStuckCheckTime) override;
  void UpdateSkew(std::string uid, std::int32_t skew) override;
  void javaToVexelGamePlaySocketEvent(std::int32_t eventCode, std::string eventJson) override;
  void ConnectionRetry(bool connecting) override;

 private:
  ListenerGate() = default;
  // Runs `call` on the open bridge, if there is one; nothing it throws leaves.
  template <typename Call>
  void Forward(const char* name, Call call);

  std::atomic<GameplayVexelListener*> bridge_{nullptr};
  // Host calls inside the gate right now.
  std::atomic<int> inside_{0};
};

}  // namespace duomatch
