/*
 * Turns announced matches and destroyed pieces into points and flies a score label to the panel of
 * the seat on turn. OnCombinesFound records new matches; OnItemsDestroy then prices the batch,
 * adds to the local total and starts the effect. destroyCount takes the batch's size and drops as
 * pieces finish; at zero the colour counters and middle ids are cleared, while the match record
 * lasts until the next turn. The total goes to the link at once, and the displayed score follows
 * when the label has landed and bounced.
 */
#include "scoring/score_manager.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "board/field_board.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/prefs_manager.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/text_format.h"
#include "engine/ui.h"
#include "items/item.h"
#include "items/match_port.h"
#include "items/object_pooler.h"
#include "scoring/score_view.h"
#include "scoring/trail_effect.h"

namespace duomatch {

namespace {

// Given to both the trail and the label, so that they set off together.
constexpr float kLabelDelay = 0.2f;
constexpr double kUnusedTrailLifetime = 1.0;
constexpr std::string_view kSpecialCandyBurst = "SpecialCandyBurst";

void Debug(std::string_view line) {
  CustomLog::Log(line, LogType::debug);
}

// Formatted only while the log is on: several of these come with every destroyed piece.
template <class... Args>
void Debug(std::string_view pattern, const Args&... args) {
  if (CustomLog::isLogginEnabled.load(std::memory_order_relaxed))
    CustomLog::Log(engine::Format(pattern, args...), LogType::debug);
}

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string PositionText(engine::Vec3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return text;
}

// Clips play only while the stored sound switch is on.
void PlayClip(std::string_view role, engine::ClipPick pick) {
  if (PrefsManager::GetBool(PrefsManager::SOUND_KEY))
    engine::CurrentSoundPlayer().PlayOneShot(role, pick);
}

const MatchPort* Controller() {
  return MatchPort::Current.get();
}

// Without a controller this is false, so points then count for the opponent.
bool IsMyTurn() {
  const MatchPort* board = Controller();
  return board != nullptr && board->isMyTurn();
}

// The colour's counter, or nullptr for a colour outside 0..4 (a piece without a colour
// component reports a value that is no colour).
template <typename Counters>
auto* ColorCounter(Counters& counters, std::int32_t color) {
  return color >= 0 && static_cast<std::size_t>(color) < counters.size() ? &counters[color]
                                                                         : nullptr;
}

// Needs a non-empty list. Three items give index 1, and four give index 2, the later of the two
// middle ones.
engine::Vec3 MiddlePosition(const std::vector<Item*>& items) {
  return items[items.size() / 2]->transform().position();
}

// Order counts: the same pieces listed differently are another match. Colour is compared besides
// the id because a pooled piece can return with its old id and a new colour.
bool SameCombine(const Combine& a, const Combine& b) {
  if (a.items.size() != b.items.size())
    return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const Item& x = *a.items[i];
    const Item& y = *b.items[i];
    if (x.color() != y.color() || x.instanceID != y.instanceID)
      return false;
  }
  return true;
}

bool ContainsID(const std::vector<std::int32_t>& ids, const Item& item) {
  for (const std::int32_t id : ids) {
    Debug("Checking ID {0} with {1}", item.instanceID, id);
    if (id == item.instanceID)
      return true;
  }
  return false;
}

}  // namespace

// The newest manager wins: it registers itself first, then destroys the object of the one it
// replaced. Registering the same manager again destroys nothing.
void ScoreManager::Awake() {
  ScoreManager* previous = Singelton.Register(this);
  DestructionScoring::Current.Register(this);
  if (previous != nullptr && previous != this)
    previous->gameObject().scene().Destroy(previous->gameObject());
}

void ScoreManager::OnDestroy() {
  Singelton.Unregister(this);
  DestructionScoring::Current.Unregister(this);
}

