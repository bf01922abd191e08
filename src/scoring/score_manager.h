#pragma once
// Scoring: learns announced matches, scores each batch of destroyed pieces for the seat
// whose turn runs, keeps the per-turn record the destruction effects consult, and tells
// event tasks whether the board is at rest. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/service.h"
#include "engine/task.h"
#include "items/combine.h"
#include "items/item_events.h"
#include "scoring/scoring_link.h"

namespace duomatch {

namespace engine {
class Canvas;
}  // namespace engine

class Item;
class ScoreView;
class TrailEffect;

class ScoreManager : public engine::Component, public DestructionScoring {
 public:
  // The items' notifications this component follows (items/item_events.h). A reported
  // piece whose destruction ends without an effect must not hold the destruction count.
  static constexpr auto& OnCombineFound = ItemEvents::OnCombineFound;
  static constexpr auto& OnItemsDestroyed = ItemEvents::OnItemsDestroyed;
  static constexpr auto& OnPostItemsDestroyed = ItemEvents::OnPostItemsDestroyed;
  static constexpr auto& OnDestroyEndedWithoutEffect = ItemEvents::OnDestroyEndedWithoutEffect;

  // The live scoring component, or nullptr when there is none.
  static inline engine::Service<ScoreManager> Singelton{"score manager"};

  static constexpr std::int32_t kScoreViewCount = 15;
  static constexpr std::size_t kColorCount = 5;

  // Scene references.
  engine::ObjectRef<ScoreView> myScoreholder;
  engine::ObjectRef<ScoreView> opponentScoreholder;
  engine::ObjectRef<ScoreView> bolt;
  // Template of a flying points label (its root carries a ScoreView).
  ObjectTemplate score;
  // Template of the trail of flying points (its root carries a TrailEffect).
  ObjectTemplate trail;
  // Parent of created trails (the transform's object).
  engine::ObjectRef<engine::GameObject> TrailHolder;
  engine::ObjectRef<engine::GameObject> sequence5Particle;
  engine::ObjectRef<engine::Canvas> canvas;
  // The camera's shake, connected by the scene (the camera shake handler's Shake).
  std::function<void()> shakeCamera;

  // Flying labels, made at start.
  std::vector<engine::ObjectRef<ScoreView>> scoreViews;
  // Matches announced since the last scored batch.
  std::vector<Combine> combines;
  // Distinct matches announced since the last turn start.
  std::vector<Combine> sequence;
  // Destroyed special-colour pieces not yet shown by a burst.
  std::vector<Item*> specialCandies;
  std::int32_t myLocalScore = 0;
  std::int32_t opponentLocalScore = 0;
  std::int32_t normalCandyScore = 1;
  std::int32_t specialCandyScore = 3;
  std::int32_t specialCandyColor = 0;
  std::int32_t specialCombineCount = 0;
  // instanceIDs of the middle pieces of scored runs of 3 or more.
  std::vector<std::int32_t> horizontalIDs;
  std::vector<std::int32_t> verticalIDs;
  // Destroyed pieces whose effect has not ended; more ended effects than reported pieces
  // take it below 0.
  std::int32_t destroyCount = 0;
  bool areCandiesFalling = false;
  // Scored matches per colour 0..4 since the last reset.
  std::array<std::int32_t, kColorCount> combineColors{};

  // No piece falls, no reported destruction is still running, and dragging is free.
  bool IsBoardStable() const;

  // Queries of the destruction effect.
  std::int32_t GetSequenceCount() const override;
  bool isPlus(const Item& item) const override;
  bool GetHorizontalSeqID(const Item& item) const override;
  bool GetVerticalSeqID(const Item& item) const override;
  void ActivateSequence5Animation() override;

  // Handlers of the lists this component follows while enabled.
  void OnCombinesFound(const Combine& combine);
  void OnItemsDestroy(const std::vector<Item*>& items);
  void onPostItemsDestroyed();
  // Counts the piece down once when it belongs to the last reported batch.
  void OnItemDestroyEndedWithoutEffect(const Item& item);
  void OnGTIReceived(const TablePoints& points);
  void OnScoreReceived(bool mine, std::int32_t score);
  void OnNewTurnBegin();
  void CandiesFallStateChanged(bool falling);
  // Follows the camera handle's position notification; the camera work subscribes it.
  void OnCameraPosChanged();

  bool isExistingCombine(const Combine& combine) const;
  // Records a scored match's middle piece by run direction and counts its colour.
  void CheckSequencing(const Combine& match);
  // Adds to the running score of the seat whose turn runs.
  void IncrementScore(std::int32_t points);
  void ShowSpecialCandyEffect();
  // Shows `points` flying from `origin` (a world position on the board) to a panel.
  void CreateScoreEffect(engine::Vec3 origin, std::int32_t points, bool burst, bool isMyPlayer);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Marks the recorded matches that hold a destroyed piece (`destroyed`: instanceIDs).
  void MarkScored(const std::vector<std::int32_t>& destroyed);
  // Per entry of `sequence`: one of its pieces has been destroyed since it was recorded.
  std::vector<bool> sequenceScored_;
  // instanceIDs of the last reported batch not yet counted down without an effect, each
  // once. Short lists (a batch is one pass's matches), kept for their room: a batch comes
  // with every pass of a cascade.
  std::vector<std::int32_t> pendingQuietIDs_;
  // The pieces of the batch being scored, each once.
  std::vector<Item*> batch_;
  engine::Task PlayBurstSound();
  ScoreView* FreeScoreView() const;
  TrailEffect* CreateTrail(engine::Vec3 origin);
  void ShowDisplayedScore(bool isMyPlayer);

  std::vector<engine::ScopedSubscription> subscriptions_;
  // Undo the subscriptions made through the ScoringLink.
  std::vector<std::function<void()>> linkUnsubscribers_;
};

}  // namespace duomatch
