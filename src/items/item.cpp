#include "items/item.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/custom_log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "items/color_component.h"
#include "items/object_pooler.h"

namespace duomatch {

namespace {

constexpr double kProtectionTick = 0.3;
constexpr double kProtectionHold = 0.5;
constexpr double kReInitDelay = 0.1;
constexpr const char* kMaskLayer = "Item mask";

// A timed wait's length and tolerance in the frame loop's nanoseconds, as the scheduler
// counts them.
constexpr std::int64_t kProtectionTickNanos =
    static_cast<std::int64_t>(kProtectionTick * 1e9 + 0.5);
constexpr std::int64_t kWaitToleranceNanos = 1000;

}  // namespace

// The protection looks of one scene's pieces. A piece looks at its protection every
// kProtectionTick seconds after it was prepared, each look at the first frame a wait of
// that length would end in. A look that finds no protection changes nothing, so one
// clock task per scene holds every piece's next look instead of a task per piece; only a
// protected piece runs a task of its own, for the hold.
struct ProtectionClock {
  struct Look {
    std::int64_t dueNanos;
    engine::ObjectRef<Item> piece;
    std::uint32_t generation;
  };

  // The scene's clock; its task starts with the first look.
  static ProtectionClock& Of(engine::Scene& scene);
  void Schedule(Item& piece, std::int64_t dueNanos);
  void LookAtDue(std::int64_t now);

