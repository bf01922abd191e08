/*
 * Runs the coin effect as tweens tied together by two flags. The event handler builds the coins
 * and starts their growth; the FlyCoins coroutine waits for scaleCompleted, sends the coins off
 * one by one, waits for isTranslateCompleted and then shrinks them. The last coin stands for the
 * whole set when a flag is raised. Tween callbacks hold ObjectRefs and check them, because coins
 * and animator can be gone before a tween ends.
 */
#include "ui/coin_collect_animator.h"

#include "engine/canvas.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "host/game_event_handler.h"

namespace duomatch {

void CoinCollectAnimator::OnEnable() {
  bootValueSubscription_ = engine::ScopedSubscription(GameEventHandler::OnBootValueCollected,
                                                      [this] { onBootValueCollected(); });
}

void CoinCollectAnimator::OnDisable() {
  bootValueSubscription_.Reset();
}

void CoinCollectAnimator::onBootValueCollected() {
  engine::GameObject* holder = coinHolder.get();
  // Without coins nothing would ever finish growing, and the flight task would wait for
  // ever.
  if (holder == nullptr || !coinPrefab || coinsCount <= 0)
    return;
  engine::Vec3 start;
  // The coins become children of the holder, so the world position of fromPos has to be converted
  // to the holder's local space.
  if (const engine::RectTransform* from = fromPos.get())
    start = holder->transform().InverseTransformPoint(from->transform().position());
  fromPosition = start.xy() + offset;
  targetPos = {0, 0};

  engine::Scene& scene = gameObject().scene();
  // A second collection replaces the first effect rather than mixing its coins in.
  flight_.Stop();
  for (const auto& old : coins_) {
    if (engine::GameObject* coin = old.get())
      scene.Destroy(*coin);
  }
  coins_.clear();
  // Both flags must be cleared before FlyCoins starts: values left over from an earlier effect
  // would let its waits pass before the new coins have grown or landed.
  scaleCompleted = false;
  isTranslateCompleted = false;
  for (std::int32_t i = 0; i < coinsCount; ++i) {
    engine::GameObject& coin = coinPrefab.build(scene);
    coin.SetParent(holder, false);
    coin.SetActive(true);
    if (auto* rect = coin.GetComponent<engine::RectTransform>()) {
      rect->SetAnchoredPosition(fromPosition);
    } else {
      coin.transform().localPosition = fromPosition;
    }
    coin.transform().localScale = engine::Vec3::Zero();
    coins_.emplace_back(coin);
    engine::TweenHandle grow = scene.tweens()
                                   .Scale(coin, engine::Vec3::One(), kGrowSeconds)
                                   .SetEase(engine::Ease::BounceOut);
    // All coins start growing together and for the same time, so the last one's completion can
    // speak for the set.
    if (i == coinsCount - 1) {
      engine::ObjectRef<CoinCollectAnimator> self(this);
      grow.OnComplete([self] {
        if (CoinCollectAnimator* live = self.get())
          live->scaleCompleted = true;
      });
    }
  }
  flight_ = StartCoroutine(FlyCoins());
}

engine::Task CoinCollectAnimator::FlyCoins() {
  co_await engine::WaitUntil([this] { return scaleCompleted; });
  // The loop is suspended between departures; the copy keeps its size and order fixed whatever
  // happens to coins_ meanwhile.
  const std::vector<engine::ObjectRef<engine::GameObject>> flying = coins_;
  for (std::size_t i = 0; i < flying.size(); ++i) {
    const bool last = i + 1 == flying.size();
    // If the last coin is gone there is no flight to raise the flag, so the loop raises it itself;
    // otherwise the wait below would never end.
    if (engine::GameObject* coin = flying[i].get())
      Depart(*coin, last);
    else if (last)
      isTranslateCompleted = true;
    // With 5 coins and a frequency of 0.15 the departures fall at about 0, 0.15, 0.3, 0.45 and 0.6
    // s, so flights of 0.2 s overlap.
    if (!last)
      co_await engine::WaitForSeconds(frequency);
  }
  co_await engine::WaitUntil([this] { return isTranslateCompleted; });
  ShrinkAll();
}

void CoinCollectAnimator::Depart(engine::GameObject& coin, bool last) {
  engine::ObjectRef<engine::RectTransform> rect(coin.GetComponent<engine::RectTransform>());
  engine::ObjectRef<engine::GameObject> coinRef(coin);
  const engine::Vec2 from = fromPosition;
  const engine::Vec2 to = targetPos;
  engine::TweenHandle flight = gameObject().scene().tweens().Value(
      0, 1, time,
      [rect, coinRef, from, to](float t) {
        const engine::Vec2 at = engine::LerpUnclamped(from, to, t);
        // A coin without a RectTransform is moved by its local position, the same choice as when
        // it was placed.
        if (engine::RectTransform* live = rect.get()) {
          live->SetAnchoredPosition(at);
        } else if (engine::GameObject* object = coinRef.get()) {
          object->transform().localPosition = at;
        }
      },
      &coin);
  if (last) {
    engine::ObjectRef<CoinCollectAnimator> self(this);
    flight.OnComplete([self] {
      if (CoinCollectAnimator* live = self.get())
        live->isTranslateCompleted = true;
    });
  }
}

// Shrinks the coins together: they are gone about 0.45 + 0.4 = 0.85 s after this call. Their
// references stay in coins_ until the next collection clears them.
void CoinCollectAnimator::ShrinkAll() {
  engine::Scene& scene = gameObject().scene();
  for (const auto& ref : coins_) {
    engine::GameObject* coin = ref.get();
    if (coin == nullptr)
      continue;
    // A coin that has shrunk away is of no further use.
    scene.tweens()
        .Scale(*coin, engine::Vec3::Zero(), kShrinkSeconds)
        .SetDelay(kShrinkDelay)
        .SetEase(engine::Ease::BounceIn)
        .OnComplete([coinRef = ref] {
          if (engine::GameObject* done = coinRef.get())
            done->scene().Destroy(*done);
        });
  }
}

}  // namespace duomatch
