#pragma once
// The prize panel: the table's prize pool, entry fee and the winner's and runner-up's
// amounts from each table info. The amount boxes widen for long amounts and never
// shrink. Main thread only.

#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"

namespace duomatch {

namespace engine {
class RectTransform;
class TextLabel;
}  // namespace engine

struct GTI;
class RectLerper;

class PrizePoolView : public engine::Component {
 public:
  // Amount texts up to this many characters fit the boxes as the scene made them.
  static constexpr int kFittingCharacters = 5;
  // Canvas units added to the boxes per character beyond that.
  static constexpr float kWidthPerCharacter = 20;

  engine::ObjectRef<RectLerper> rectLerper;
  engine::ObjectRef<engine::TextLabel> prizePool;
  engine::ObjectRef<engine::TextLabel> winningAmount;
  engine::ObjectRef<engine::TextLabel> runnerUpAmmount;
  engine::ObjectRef<engine::TextLabel> entryFee;
  engine::ObjectRef<engine::RectTransform> winningRect;
  engine::ObjectRef<engine::RectTransform> runnerUpRect;

  void OnGtiReceived(const GTI& gti);
  void ExpanPanel();
  void ClosePanel();

  // The shortest decimal text that reads back as the same float.
  static std::string AmountText(float amount);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::ScopedSubscription gtiSubscription_;
};

}  // namespace duomatch
