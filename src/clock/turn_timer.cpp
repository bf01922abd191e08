#include "clock/turn_timer.h"

#include <cmath>

#include "engine/animator.h"
#include "engine/custom_log.h"
#include "engine/scene.h"
#include "engine/sound.h"
#include "engine/sound_base.h"
#include "engine/text_format.h"
#include "engine/ui.h"
#include "i18n/language_translator.h"
#include "items/match_port.h"

namespace duomatch {

namespace {

constexpr float kWarningSeconds = 5;
constexpr float kColorEase = 0.5f;
constexpr float kSizeEase = 0.1f;
constexpr engine::Color kCountOutline{148 / 255.0f, 61 / 255.0f, 95 / 255.0f, 1};
constexpr const char* kCaption = "Time Left";

// English reads "Time Left 15s"; Hindi puts the number first.
std::string ClockText(std::int32_t seconds, const std::optional<std::string>& caption) {
  LanguageTranslator& translator = LanguageTranslator::Instance();
  // A caption without a translation shows as empty.
  const std::string translated =
      translator.TranslateToCurrentLanguage(caption.value_or("")).value_or("");
  if (translator.languageKey.load() != 0)
    return engine::Format("{0}s {1}", seconds, translated);
  return engine::Format("{0} {1}s", translated, seconds);
}

MatchPort* Controller() {
  return MatchPort::Current.get();
}

bool IsMyTurn() {
  const MatchPort* board = Controller();
  return board != nullptr && board->isMyTurn();
}

// The local turn is open. A reconnect notice from the host's thread does not close it.
bool IsPlaying() {
  const MatchPort* board = Controller();
  return board != nullptr && board->TurnStatus() == GameState::Playing;
}

}  // namespace

void TurnTimer::setTurnTimer(std::int32_t time, float nudgeTime) {
  constantTurnTime = tableTurnTime ? static_cast<float>(tableTurnTime()) : 0.0f;
  CustomLog::Log(engine::Format("Setting timer {0} nudgeTime {1} constantTime {2}", time, nudgeTime,
                                constantTurnTime),
                 LogType::debug);

  const float realNow = static_cast<float>(scene().realtimeSinceStartup());
  turnTimeLimit = totalSec = static_cast<float>(time);
  totalNudgeSec = nudgeTime;
  nudgeStartAt = realNow;
  startedAT = realNow + nudgeTime;
  targetTextColor = engine::Color::White();
  targetSize = nudgeSize;
  // A zero clock closes a turn: the bar keeps what it showed.
  if (time != 0)
    SetFill(turnTimeLimit);
  nextUpdateTime = static_cast<float>(scene().time()) + static_cast<float>(frequency);
  turnText = kCaption;

  if (IsMyTurn()) {
    if (filler != nullptr) {
      filler->fillOrigin = 0;
      filler->sprite = blueFiller;
    }
    if (glowAnim != nullptr)
      glowAnim->SetBool("glow", true);
    if (time > 0)
      targetGlowColor.a = 1;
  } else if (filler != nullptr) {
    filler->fillOrigin = 1;
    filler->sprite = purpleFiller;
  }
  ShowSeconds(time);
}

void TurnTimer::ClearText() {
  if (txt == nullptr)
    return;
  txt->text.clear();
  targetGlowColor.a = 0;
  if (glow != nullptr) {
    engine::Color off = targetGlowColor;
    off.a = 0;
    glow->color = off;
  }
  if (glowAnim != nullptr)
    glowAnim->SetBool("glow", false);
}

void TurnTimer::OnEnable() {
  UpdateText();
  nextUpdateTime = static_cast<float>(scene().time());
  targetGlowColor.a = 0;
  language_.Start(*this);
}

void TurnTimer::OnDisable() {
  language_.Stop();
}

void TurnTimer::Update() {
  // Caption and word order follow the language; a cleared clock stays clear.
  if (language_.TakeChange() && txt != nullptr && !txt->text.empty())
    ShowSeconds(shownSeconds_);
  EaseLabel();
  // The nudge phase and the countdown run on real seconds, so a paused app still loses
  // its turn time; the text refresh runs on game seconds.
  const float realNow = static_cast<float>(scene().realtimeSinceStartup());
  if (realNow - nudgeStartAt <= totalNudgeSec)
    return;
  turnTimeLimit = totalSec - (realNow - startedAT);
  if (turnTimeLimit >= 0)
    SetFill(turnTimeLimit);
  const float gameNow = static_cast<float>(scene().time());
  if (gameNow > nextUpdateTime) {
    nextUpdateTime = gameNow + static_cast<float>(frequency);
    UpdateText();
  }
  CheckTurnExpire();
}

void TurnTimer::EaseLabel() {
  if (txt == nullptr)
    return;
  if (txt->color != targetTextColor)
    txt->color = engine::Lerp(txt->color, targetTextColor, kColorEase);
  if (txt->fontSize != targetSize)
    txt->fontSize = engine::Lerp(txt->fontSize, targetSize, kSizeEase);
}

void TurnTimer::UpdateText() {
  // Negated so that NaN clears too.
  if (!(turnTimeLimit >= 0)) {
    ClearText();
    return;
  }
  // Only the seconds within the current minute are shown.
  const float withinMinute = turnTimeLimit - 60 * std::floor(turnTimeLimit / 60);
  targetSize = countSize;
  ShowSeconds(static_cast<std::int32_t>(std::floor(withinMinute)));
  targetGlowColor.a = 0;
  if (turnTimeLimit <= kWarningSeconds && IsPlaying()) {
    SoundBase::PlayOneShot(engine::sound_roles::kTimeOut);
    targetTextColor = dangerColor;
    return;
  }
  targetTextColor = engine::Color::White();
  if (txt != nullptr)
    txt->outlineColor = kCountOutline;
}

void TurnTimer::CheckTurnExpire() {
  // Only the local turn expires here; the opponent's clock at 0 is display only. A swap
  // that ended first has already closed the turn, and then this does nothing.
  MatchPort* board = Controller();
  if (board != nullptr && board->TurnStatus() == GameState::Playing && turnTimeLimit <= 0)
    board->SetGameStatus(GameState::UserTurnTimeout);
}

void TurnTimer::SetFill(float seconds) {
  if (filler != nullptr)
    filler->SetFillAmount(seconds / constantTurnTime);
}

void TurnTimer::ShowSeconds(std::int32_t seconds) {
  shownSeconds_ = seconds;
  if (txt != nullptr)
    txt->text = ClockText(seconds, turnText);
}

}  // namespace duomatch
