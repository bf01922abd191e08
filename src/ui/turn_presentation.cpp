#include "ui/turn_presentation.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "i18n/language_translator.h"
#include "match/prefs_manager.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch {

namespace {

template <class T>
T& GetOrAdd(engine::GameObject& object) {
  if (T* existing = object.GetComponent<T>())
    return *existing;
  return object.AddComponent<T>();
}

}  // namespace

TurnPresentation& TurnPresentation::Of(UIManager& hud) {
  return GetOrAdd<TurnPresentation>(hud.gameObject());
}

void TurnPresentation::ShowTint(bool show) {
  tintTargetAlpha = show ? kTintShownAlpha : 0.0f;
}

void TurnPresentation::ShowBottomNudge(NudgeType type) {
  switch (type) {
    case NudgeType::TextOnly:
      SlideBottomNudge(type, "Wrong Move", kWrongMoveSeconds);
      break;
    case NudgeType::Tutorial:
      if (!isFirstMove)
        return;
      isFirstMove = false;
      PrefsManager::IncrementMatchCount();
      if (PrefsManager::GetInt(PrefsManager::MATCH_COUNT) == 1)
        SlideBottomNudge(type, "Tutorial", kTutorialSeconds);
      break;
    default:
      break;
  }
}

void TurnPresentation::SlideBottomNudge(NudgeType type, const std::string& key, double seconds) {
  bottomNudge = type;
  bottomNudgeText = LanguageTranslator::Instance().TranslateToCurrentLanguage(key).value_or("");
  bottomNudgeSecondsLeft = seconds;
}

void TurnPresentation::Update() {
  if (!bottomNudge)
    return;
  bottomNudgeSecondsLeft -= engine::Time::deltaTime();
  if (bottomNudgeSecondsLeft <= 0)
    bottomNudge.reset();
}

void SetActiveMover(PlayerView& panel) {
  GetOrAdd<MoverFade>(panel.gameObject()).alpha = 1.0f;
}

void SetInactiveMover(PlayerView& panel) {
  GetOrAdd<MoverFade>(panel.gameObject()).alpha = MoverFade::kInactiveAlpha;
}

}  // namespace duomatch
