// A piece's destruction: the request and its refusals, the destruction task with its
// effect sequence, the last stage that hands the piece back to the pool, conversion into
// another kind, the soft removal, and hiding.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "board/board_host.h"
#include "board/field_board.h"
#include "board/game_properties.h"
#include "board/square.h"
#include "engine/animator.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sound_base.h"
#include "engine/sprite_renderer.h"
#include "engine/text_format.h"
#include "engine/transform.h"
#include "items/item.h"
#include "items/item_events.h"
#include "items/object_pooler.h"
#include "items/piece_ray_grid.h"

namespace duomatch {
namespace {

constexpr double kSequenceAnimationWait = 0.4;
constexpr double kLineEffectWait = 0.3;
constexpr double kSpecialColourWait = 0.5;
constexpr double kSplashWait = 0.1;
constexpr double kShockwaveWait = 0.25;
constexpr double kConversionRest = 0.3;
constexpr double kSmoothDestroyWait = 0.5;
// Effects are drawn in front of the board.
constexpr float kEffectDepth = 1.0f;

constexpr const char* kZipLine = "Zip_Line";
constexpr const char* kZipLineHorizontal = "Zip_Line_Horizontal";
constexpr const char* kLiquidExplosionWater = "LiquidExplosionWater";
constexpr const char* kShockwaveCandies = "ShockwaveCandies";
constexpr const char* kFireworkSplashMulticolor = "FireworkSplashMulticolor";

// Splash tints by piece colour, matching the piece pictures (red, green, blue, yellow),
// then the placeholder's grey.
constexpr std::array<engine::Color, 5> kSplashTints = {
    engine::Color{0.91f, 0.22f, 0.24f, 1.0f}, engine::Color{0.30f, 0.78f, 0.31f, 1.0f},
    engine::Color{0.24f, 0.47f, 0.93f, 1.0f}, engine::Color{0.98f, 0.83f, 0.20f, 1.0f},
    engine::Color{0.60f, 0.60f, 0.60f, 1.0f}};

// What a destruction reads of the turn's scoring. Without a scoring component the turn
// counts as fresh: the shortest effect, no line effects.
struct TurnRecord {
  std::int32_t sequenceCount = 0;
  bool plus = false;
};

TurnRecord ReadTurnRecord(const Item& piece) {
  const DestructionScoring* scoring = DestructionScoring::Current;
  if (scoring == nullptr)
    return {};
  return {scoring->GetSequenceCount(), scoring->isPlus(piece)};
}

bool HasSpecialColour(const Item& piece) {
  if (piece.field == nullptr)
    return false;
  const GameProperties* game = piece.field->host().Game();
  return game != nullptr && piece.color() == game->specialCandyColor;
}

GameState StatusOf(const Item& piece) {
  if (piece.field != nullptr)
    return piece.field->host().gameStatus();
  const ItemMatchView* match = Item::matchView();
  return match != nullptr ? match->gameStatus() : GameState::PrepareGame;
}

void ClearDestructionFlags(Item& piece) {
  piece.destroying = false;
  piece.destroyNext = false;
  piece.destroycoroutineStarted = false;
}

// The piece's destruction ends without the effect whose end the scoring counts.
void EndWithoutEffect(const Item& piece) {
  ItemEvents::RaiseDestroyEndedWithoutEffect(piece);
}

// An effect from the pool placed at `at`, or nullptr when the pool has none to give.
engine::GameObject* PlaceEffect(const char* name, engine::Vec3 at) {
  ObjectPooler* pool = ObjectPooler::Instance();
  engine::GameObject* effect =
      pool != nullptr ? pool->GetPooledObject(name, nullptr, true, false) : nullptr;
  if (effect != nullptr)
    effect->transform().SetPosition(at);
  return effect;
}

engine::GameObject* FirstChild(engine::GameObject& effect) {
  engine::Transform* child = effect.transform().GetChild(0);
  return child != nullptr ? &child->gameObject() : nullptr;
}

void TintSplash(engine::GameObject& effect, std::int32_t color) {
  engine::GameObject* splash = FirstChild(effect);
  auto* picture = splash != nullptr ? splash->GetComponent<engine::SpriteRenderer>() : nullptr;
  if (picture != nullptr && color >= 0 && color < static_cast<std::int32_t>(kSplashTints.size()))
    picture->color = kSplashTints[static_cast<std::size_t>(color)];
}

void SetFirstChildActive(engine::GameObject& effect, bool active) {
  if (engine::GameObject* child = FirstChild(effect))
    child->SetActive(active);
}

void PlayLineEffect(const char* name, engine::Vec3 at, std::int32_t color) {
  if (engine::GameObject* line = PlaceEffect(name, at)) {
    SetFirstChildActive(*line, false);
    TintSplash(*line, color);
  }
  SoundBase::PlayOneShot(engine::sound_roles::kColorBombExpl);
}

}  // namespace

// What a special piece takes along when it is destroyed (this module's choice, what a
// player expects): a striped piece its column or row, a package the 3 x 3 around it. The
// pieces are asked with this piece as the cause, in square-number order; those already
// being destroyed are left alone, so chains of special pieces end.
void Item::TakeOthersAlong() {
  if (square == nullptr || field == nullptr || nextType != ItemsTypes::NONE)
    return;
  std::vector<Item*> taken;
  const auto add = [&taken, this](Square* s) {
    Item* piece = s != nullptr ? AsItem(s->item()) : nullptr;
    if (piece != nullptr && piece != this && (piece->Combinable || piece->Explodable()))
      taken.push_back(piece);
  };
  switch (currentType) {
    case ItemsTypes::VERTICAL_STRIPED:
      for (std::int32_t row = 0; row < field->maxRows(); ++row)
        add(field->GetSquare(square->col, row));
      break;
    case ItemsTypes::HORIZONTAL_STRIPED:
      for (std::int32_t col = 0; col < field->maxCols(); ++col)
        add(field->GetSquare(col, square->row));
      break;
    case ItemsTypes::PACKAGE:
      for (std::int32_t row = square->row - 1; row <= square->row + 1; ++row) {
        for (std::int32_t col = square->col - 1; col <= square->col + 1; ++col)
          add(field->GetSquare(col, row));
      }
      break;
    default:
      return;
  }
  for (Item* piece : taken)
    piece->DestroyItem(false, true, this, false);
}

// Requesting.

void Item::DestroyItem(bool /*showScore*/, bool particles, Item* cause, bool explEffect) {
  if (!gameObject().activeInHierarchy())
    return;
  if (square != nullptr && square->type == SquareTypes::WireBlock) {
    // The wire holds the piece: the block takes the damage instead.
    square->DestroyBlock(false);
    ClearDestructionFlags(*this);
    EndWithoutEffect(*this);
    return;
  }
  explodedItem = cause;
  const bool marmaladeActive =
      marmaladeTarget != nullptr && marmaladeTarget->gameObject().activeInHierarchy();
  const bool heldBack = dontDestroyForThisCombine || dontDestroyOnThisMove || needFall;
  if ((cause == nullptr && !marmaladeActive && heldBack) || !Explodable()) {
    ClearDestructionFlags(*this);
    EndWithoutEffect(*this);
    return;
  }
  if (destroying)
    return;
  if (currentType == ItemsTypes::INGREDIENT && square != nullptr && square->nextSquare != nullptr) {
    // An ingredient leaves only from a square with no square after it; until then it
    // stays, still marked, and the scoring must not wait for an effect it never plays.
    EndWithoutEffect(*this);
    return;
  }
  destroying = true;
  if (!destroycoroutineStarted)
    StartCoroutine(DestroyRoutine(particles, cause, explEffect));
}

void Item::StopDestroy() {
  ClearDestructionFlags(*this);
}

void Item::PlayDestroyAnimation(std::string_view anim_name) {
  if (anim != nullptr)
    anim->SetTrigger(anim_name);
}

// The destruction task.

engine::Task Item::DestroyRoutine(bool particles, engine::ObjectRef<Item> cause,
                                  bool /*explEffect*/) {
  destroycoroutineStarted = true;
  if (Item* by = cause.get())
    switchItem = by;
  SoundBase::PlayOneShot(engine::sound_roles::kDestroy);

  const bool plain = currentType == ItemsTypes::NONE && nextType == ItemsTypes::NONE;
  if (particles && (plain || currentType == ItemsTypes::SPIRAL)) {
    PlayDestroyAnimation("destroy");
    co_await PostDestroyAnimation();
  } else {
    TakeOthersAlong();
    EndWithoutEffect(*this);
  }
  const ItemMatchView* match = matchView();
  if (match != nullptr && match->limitType() == LIMIT::TIME) {
    if (engine::GameObject* marker = plusTimeObj.get())
      scene().Destroy(*marker);
    plusTimeObj = nullptr;
  }
  // Disabled rather than removed: the pooled piece is prepared again later, and its
  // preparation needs the controller (it enables it again).
  if (anim != nullptr)
    anim->SetEnabled(false);
  co_await engine::NextFixedStep();

  IItemInterface* top = GetTopItemInterface();
  if (top == nullptr)
    throw std::logic_error("piece '" + gameObject().name() + "' has no piece interface");
  top->Destroy(this, nullptr);
}

engine::Task Item::PostDestroyAnimation() {
  engine::Vec3 at = transform().position();
  at.z = kEffectDepth;
  const TurnRecord turn = ReadTurnRecord(*this);
  // Formatted only while the log is on: this runs for every destroyed piece.
  if (CustomLog::isLogginEnabled.load(std::memory_order_relaxed)) {
    CustomLog::Log(
        engine::Format("Post Destroy Anim seqCount {0} isPlus {1}", turn.sequenceCount, turn.plus),
        LogType::debug);
  }

  const bool sequenceAnimation = turn.sequenceCount >= 4;
  const bool lineEffects =
      sequenceAnimation || turn.sequenceCount == 3 || (turn.sequenceCount <= 2 && turn.plus);
  if (sequenceAnimation) {
    if (DestructionScoring* scoring = DestructionScoring::Current)
      scoring->ActivateSequence5Animation();
    co_await engine::WaitForSeconds(kSequenceAnimationWait);
  }
  if (lineEffects) {
    const DestructionScoring* scoring = DestructionScoring::Current;
    if (scoring != nullptr && scoring->GetHorizontalSeqID(*this))
      PlayLineEffect(kZipLineHorizontal, at, color());
    if (scoring != nullptr && scoring->GetVerticalSeqID(*this))
      PlayLineEffect(kZipLine, at, color());
    co_await engine::WaitForSeconds(kLineEffectWait);
  }

  if (HasSpecialColour(*this)) {
    co_await engine::WaitForSeconds(kSpecialColourWait);
    if (engine::GameObject* water = PlaceEffect(kLiquidExplosionWater, at))
      SetFirstChildActive(*water, false);
    PlaceEffect(kShockwaveCandies, at);
  } else {
    co_await engine::WaitForSeconds(kSplashWait);
    if (engine::GameObject* water = PlaceEffect(kLiquidExplosionWater, at)) {
      TintSplash(*water, color());
      SetFirstChildActive(*water, true);
    }
    PlaceEffect(kShockwaveCandies, at);
    co_await engine::WaitForSeconds(kShockwaveWait);
  }
  ItemEvents::RaisePostItemsDestroyed();
}

// The last stage.

void ItemMonoBehaviour::DestroyBehaviour() {
  Item* piece = gameObject().GetComponent<Item>();
  if (piece == nullptr || !gameObject().activeInHierarchy())
    return;
  piece->StartCoroutine(piece->DestroyBehaviourRoutine());
}

void ItemSimple::Destroy(Item* item1, Item* /*item2*/) {
  if (square == nullptr)
    throw std::logic_error("piece '" + gameObject().name() + "' has no square to damage");
  square->DestroyBlock(false);
  if (item1 != nullptr)
    item1->DestroyBehaviour();
}

engine::Task Item::DestroyBehaviourRoutine() {
  if (nextType != ItemsTypes::NONE) {
    // Also goes on when the conversion failed before reporting: waiting for a report
    // that never comes would keep the piece destroying for good.
    auto reported = std::make_shared<bool>(false);
    const engine::TaskHandle conversion =
        StartCoroutine(ChangeTypeRoutine([reported](Item*) { *reported = true; }, true, true));
    // Named: GCC 12 destroys a lambda made inside a co_await expression twice.
    std::function<bool()> converted = [reported, conversion] {
      return *reported || conversion.IsFinished();
    };
    co_await engine::WaitUntil(std::move(converted));
  }
  if (dontDestroyOnThisMove || dontDestroyForThisCombine) {
    ClearDestructionFlags(*this);
    co_return;
  }

  square = nullptr;
  if (field != nullptr) {
    for (Square* s : field->squaresArray) {
      if (s != nullptr && s->item() == this)
        s->SetItem(nullptr);
    }
  }
  previousSquare = nullptr;
  tutorialItem = false;
  nextType = ItemsTypes::NONE;
  if (engine::Transform* first = transform().GetChild(0)) {
    first->localScale = engine::Vec3::One();
    first->localPosition = engine::Vec3::Zero();
  }
  // The fall task stops with the piece; the board still counts it as falling and
  // would wait for a stop that never comes.
  if (falling || fallingID > 0) {
    falling = false;
    fallingID = 0;
    if (fallListener != nullptr)
      fallListener->OnFallStopped(this);
  }
  if (ObjectPooler* pool = ObjectPooler::Instance())
    pool->PutBack(gameObject());
  else
    gameObject().SetActive(false);
  co_await engine::WaitForSeconds(0);
}

// Conversion.

void Item::ChangeType(std::function<void(Item*)> callback, bool dontDestroyForThisCombine_,
                      bool destroyBlock) {
  if (nextType == ItemsTypes::NONE)
    return;
  StartCoroutine(ChangeTypeRoutine(std::move(callback), dontDestroyForThisCombine_, destroyBlock));
}

void Item::SetType(ItemsTypes newType, bool destroyBlock) {
  nextType = newType;
  ChangeType({}, false, destroyBlock);
}

engine::Task Item::ChangeTypeRoutine(std::function<void(Item*)> callback,
                                     bool dontDestroyForThisCombine_, bool destroyBlock) {
  if (nextType == ItemsTypes::NONE)
    co_return;
  if (StatusOf(*this) != GameState::PrepareGame)
    SoundBase::PlayOneShot(engine::sound_roles::kAppearStipedColorBomb);
  Square* at = square;
  if (at == nullptr)
    throw std::logic_error("piece '" + gameObject().name() + "' has no square to convert on");

  Item* fresh = AsItem(at->GenItem(false, nextType, color()));
  if (fresh != nullptr) {
    fresh->dontDestroyForThisCombine = dontDestroyForThisCombine_;
    fresh->transform().SetPosition(transform().position());
    fresh->debugType = fresh->currentType;
    fresh->CheckSquareBelow();
    at->SetItem(fresh);
    fresh->transform().SetPosition(at->transform().position());
    PieceRayGrid::Moved(*fresh);
  }

  nextType = ItemsTypes::NONE;
  if (destroyBlock)
    at->DestroyBlock(false);
  if (square != nullptr && square->item() == this)
    square->SetItem(nullptr);
  if (!destroying) {
    if (ObjectPooler* pool = ObjectPooler::Instance())
      pool->PutBack(gameObject());
  }
  if (callback)
    callback(fresh);
  co_await engine::WaitForSeconds(kConversionRest);
}

void Item::ConvertToDebugType() {
  nextType = debugType;
  ChangeType({}, true, true);
  DestroyItem(false, true, nullptr, false);
}

// Soft removal and hiding.

void Item::SmoothDestroy() {
  if (gameObject().activeInHierarchy())
    StartCoroutine(SmoothDestroyRoutine());
}

engine::Task Item::SmoothDestroyRoutine() {
  PlayDestroyAnimation("destroy");
  if (currentType == ItemsTypes::MULTICOLOR)
    PlaceEffect(kFireworkSplashMulticolor, transform().position());
  co_await engine::WaitForSeconds(kSmoothDestroyWait);
  if (square != nullptr)
    square->SetItem(nullptr);
  HideSprites(true);
  DestroyBehaviour();
}

void Item::Hide(bool hide) {
  gameObject().SetActive(!hide);
}

void Item::HideSprites(bool hide) {
  for (engine::SpriteRenderer* r : sprRenderer())
    r->SetEnabled(!hide);
}

}  // namespace duomatch
