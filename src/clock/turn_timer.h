#pragma once
// The turn clock on the HUD: holds still at the full turn length for the nudge phase,
// then counts the turn down in real seconds, refreshing its text every `frequency` game
// seconds; fills the bar in the colour of the seat whose turn runs, warns in the last 5 s
// of the local turn and, when the local turn runs out, sets the status UserTurnTimeout.
// Driven by UIManager::UpdateTimer. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "i18n/language_watch.h"

namespace duomatch::engine {
class Animator;
class Image;
class TextLabel;
}  // namespace duomatch::engine

namespace duomatch {

class TurnTimer : public engine::Component {
 public:
  // Scene references. The clock works without any of them and skips what it would
  // show there.
  engine::TextLabel* txt = nullptr;
  engine::Image* filler = nullptr;
  engine::Image* glow = nullptr;
  // Has the bool parameter "glow".
  engine::Animator* glowAnim = nullptr;

  // Seconds left in the turn; below 0 the text is cleared at the next refresh.
  float turnTimeLimit = -1;
  // Game seconds between text refreshes.
  std::int32_t frequency = 1;
  // Game time of the next text refresh.
  float nextUpdateTime = 0;
  // Real time when the clock was set, and when its countdown starts (after the nudge).
  float nudgeStartAt = 0;
  float startedAT = 0;
  // The turn length and the nudge time of the last setTurnTimer.
  float totalSec = 0;
  float totalNudgeSec = 0;
  // The table's full turn length; the bar shows turnTimeLimit as a fraction of it.
  float constantTurnTime = 0;

  // Bar pictures for the local seat's turn and for the opponent's.
  std::string blueFiller;
  std::string purpleFiller;
  // Text colour of the warning phase; the scene sets it.
  engine::Color dangerColor;
  float countSize = 52;
  float nudgeSize = 62;
  // The label's size and colour move towards these every frame.
  float targetSize = 0;
  engine::Color targetTextColor = engine::Color::White();
  // Its alpha marks the glow as wanted (1) or not (0).
  engine::Color targetGlowColor = engine::Color::White();
  // Untranslated caption; absent until the clock is first set.
  std::optional<std::string> turnText;

  // The table's turn length in whole seconds (the event handler's GetTableTurnTime);
  // the scene wires it. Unset reads as 0, which leaves the bar empty.
  std::function<std::int32_t()> tableTurnTime;

  // Whether the HUD shows the clock; written by UIManager::ShowTurnTimer.
  bool shown = false;

  // Starts a turn's clock: `time` seconds to count after `nudgeTime` real seconds.
  void setTurnTimer(std::int32_t time, float nudgeTime);
  // Empties the text and turns the glow off; does nothing without a label.
  void ClearText();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void EaseLabel();
  void UpdateText();
  void CheckTurnExpire();
  void SetFill(float seconds);
  void ShowSeconds(std::int32_t seconds);

  // The seconds in the text, so that a language change can write it again.
  std::int32_t shownSeconds_ = 0;
  LanguageWatch language_;
};

}  // namespace duomatch