// The handlers capture `this`, so OnDisable has to drop them all. If no ScoringLink is registered
// at this moment, its events stay unsubscribed until the next enable; BuildMatchScene therefore
// registers the link before scoring is built.
void ScoreManager::OnEnable() {
  subscriptions_.emplace_back(OnCombineFound,
                              [this](const Combine& combine) { OnCombinesFound(combine); });
  subscriptions_.emplace_back(OnItemsDestroyed,
                              [this](const std::vector<Item*>& items) { OnItemsDestroy(items); });
  subscriptions_.emplace_back(OnPostItemsDestroyed, [this] { onPostItemsDestroyed(); });
  subscriptions_.emplace_back(OnDestroyEndedWithoutEffect,
                              [this](const Item& item) { OnItemDestroyEndedWithoutEffect(item); });
  if (ScoringLink* link = ScoringLink::Current.get()) {
    linkUnsubscribers_ = link->Subscribe({
        .onGtiReceived = [this](const TablePoints& points) { OnGTIReceived(points); },
        .onScoreReceived = [this](bool mine, std::int32_t score) { OnScoreReceived(mine, score); },
        .onNewTurnBegin = [this] { OnNewTurnBegin(); },
    });
  }
  subscriptions_.emplace_back(FieldBoard::OnCandiesFallingStateChanged,
                              [this](bool falling) { CandiesFallStateChanged(falling); });
}

void ScoreManager::OnDisable() {
  subscriptions_.clear();
  for (auto& unsubscribe : linkUnsubscribers_)
    unsubscribe();
  // Emptied after the calls, so that a second disable doesn't unsubscribe twice.
  linkUnsubscribers_.clear();
}

// Builds a fixed set of labels for the flying points, which are reused through the match. Without
// a label template none are made; points are still counted, but nothing flies.
void ScoreManager::Start() {
  if (!score)
    return;
  for (std::int32_t i = 0; i < kScoreViewCount; ++i) {
    engine::GameObject& label = score.build(scene());
    label.SetParent(&gameObject(), false);
    ScoreView* view = label.GetComponent<ScoreView>();
    if (view == nullptr)
      continue;
    // A hidden background marks a label as free, which is what FreeScoreView looks for.
    if (engine::Image* background = view->bg.get())
      background->gameObject().SetActive(false);
    scoreViews.emplace_back(view);
  }
}

bool ScoreManager::IsBoardStable() const {
  // A count below 0 means more effects ended than were reported: none the scoring knows
  // of is running, and waiting for it to come back to 0 would hold the event queue.
  if (areCandiesFalling || destroyCount > 0)
    return false;
  const MatchPort* board = Controller();
  // A missing controller can't block a drag, so it counts as stable.
  return board == nullptr || !board->DragBlocked();
}

std::int32_t ScoreManager::GetSequenceCount() const {
  const auto count = static_cast<std::int32_t>(sequence.size());
  Debug("Sequence Count {0}", count);
  return count;
}

// True from the second match of the item's colour in the current batch on: one match leaves the
// counter at 1 and gives false, two give true.
bool ScoreManager::isPlus(const Item& item) const {
  const std::int32_t* counter = ColorCounter(combineColors, item.color());
  return counter != nullptr && *counter > 1;
}

// Matches only the middle piece of a horizontal run, as CheckSequencing stores no other id. The
// vertical query works the same way.
bool ScoreManager::GetHorizontalSeqID(const Item& item) const {
  return ContainsID(horizontalIDs, item);
}

bool ScoreManager::GetVerticalSeqID(const Item& item) const {
  return ContainsID(verticalIDs, item);
}

void ScoreManager::ActivateSequence5Animation() {
  if (engine::GameObject* particle = sequence5Particle.get()) {
    // Off and on again restarts the particle effect.
    particle->SetActive(false);
    particle->SetActive(true);
  }
  PlayClip(engine::sound_roles::kStar, engine::ClipPick::First);
  if (shakeCamera)
    shakeCamera();
}

void ScoreManager::OnCombinesFound(const Combine& combine) {
  if (combine.items.empty())
    return;
  const std::int32_t color = combine.items.front()->color();
  // A search may report a standing match again. Recording it twice would raise its colour's
  // counter twice and make isPlus true for a single match.
  if (!isExistingCombine(combine)) {
    // `sequence` and `sequenceScored_` run in parallel and must grow together. `sequence`
    // remembers the turn's matches, while `combines` holds those waiting for the next destroyed
    // batch.
    sequence.push_back(combine);
    sequenceScored_.push_back(false);
    combines.push_back(combine);
    if (color == specialCandyColor)
      ++specialCombineCount;
  }
  const std::int32_t* sameColor = ColorCounter(combineColors, color);
  Debug("Combine found for items {0} of color {1} sequence {2} Same Combines {3}",
        combine.items.size(), color, sequence.size(), sameColor != nullptr ? *sameColor : 0);
}

