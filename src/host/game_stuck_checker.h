#pragma once
// The watchdog of a match that stops moving: samples the board every few seconds and,
// when it has not changed for the host's period, reports what the client knows. It only
// reports; it never changes the match. Main thread, except SetStateCheckTimer.

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace duomatch {

struct GTI;

class GameStuckChecker : public engine::Component {
 public:
  // Seconds between board samples.
  float boardCheckThreshold = 3;
  float tempTimer = 0;
  // The board string at the last sample that differed from its predecessor.
  std::string oldBoardState;
  std::string newBoardState;
  // Seconds the board may stay unchanged before a report. Both are written by the host's
  // thread through SetStateCheckTimer.
  std::atomic<float> stateCheckTime{30};
  std::atomic<float> tempStateChecker{0};
  float oneSecondTimer = 1;
  // One character per second since the last reset: "1" normal, "0" reconnecting.
  std::string networkStability;

  // Any thread (the host's parameter call): the new period, which also restarts the
  // countdown. A period below 1 s turns the watchdog off (one warning), since it would
  // report every frame; a later period of 1 s or more turns it on again.
  void SetStateCheckTimer(std::int32_t value);
  bool IsOff() const { return off_.load(); }
  void OnGtiReceived(const GTI& gti);
  void OnNewEventRecieved() {}
  void ResetTimer();
  void AppendNetworkState();
  // Sends "BOARD_STATE_NOT_CHANGED" when the match has a bridge.
  void BoardStateNotChangedForThresholdPeriod();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  std::atomic<bool> off_{false};
  engine::ScopedSubscription newEventSubscription_;
  engine::ScopedSubscription thresholdSubscription_;
  engine::ScopedSubscription gtiSubscription_;
};

}  // namespace duomatch
