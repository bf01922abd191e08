#include "host/listener_gate.h"

#include <exception>
#include <thread>
#include <utility>

#include "engine/custom_log.h"

namespace duomatch {

ListenerGate& ListenerGate::Instance() {
  // Leaked on purpose: the host's thread may call after static destruction has begun.
  static ListenerGate* const gate = new ListenerGate();
  return *gate;
}

void ListenerGate::Open(GameplayVexelListener* bridge) {
  bridge_.store(bridge);
}

void ListenerGate::Close(GameplayVexelListener* bridge) {
  if (bridge == nullptr) {
    bridge_.store(nullptr);
  } else {
    GameplayVexelListener* open = bridge;
    bridge_.compare_exchange_strong(open, nullptr);
  }
  // A call counted before the bridge was taken away may still use it. Both sides use
  // sequentially consistent operations: a call counted after this load sees no bridge.
  while (inside_.load() != 0)
    std::this_thread::yield();
}

template <typename Call>
void ListenerGate::Forward(const char* name, Call call) {
  inside_.fetch_add(1);
  try {
    if (GameplayVexelListener* bridge = bridge_.load())
      call(*bridge);
  } catch (const std::exception& e) {
    CustomLog::Log(std::string(name) + " failed: " + e.what(), LogType::error);
  }
  inside_.fetch_sub(1);
}

void ListenerGate::setGamePlayParams(std::string uid, std::int32_t skew, std::int32_t turnTime,
                                     std::string lang, bool isMusicOn, bool isSoundOn, bool isDebug,
                                     std::int32_t gameStuckCheckTime) {
  Forward("setGamePlayParams", [&](GameplayVexelListener& bridge) {
    bridge.setGamePlayParams(std::move(uid), skew, turnTime, std::move(lang), isMusicOn, isSoundOn,
                             isDebug, gameStuckCheckTime);
  });
}

void ListenerGate::UpdateSkew(std::string uid, std::int32_t skew) {
  Forward("UpdateSkew",
          [&](GameplayVexelListener& bridge) { bridge.UpdateSkew(std::move(uid), skew); });
}

void ListenerGate::javaToVexelGamePlaySocketEvent(std::int32_t eventCode, std::string eventJson) {
  Forward("javaToVexelGamePlaySocketEvent", [&](GameplayVexelListener& bridge) {
    bridge.javaToVexelGamePlaySocketEvent(eventCode, std::move(eventJson));
  });
}

void ListenerGate::ConnectionRetry(bool connecting) {
  Forward("ConnectionRetry",
          [&](GameplayVexelListener& bridge) { bridge.ConnectionRetry(connecting); });
}

}  // namespace duomatch