bool ScoreManager::isExistingCombine(const Combine& combine) const {
  // A recorded match whose pieces were destroyed since cannot be found again: the same
  // pooled pieces (same ids) may come back in the same order and form a new match.
  bool existing = false;
  for (std::size_t i = 0; i < sequence.size() && !existing; ++i) {
    // A match without a flag yet counts as not scored, so it can still be recognised as existing.
    existing =
        !(i < sequenceScored_.size() && sequenceScored_[i]) && SameCombine(sequence[i], combine);
  }
  Debug("Combine Existing Combine {0}", existing);
  return existing;
}

// One destroyed piece is enough to mark a match. If a match of ids 4, 5 and 6 loses 5, the three
// may later line up again and count as a new match. The resize gives matches without a flag the
// value false.
void ScoreManager::MarkScored(const std::vector<std::int32_t>& destroyed) {
  sequenceScored_.resize(sequence.size(), false);
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    for (const Item* item : sequence[i].items) {
      if (item != nullptr && Contains(destroyed, item->instanceID)) {
        sequenceScored_[i] = true;
        break;
      }
    }
  }
}

// Handles one batch: removes duplicates, sets the count, marks matches as scored and then awards
// points. Two crossing runs of three that share a piece arrive as six entries and leave five, so
// five endings bring destroyCount back to zero.
void ScoreManager::OnItemsDestroy(const std::vector<Item*>& items) {
  // A piece in two crossing matches is listed twice; it is destroyed and scored once.
  pendingQuietIDs_.clear();
  batch_.clear();
  for (Item* item : items) {
    if (!Contains(pendingQuietIDs_, item->instanceID)) {
      pendingQuietIDs_.push_back(item->instanceID);
      batch_.push_back(item);
    }
  }
  const std::vector<Item*>& list = batch_;
  // Replaces the old count rather than adding to it; an empty list therefore sets it to zero
  // before returning.
  destroyCount = static_cast<std::int32_t>(list.size());
  if (list.empty())
    return;
  // Done before the check for announced matches, so a match broken by a batch that earns nothing
  // is marked too.
  MarkScored(pendingQuietIDs_);
  if (CustomLog::Enabled()) {
    Debug("On Items Destroy items {0} of color {1}, pos {2}", list.size(), list.front()->color(),
          PositionText(MiddlePosition(list)));
  }
  // Pieces destroyed without an announced match earn nothing.
  if (combines.empty())
    return;

  engine::Vec3 origin;
  // Each recorded match has at least one piece, because OnCombinesFound drops empty ones, so
  // taking the middle is valid. With several matches, the label starts from the last one's middle.
  for (const Combine& match : combines) {
    CheckSequencing(match);
    origin = MiddlePosition(match.items);
  }
  std::int32_t points = 0;
  bool burst = false;
  // Points go by destroyed pieces, not by matches, so pieces cleared along with a match earn as
  // well. If a normal piece gave 10 and a special one 20, four normal and one special would make
  // 60.
  for (Item* piece : list) {
    if (piece->color() == specialCandyColor) {
      points += specialCandyScore;
      specialCandies.push_back(piece);
      burst = true;
    } else {
      points += normalCandyScore;
    }
  }
  if (burst) {
    Debug("Special Effect");
    // Must follow the loop that fills specialCandies; it places the burst from that list and then
    // empties it.
    ShowSpecialCandyEffect();
  }
  IncrementScore(points);
  CreateScoreEffect(origin, points, burst, IsMyTurn());
  // The next batch needs a match of its own to earn points.
  combines.clear();
}

// Notes the middle piece per direction. A crossing match with at least three each way puts the
// same id in both lists, so both queries answer true for that piece.
void ScoreManager::CheckSequencing(const Combine& match) {
  if (match.items.empty())
    return;
  const std::int32_t middle = match.items[match.items.size() / 2]->instanceID;
  if (match.hCount >= 3)
    horizontalIDs.push_back(middle);
  if (match.vCount >= 3)
    verticalIDs.push_back(middle);
  if (std::int32_t* counter = ColorCounter(combineColors, match.items.front()->color()))
    ++*counter;
}

void ScoreManager::IncrementScore(std::int32_t points) {
  const bool mine = IsMyTurn();
  std::int32_t& target = mine ? myLocalScore : opponentLocalScore;
  Debug(mine ? "Combine Incrementing myScore {0} adding {1}"
             : "Combine Incrementing opponent {0} adding {1}",
        target, points);
  // The total rises and is reported at once, before any label flies, so a skipped flight loses no
  // points.
  target += points;
  if (ScoringLink* link = ScoringLink::Current.get())
    link->SetPanelLocalScore(mine, target);
}