  engine::Scene* scene = nullptr;
  // Every look is due one tick after the scene time it was made at, so the queue is in
  // the order of due times, which is also the order the pieces' waits would have ended
  // in. The looks before `next` are done.
  std::vector<Look> looks;
  std::size_t next = 0;
};

namespace {

// The clocks of this thread's scenes; each lives in its scene's clock task.
thread_local std::vector<ProtectionClock*> clocks;

engine::Task RunProtectionClock(engine::Scene& scene) {
  ProtectionClock clock;
  clock.scene = &scene;
  clocks.push_back(&clock);
  struct Unregister {
    ProtectionClock* clock;
    ~Unregister() { std::erase(clocks, clock); }
  } unregister{&clock};
  for (;;) {
    co_await engine::NextFrame();
    clock.LookAtDue(scene.timeNanos());
  }
}

}  // namespace

ProtectionClock& ProtectionClock::Of(engine::Scene& scene) {
  for (ProtectionClock* clock : clocks) {
    if (clock->scene == &scene)
      return *clock;
  }
  // The task runs up to its first wait at once, and so registers its clock.
  scene.StartTask(RunProtectionClock(scene));
  return *clocks.back();
}

void ProtectionClock::Schedule(Item& piece, std::int64_t dueNanos) {
  assert(looks.empty() || looks.back().dueNanos <= dueNanos);
  looks.push_back({dueNanos, &piece, piece.protectionTickGeneration_});
}

void ProtectionClock::LookAtDue(std::int64_t now) {
  // Looks made here are due a tick later, after this pass.
  while (next < looks.size() && looks[next].dueNanos <= now + kWaitToleranceNanos) {
    const Look look = looks[next++];
    Item* piece = look.piece.get();
    // A tick restarted, or stopped with its piece put away or destroyed.
    if (piece == nullptr || look.generation != piece->protectionTickGeneration_ ||
        !piece->CanStartCoroutine()) {
      continue;
    }
    if (piece->dontDestroyForThisCombine)
      piece->protectionTick_ = piece->StartCoroutine(piece->ProtectionHold());
    else
      Schedule(*piece, now + kProtectionTickNanos);
  }
  if (next > 64 && next * 2 > looks.size()) {
    looks.erase(looks.begin(), looks.begin() + static_cast<std::ptrdiff_t>(next));
    next = 0;
  }
}

// The board's pieces.

Item* AsItem(BoardPiece* piece) {
#ifndef NDEBUG
  // Debug builds prove the claim that every board piece is an Item.
  if (piece != nullptr && dynamic_cast<Item*>(piece) == nullptr)
    throw std::logic_error("board piece " + std::to_string(piece->instanceID) + " is no Item");
#endif
  return static_cast<Item*>(piece);
}

const Item* AsItem(const BoardPiece* piece) {
  return AsItem(const_cast<BoardPiece*>(piece));
}

std::vector<Item*> AsItems(const std::vector<BoardPiece*>& pieces) {
  std::vector<Item*> items;
  items.reserve(pieces.size());
  for (BoardPiece* piece : pieces)
    items.push_back(AsItem(piece));
  return items;
}

// Colour.

std::int32_t Item::color() const {
  return colorableComponent != nullptr ? colorableComponent->color : ObjectHashColor(gameObject());
}

void Item::SetColor(std::int32_t value) {
  if (colorableComponent != nullptr)
    colorableComponent->SetColor(value);
}

void Item::Paint(std::int32_t value) {
  SetColor(value);
  Combinable = true;
}

void Item::MakePlaceholder() {
  SetColor(kPlaceholderColor);
  Combinable = false;
}

void Item::GenColor() {
  if (colorableComponent != nullptr)
    colorableComponent->RandomizeColor();
}

void Item::SetJustCreatedItem(bool value) {
  for (engine::SpriteRenderer* r : sprRenderer()) {
    r->sortingLayerName = value ? kMaskLayer : engine::kDefaultSortingLayer;
  }
  justCreatedItem = value;
}

// Piece interfaces.

IItemInterface* Item::GetTopItemInterface() const {
  return gameObject().GetComponent<IItemInterface>();
}

std::vector<IItemInterface*> Item::GetItemInterfaces() const {
  return gameObject().GetComponentsInChildren<IItemInterface>(true);
}

bool Item::Explodable() const {
  const IItemInterface* top = GetTopItemInterface();
  return top != nullptr && top->IsExplodable();
}

void Item::SetExplodable(bool value) {
  if (IItemInterface* top = GetTopItemInterface())
    top->SetExplodable(value);
}

// Sprites.

const std::vector<engine::SpriteRenderer*>& Item::sprRenderer() {
  if (SpriteRenderers.empty()) {
    SpriteRenderers = gameObject().GetComponentsInChildren<engine::SpriteRenderer>(true);
  }
  return SpriteRenderers;
}

engine::SpriteRenderer* Item::GetSpriteRenderer() {
  const auto& renderers = sprRenderer();
  return renderers.empty() ? nullptr : renderers.front();
}

std::vector<engine::SpriteRenderer*> Item::GetSpriteRenderers() {
  std::vector<engine::SpriteRenderer*> out;
  for (engine::SpriteRenderer* r : sprRenderer()) {
    if (r != nullptr)
      out.push_back(r);
  }
  return out;
}

std::string Item::GetSprite() {
  if (const auto* own = gameObject().GetComponent<engine::SpriteRenderer>())
    return own->sprite;
  const auto* under = gameObject().GetComponentInChildren<engine::SpriteRenderer>(true);
  return under != nullptr ? under->sprite : std::string();
}

void Item::ChangeSpecialHolderColor(engine::Color tint) {
  if (colorableComponent != nullptr)
    colorableComponent->ChangeBaseColor(tint);
}

// Neighbours.

Item* Item::GetLeftItem() const {
  const Square* left = square != nullptr ? square->GetNeighborLeft() : nullptr;
  return left != nullptr ? AsItem(left->item()) : nullptr;
}

Item* Item::GetTopItem() const {
  const Square* top = square != nullptr ? square->GetNeighborTop() : nullptr;
  return top != nullptr ? AsItem(top->item()) : nullptr;
}

bool Item::IsBottom() const {
  return square != nullptr && square->IsBottom();
}

// Life cycle.

void Item::Awake() {
  FirstCreation();
}

void Item::FirstCreation() {
  colorableComponent = gameObject().GetComponent<IColorComponent>();
  if (colorableComponent == nullptr) {
    colorableComponent = gameObject().GetComponentInChildren<IColorComponent>(true);
  }
  if (colorableComponent != nullptr) {
    colorableComponent->colorOf = this;
  }
  scanColor = color();
  anim = gameObject().GetComponentInChildren<engine::Animator>(true);
  instanceID = instanceId();
  gameObject().SetName("item " + std::string(ItemsTypeName(currentType)) +
                       std::to_string(instanceID));
  engine::Transform* first = transform().GetChild(0);
  itemAnimTransform = first != nullptr ? first : &transform();
  defaultTransformPosition = itemAnimTransform->localPosition;
  defaultTransformScale = itemAnimTransform->localScale;
  defaultTransformRotation = itemAnimTransform->localEulerAngles;
  created_ = true;
}

void Item::OnEnable() {
  SetIdleAnimationFlags();
  InitItem();
}

void Item::Start() {
  if (nextType != ItemsTypes::NONE && square != nullptr) {
    transform().SetPosition(square->transform().position());
    RecordMove();
    falling = false;
    CustomLog::Log("stop fall", LogType::debug);
  }
  xScale = transform().localScale.x;
  yScale = transform().localScale.y;
}

void Item::SetIdleAnimationFlags() {
  if (anim == nullptr)
    return;  // InitItem reports the missing controller
  if (currentType == ItemsTypes::PACKAGE)
    anim->SetBool("package_idle", true);
  if (currentType == ItemsTypes::INGREDIENT) {
    anim->SetBool("ingredient_idle", true);
    anim->SetFloat("ingredient_offset", engine::Rng().Range(0.0f, 1.0f));
  }
}

bool Item::SpriteMoved() const {
  const engine::Transform* sprite = transform().Find("Sprite");
  return sprite != nullptr && sprite->localPosition != engine::Vec3::Zero();
}

void Item::InitItem() {
  WakeUpdate();
  if (anim == nullptr) {
    throw std::logic_error("piece '" + gameObject().name() + "' has no animation controller");
  }
  // Back to the default state without Rebind, which would also clear the idle flags.
  anim->Play(anim->defaultState);
  anim->ResetTrigger("disappear");
  destroycoroutineStarted = false;

  const bool putAwayMidAnimation = !reInitRunning_ && SpriteMoved();
  std::string controller;
  if (putAwayMidAnimation)
    controller = std::exchange(anim->runtimeAnimatorController, {});

  anim->SetEnabled(false);
  if (engine::Transform* first = transform().GetChild(0)) {
    first->localScale = engine::Vec3::One();
    first->localPosition = engine::Vec3::Zero();
  }

  globalExplEffect = false;
  // A piece prepared twice (taken from the pool, then placed) keeps one tick, so its
  // protection time stays as long as intended.
  StartProtectionTick();

  for (engine::SpriteRenderer* r : sprRenderer())
    r->SetEnabled(true);

  destroying = false;
  falling = false;
  destroyNext = false;
  tutorialItem = false;
  previousSquare = nullptr;
  switchDirection = engine::Vec3::Zero();
  dragThis = false;
  fallingID = 0;
  debugType = currentType;

  itemAnimTransform->localPosition = defaultTransformPosition;
  itemAnimTransform->localScale = defaultTransformScale;
  itemAnimTransform->localEulerAngles = defaultTransformRotation;
  canBePooled = true;

  anim->SetEnabled(true);
  if (putAwayMidAnimation)
    anim->runtimeAnimatorController = controller;
  marmaladeTarget = nullptr;

  if (putAwayMidAnimation) {
    anim->SetEnabled(false);
    StartCoroutine(ReInitAfterDelay());
  }
}

engine::Task Item::ReInitAfterDelay() {
  co_await engine::WaitForSeconds(kReInitDelay);
  anim->SetEnabled(true);
  // One more pass only: should the sprite still be away from rest, preparing again every
  // 0.1 s would never end.
  reInitRunning_ = true;
  InitItem();
  reInitRunning_ = false;
}

void Item::StartProtectionTick() {
  protectionTick_.Stop();
  ++protectionTickGeneration_;
  // The first look is now. A piece that cannot run tasks gets the engine's warning and
  // no tick.
  if (dontDestroyForThisCombine || !CanStartCoroutine()) {
    protectionTick_ = StartCoroutine(ProtectionHold());
    return;
  }
  ScheduleProtectionLook();
}

void Item::ScheduleProtectionLook() {
  engine::Scene& in = scene();
  ProtectionClock::Of(in).Schedule(*this, in.timeNanos() + kProtectionTickNanos);
}

engine::Task Item::ProtectionHold() {
  co_await engine::WaitForSeconds(kProtectionHold);
  dontDestroyForThisCombine = false;
  ScheduleProtectionLook();
}

void Item::OnDisable() {
  // Put away, the piece's tasks stop, and its tick with them.
  if (!gameObject().activeInHierarchy())
    ++protectionTickGeneration_;
}

// Per-frame step.

void Item::Update() {
  COLORView = color();
  if (currentType != ItemsTypes::INGREDIENT && currentType != debugType &&
      nextType == ItemsTypes::NONE) {
    ConvertToDebugType();
  }
  const ItemMatchView* match = matchView_;
  if (dragThis && match != nullptr && !match->FindMatchesStarted())
    UpdateDrag();
  if (!falling && square != nullptr && match != nullptr &&
      match->gameStatus() != GameState::RegenLevel && match->field() == field) {
    CheckSquareBelow();
  }
  if (RestsUntilNotice()) {
    square->AddWatcher(*this);
    if (square->nextSquare != nullptr)
      square->nextSquare->AddWatcher(*this);
    SleepUpdate();
  }
}

bool Item::RestsUntilNotice() const {
  const ItemMatchView* match = matchView_;
  return COLORView == color() &&
         (currentType == ItemsTypes::INGREDIENT || currentType == debugType) && !dragThis &&
         !falling && square != nullptr && match != nullptr &&
         match->gameStatus() != GameState::RegenLevel && match->field() == field &&
         square->NextSquareClosed();
}

bool Item::UpdateWouldAct() const {
  if (currentType != ItemsTypes::INGREDIENT && currentType != debugType &&
      nextType == ItemsTypes::NONE) {
    return true;
  }
  const ItemMatchView* match = matchView_;
  if (dragThis && match != nullptr && !match->FindMatchesStarted())
    return true;
  return !falling && square != nullptr && match != nullptr &&
         match->gameStatus() != GameState::RegenLevel && match->field() == field &&
         !square->NextSquareClosed();
}

void Item::CheckAsleep() {
  // A resting piece that polling would move, convert or drag, or whose colour copy is
  // stale, missed the notice meant to wake it.
  if (COLORView != color() || UpdateWouldAct()) {
    std::fprintf(stderr, "piece %d rests but its Update would act (square %d,%d)\n", instanceID,
                 square != nullptr ? square->col : -1, square != nullptr ? square->row : -1);
    std::abort();
  }
}

// Plus-five marker.

void Item::CheckPlusFive() {
  const ItemMatchView* match = matchView_;
  if (match == nullptr || match->limitType() != LIMIT::TIME)
    return;
  const std::int32_t range = match->gameStatus() == GameState::PrepareGame ? 5 : 30;
  const std::int32_t r = engine::Rng().Range(0, range);
  if (currentType != ItemsTypes::NONE || r != 1 || !plusTime)
    return;
  if (CountPlusFiveOnBoard() >= SpawnAmount.SpawnAmount)
    return;

  engine::GameObject& marker = plusTime.build(scene());
  marker.SetParent(&gameObject(), false);
  marker.transform().localPosition = engine::Vec3::Zero();
  marker.SetActive(true);
  plusTimeObj = marker;
  // Drawn just above the piece, in the piece's layer (masked while it falls in).
  if (const engine::SpriteRenderer* piece = GetSpriteRenderer()) {
    for (auto* r : marker.GetComponentsInChildren<engine::SpriteRenderer>(true)) {
      r->sortingLayerName = piece->sortingLayerName;
      r->sortingOrder = piece->sortingOrder + 1;
    }
  }
}

std::int32_t Item::CountPlusFiveOnBoard() {
  // Every piece belongs to the pool; those with a square are on the board.
  const ObjectPooler* pool = ObjectPooler::Instance();
  if (pool == nullptr)
    return 0;
  std::int32_t count = 0;
  for (const ObjectPooler::PooledObject& entry : pool->pooledObjects) {
    const engine::GameObject* obj = entry.object.get();
    if (obj == nullptr || !obj->activeInHierarchy() || entry.item == nullptr)
      continue;
    const BoardPiece& piece = *entry.item;
    if (piece.square != nullptr && !piece.destroying && AsItem(&piece)->plusTimeObj)
      ++count;
  }
  return count;
}

// ItemSimple.

bool ItemSimple::IsStaticOnStart() const {
  const ItemMatchView* match = matchView();
  if (match != nullptr && match->gameStatus() == GameState::Playing)
    return false;
  return StaticOnStart;
}

Item* ItemSimple::GetParentItem() const {
  return gameObject().GetComponentInParent<Item>();
}

void ItemSimple::Check(Item* item1, Item* item2) {
  // Asks the special partner's base check, which does nothing; calling the partner's
  // interface instead would bounce between two special pieces for ever.
  if (item2 != nullptr && item2->currentType != ItemsTypes::NONE)
    item2->Item::Check(item2, item1);
}

void ItemSimple::SetOrder(std::int32_t order) {
  for (engine::SpriteRenderer* r : sprRenderer())
    r->sortingOrder = order;
}

}  // namespace duomatch
