#pragma once
// The coin collection effect, played when the entry fee has been collected: coins appear
// at `fromPos`, grow, fly one after the other to the holder's centre and shrink away.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/task.h"

namespace duomatch {

namespace engine {
class RectTransform;
}

class CoinCollectAnimator : public engine::Component {
 public:
  static constexpr double kGrowSeconds = 0.5;
  static constexpr double kShrinkSeconds = 0.4;
  static constexpr double kShrinkDelay = 0.45;

  // A coin: a UI object (RectTransform) at the holder's centre anchors.
  ObjectTemplate coinPrefab;
  // The coins' parent; it needs a RectTransform.
  engine::ObjectRef<engine::GameObject> coinHolder;
  // Carried for the scene; not read.
  engine::ObjectRef<engine::GameObject> target;
  // Where the coins appear.
  engine::ObjectRef<engine::RectTransform> fromPos;
  // Flight seconds of one coin, and seconds between two departures.
  float time = 0.2f;
  float frequency = 0.15f;
  std::int32_t coinsCount = 5;
  // Added to the start position, in the holder's units.
  engine::Vec2 offset;
  engine::Vec2 targetPos;
  engine::Vec2 fromPosition;
  bool scaleCompleted = false;
  bool isTranslateCompleted = false;

  void onBootValueCollected();
  // The coins of the running (or last) effect, in departure order.
  const std::vector<engine::ObjectRef<engine::GameObject>>& coins() const { return coins_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Task FlyCoins();
  void Depart(engine::GameObject& coin, bool last);
  void ShrinkAll();

  std::vector<engine::ObjectRef<engine::GameObject>> coins_;
  engine::TaskHandle flight_;
  engine::ScopedSubscription bootValueSubscription_;
};

}  // namespace duomatch