// The received score replaces the local total instead of being added: a local 120 and a received
// 100 leave 100.
void ScoreManager::OnScoreReceived(bool mine, std::int32_t score) {
  std::int32_t& target = mine ? myLocalScore : opponentLocalScore;
  target = score;
  if (ScoringLink* link = ScoringLink::Current.get())
    link->SetPanelLocalScore(mine, target);
}

void ScoreManager::OnGTIReceived(const TablePoints& points) {
  normalCandyScore = points.normalCandyScore;
  specialCandyScore = points.specialCandyScore;
  specialCandyColor = points.specialCandyColor;
}

// Clears only the record of matches, so the same pieces count as a new match next turn. The colour
// counters and middle ids belong to the batch and are cleared in onPostItemsDestroyed.
void ScoreManager::OnNewTurnBegin() {
  sequence.clear();
  sequenceScored_.clear();
}

// Called once per finished piece. A batch of three goes to 2, 1 and 0, and the third call clears
// the batch's state. Extra calls push the count below zero, which IsBoardStable accepts.
void ScoreManager::onPostItemsDestroyed() {
  --destroyCount;
  if (destroyCount > 0)
    return;
  const MatchPort* board = Controller();
  Debug("Post Destroy Called is FindMatches {0}", board != nullptr && board->FindMatchesStarted());
  horizontalIDs.clear();
  verticalIDs.clear();
  combineColors.fill(0);
}

void ScoreManager::OnItemDestroyEndedWithoutEffect(const Item& item) {
  // Once per reported piece: a piece asked twice (two matches, a second request) or one
  // outside the batch takes nothing off the count.
  const auto pending = std::find(pendingQuietIDs_.begin(), pendingQuietIDs_.end(), item.instanceID);
  if (pending != pendingQuietIDs_.end()) {
    pendingQuietIDs_.erase(pending);
    onPostItemsDestroyed();
  }
}

void ScoreManager::CandiesFallStateChanged(bool falling) {
  areCandiesFalling = falling;
}

// Keeps the particle on the board's pivot in x and y at a fixed depth of 30. It stays where it is
// while the controller, field or pivot is missing.
void ScoreManager::OnCameraPosChanged() {
  engine::GameObject* particle = sequence5Particle.get();
  const MatchPort* board = Controller();
  FieldBoard* field = board != nullptr ? board->field() : nullptr;
  if (particle == nullptr || field == nullptr)
    return;
  engine::GameObject* pivot = field->pivot.get();
  if (pivot == nullptr)
    return;
  const engine::Vec3 at = pivot->transform().position();
  particle->transform().SetPosition({at.x, at.y, 30});
}

// Takes one pooled burst for the whole batch and places it at the middle special piece. Without a
// pool or a free copy the burst is skipped, but the sound still plays. The list is emptied at the
// end so that no pointers to destroyed pieces are kept.
void ScoreManager::ShowSpecialCandyEffect() {
  if (!specialCandies.empty()) {
    const engine::Vec3 at = MiddlePosition(specialCandies);
    ObjectPooler* pool = ObjectPooler::Instance();
    engine::GameObject* burst =
        pool != nullptr ? pool->GetPooledObject(kSpecialCandyBurst, this, true, false) : nullptr;
    if (burst != nullptr)
      burst->transform().SetPosition({at.x, at.y, 1});
  }
  StartCoroutine(PlayBurstSound());
  specialCandies.clear();
  specialCombineCount = 0;
}

engine::Task ScoreManager::PlayBurstSound() {
  co_await engine::WaitForSeconds(0);
  PlayClip(engine::sound_roles::kStrippedExplosion, engine::ClipPick::Random);
}

// Null when all labels are in flight; CreateScoreEffect then leaves the flight out.
ScoreView* ScoreManager::FreeScoreView() const {
  for (const auto& ref : scoreViews) {
    ScoreView* view = ref.get();
    if (view != nullptr && view->IsBackgroundHidden())
      return view;
  }
  return nullptr;
}

TrailEffect* ScoreManager::CreateTrail(engine::Vec3 origin) {
  if (!trail)
    return nullptr;
  engine::GameObject& object = trail.build(scene());
  object.SetParent(TrailHolder.get(), true);
  object.transform().SetPosition(origin);
  return object.GetComponent<TrailEffect>();
}

