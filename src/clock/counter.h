#pragma once
// A HUD label that shows one player value, chosen by the name of its object ("Score",
// "SkipLimit", "Limit", "BestScore", ...; see counter.cpp). It refreshes when enabled and
// then every 0.5 game seconds while enabled. Main thread only.

#include <string>

#include "engine/component.h"
#include "engine/task.h"

namespace duomatch::engine {
class TextLabel;
}

namespace duomatch {

class MatchPort;

class Counter : public engine::Component {
 public:
  static constexpr double kRefreshSeconds = 0.5;

  // The label on the counter's own object, taken when the counter is created.
  engine::TextLabel* txt = nullptr;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task RefreshLoop();
  // Writes the value the object's name selects; needs the label and the controller.
  void Refresh();
  void ShowSkips(const MatchPort& board, int seat);
  void ShowScore(const MatchPort& board, int seat);
  void ShowMovesLeft(const MatchPort& board, int seat);
  void ShowBestScore();
  void ShowLevel();

  engine::TaskHandle refreshing_;
};

}  // namespace duomatch