// Reads the total at landing time, not at take-off. If 50 points are in flight from zero and 30
// more are earned meanwhile, the first landing already shows 80.
void ScoreManager::ShowDisplayedScore(bool isMyPlayer) {
  if (ScoringLink* link = ScoringLink::Current.get())
    link->SetPanelScore(isMyPlayer, isMyPlayer ? myLocalScore : opponentLocalScore);
}

namespace {

// The board point `world` (seen by the main camera) on the canvas's plane.
engine::Vec3 OnCanvas(const engine::Canvas* canvas, engine::Vec3 world) {
  const engine::Camera* board = engine::Camera::Main();
  const engine::RectTransform* plane =
      canvas != nullptr ? canvas->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (board == nullptr || plane == nullptr)
    return world;
  // Goes through screen pixels: the board's camera turns the world point into pixels, and the
  // canvas's camera puts those on the canvas plane. If either the camera or the plane is missing,
  // the point is returned unchanged above.
  const engine::Vec2 screen = board->WorldToScreenPoint(world).xy();
  return engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
      *plane, screen, canvas->EffectiveCamera());
}

// The canvas point `ui` as a board point at depth `z`, where the trail can fly to it.
engine::Vec3 OnBoard(const engine::Canvas* canvas, engine::Vec3 ui, float z) {
  const engine::Camera* board = engine::Camera::Main();
  if (board == nullptr || canvas == nullptr)
    return {ui.x, ui.y, z};
  const engine::Vec2 screen =
      engine::RectTransformUtility::WorldToScreenPoint(canvas->EffectiveCamera(), ui);
  const engine::Vec3 world = board->ScreenToWorldPoint({screen.x, screen.y, z});
  // Only x and y come from the conversion; the given depth is kept, so the trail stays level with
  // the point it started from.
  return {world.x, world.y, z};
}

}  // namespace

// The trail flies in board space and the label in canvas space, so each gets its own end points
// for the same path. The label's callback then leads on to the holder's bounce and the displayed
// score.
void ScoreManager::CreateScoreEffect(engine::Vec3 origin, std::int32_t points, bool burst,
                                     bool isMyPlayer) {
  TrailEffect* trailEffect = CreateTrail(origin);
  ScoreView* label = FreeScoreView();
  ScoreView* holder = isMyPlayer ? myScoreholder.get() : opponentScoreholder.get();
  if (label == nullptr || !label->checkIsInView() || holder == nullptr) {
    // Nothing flies; a trail that would never arrive is removed rather than left behind.
    if (trailEffect != nullptr)
      scene().Destroy(trailEffect->gameObject(), kUnusedTrailLifetime);
    return;
  }
  const engine::Canvas* ui = canvas.get();
  const engine::Vec3 from = OnCanvas(ui, origin);
  const engine::Vec3 to = holder->transform().position();
  // The trail's flight time is preferred, so both arrive together. Without a trail it is distance
  // over speed: 600 units at 300 per second take 2 seconds. A speed of zero or less leaves the
  // time at 0 and avoids the division.
  float time = 0;
  if (trailEffect != nullptr) {
    const engine::Vec3 trailTarget = OnBoard(ui, to, origin.z);
    time = trailEffect->StartAnimationTo(origin, trailTarget, kLabelDelay);
  } else if (label->speed > 0) {
    time = engine::Distance(from, to) / label->speed;
  }
  // The callbacks run later, when the holder or this manager may be gone, so they capture
  // references and check them instead of using raw pointers.
  engine::ObjectRef<ScoreView> target = holder;
  engine::ObjectRef<ScoreManager> self = this;
  label->StartAnimationTo(
      from, to, points,
      [target, self, burst, isMyPlayer](std::int32_t arrived) {
        ScoreView* view = target.get();
        if (view != nullptr) {
          view->StartBounceEffect(arrived, [self, isMyPlayer] {
            if (ScoreManager* manager = self.get())
              manager->ShowDisplayedScore(isMyPlayer);
          });
        }
        ScoreManager* manager = self.get();
        // Independent of the holder: the bolt still scales after a burst if the panel's holder has
        // gone.
        if (burst && manager != nullptr) {
          if (ScoreView* icon = manager->bolt.get())
            icon->StartScaleToTargetEffect(nullptr);
        }
      },
      time, kLabelDelay);
}

}  // namespace duomatch
