/*
 * Controls three displays that work independently: the turn caption, the bottom panel and the
 * large picture. Camera and board events supply the positions, while the show methods start fades
 * or slides and record the key or type they display. That record lets a language change redraw the
 * current content; Update runs only to take such a change and then sleeps again.
 */
#include "ui/nudge_controller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "board/field_board.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/prefs_manager.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_format.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "ui/orientation_game_camera_handle.h"
#include "ui/rect_lerper.h"

namespace duomatch {

namespace {

engine::Color WithAlpha(engine::Color color, float alpha) {
  color.a = alpha;
  return color;
}

}  // namespace

void NudgeController::OnEnable() {
  if (RectLerper* lerper = rectLerper.get()) {
    subscriptions_.emplace_back(lerper->OnScaleStart, [this] { scaleStart = true; });
    subscriptions_.emplace_back(lerper->OnScaleToDefaultCompleted, [this] { scaleStart = false; });
  }
  subscriptions_.emplace_back(OrientationGameCameraHandle::OnCameraPosChanged,
                              [this] { OrientationChanged(); });
  // Only the reference is stored here; the caption moves at the next SetTurnTextPos, from
  // ShowTurnNudge or a camera change.
  subscriptions_.emplace_back(CandyBoard::OnFieldChanged,
                              [this](const FieldBoard* board) { board_ = board; });
  language_.Start(*this);
}

void NudgeController::OnDisable() {
  // The handlers capture `this` and OnEnable appends to the list, so clearing it ends the calls
  // and keeps a later enable from subscribing twice.
  subscriptions_.clear();
  language_.Stop();
}

void NudgeController::Update() {
  if (language_.TakeChange())
    Retranslate();
  SleepUpdate();  // until the next language notice
}

void NudgeController::CheckAsleep() {
  if (language_.Missed(*this)) {
    std::fprintf(stderr, "nudges rest with a language notice to take\n");
    std::abort();
  }
}

// An empty key or unset type means that part has shown nothing yet. The content is replaced in
// place, without starting a fade or slide again.
void NudgeController::Retranslate() {
  if (!captionKey_.empty())
    ShowTranslation(turnNudge.get(), captionKey_);
  if (!bottomKey_.empty())
    ShowTranslation(bottomTutorial_ ? tutorialText.get() : wrongText.get(), bottomKey_);
  if (shownNudgeType)
    ShowNudgePicture(*shownNudgeType);
}

void NudgeController::ShowTranslation(engine::TextLabel* label, const std::string& key) {
  if (label == nullptr)
    return;
  if (auto text = LanguageTranslator::Instance().TranslateToCurrentLanguage(key))
    label->text = *text;
}

// A caption that is only fading out keeps its position. The text changes at once, while the
// fade-out has just begun.
void NudgeController::ShowTurnNudge(bool show, bool myTurn) {
  CustomLog::Log(engine::Format("Showing Turn Nudge {0}", show), LogType::debug);
  if (show)
    SetTurnTextPos();
  FadeCaption(show);
  ShowCaptionText(myTurn);
}

// Goes to alpha 0 first and chains the fade-in to that tween's completion, so a shown caption
// takes 0.15 + 0.15 = 0.3 s to come back.
void NudgeController::FadeCaption(bool show) {
  engine::TextLabel* caption = turnNudge.get();
  if (caption == nullptr)
    return;
  engine::GameObject& object = caption->gameObject();
  engine::TweenRunner& tweens = object.scene().tweens();
  // Fades still running on the caption would go on writing the same colour as the new one.
  tweens.CancelAll(object);
  engine::ObjectRef<engine::TextLabel> ref(caption);
  auto get = [ref] { return ref ? ref->color : engine::Color(); };
  auto set = [ref](engine::Color c) {
    if (engine::TextLabel* live = ref.get())
      live->color = c;
  };
  engine::TweenHandle out =
      tweens.ColorTo(object, get, set, WithAlpha(textColor, 0), kCaptionFadeSeconds);
  if (!show)
    return;
  engine::ObjectRef<engine::GameObject> objectRef(object);
  const engine::Color shown = WithAlpha(textColor, 1);
  out.OnComplete([objectRef, get, set, shown] {
    if (engine::GameObject* live = objectRef.get())
      live->scene().tweens().ColorTo(*live, get, set, shown, kCaptionFadeSeconds);
  });
}

void NudgeController::ShowCaptionText(bool myTurn) {
  engine::TextLabel* caption = turnNudge.get();
  if (caption == nullptr)
    return;
  captionKey_ = myTurn ? "Your turn" : "Opponents turn";
  ShowTranslation(caption, captionKey_);
}

void NudgeController::ShowBottomNudge(NudgeType type) {
  switch (type) {
    case NudgeType::TextOnly:
      SlideBottomNudge(false, "Wrong Move", kWrongMoveSeconds);
      break;
    case NudgeType::Tutorial:
      // Later requests return here, before the counter, so they cannot count the match again. The
      // increment precedes the comparison, so 1 stands for the first counted match.
      if (!isFirstMove)
        return;
      isFirstMove = false;
      PrefsManager::IncrementMatchCount();
      // Only the player's first match on this device teaches.
      if (PrefsManager::GetInt(PrefsManager::MATCH_COUNT) == 1)
        SlideBottomNudge(true, "Tutorial", kTutorialSeconds);
      break;
    default:
      break;
  }
}

void NudgeController::SlideBottomNudge(bool tutorialPart, const std::string& key, float seconds) {
  if (engine::GameObject* part = tutorial.get())
    part->SetActive(tutorialPart);
  if (engine::GameObject* part = textOnly.get())
    part->SetActive(!tutorialPart);
  // The part is stored with the key because Retranslate has to choose between the two labels
  // again.
  bottomKey_ = key;
  bottomTutorial_ = tutorialPart;
  ShowTranslation(tutorialPart ? tutorialText.get() : wrongText.get(), key);
  if (RectLerper* panel = bottomNudge.get())
    panel->TranslateToTargetAndDefault(seconds);
}

const char* NudgeTypeName(NudgeType type) {
  switch (type) {
    case NudgeType::yourTurn:
      return "yourTurn";
    case NudgeType::opponentTurn:
      return "opponentTurn";
    case NudgeType::gameOver:
      return "gameOver";
    case NudgeType::Tutorial:
      return "Tutorial";
    case NudgeType::TextOnly:
      return "TextOnly";
  }
  return "";
}

void NudgeController::ShowNudge(std::int32_t seconds, NudgeType nudgeType, float delay) {
  shownNudgeType = nudgeType;
  // Uses fieldPos as OrientationChanged last measured it, so the height is only as recent as the
  // last camera notice.
  if (engine::RectTransform* text = nudgeTextTrans.get())
    text->SetAnchoredPosition({0, fieldPos.y});
  if (RectLerper* lerper = rectLerper.get())
    lerper->ScaleToTargetAndDefault(static_cast<float>(seconds), delay);
  ShowNudgePicture(nudgeType);
}

// The first entry of the type in the current language's list wins; a type without an entry leaves
// the previous picture in place.
void NudgeController::ShowNudgePicture(NudgeType nudgeType) {
  const std::vector<NudgeItem>& items =
      LanguageTranslator::Instance().isEnglish() ? nudgeItems : nudgeItemsHindi;
  const auto found = std::find_if(items.begin(), items.end(), [nudgeType](const NudgeItem& item) {
    return item.nudgeType == nudgeType;
  });
  if (found == items.end())
    return;
  if (engine::Image* image = nudgeImage.get())
    image->sprite = found->picture;
}

void NudgeController::OrientationChanged() {
  if (const engine::GameObject* anchor = FieldRect.get())
    fieldPos = ToCanvas(anchor->transform().position());
  SetTurnTextPos();
}

void NudgeController::SetTurnTextPos() {
  const FieldBoard* board = board_.get();
  const engine::GameObject* anchor = FieldRect.get();
  engine::TextLabel* caption = turnNudge.get();
  const engine::Canvas* hud = canvas.get();
  if (board == nullptr || anchor == nullptr || caption == nullptr || hud == nullptr)
    return;
  engine::RectTransform* captionRect = caption->rectTransform();
  if (captionRect == nullptr)
    return;
  // The anchor is the board's centre, so half the height leads to its top. The sum is made in
  // world units before projection: a board 8 high puts the point 4.5 above the centre.
  const float halfBoard = board->GetFieldRect().height / 2;
  const float y =
      ToCanvas(anchor->transform().position() + engine::Vec3{0, kAboveBoard + halfBoard, 0}).y;
  const engine::RectTransform* top = topPanel.get();
  const float topHeight = top != nullptr ? top->rect().height : 0;
  const float height = hud->size().y;
  // Takes y as measured upwards from the canvas's centre and gives the distance down from its top
  // edge. With height 1000, topHeight 100 and y 200, the gap under the panel is 500 - 200 - 100 =
  // 200, and its middle lies at 100 + 100 = 200. With y 390 the middle is 105, which a caption 60
  // high raises to 130 in the next step.
  float below = topHeight + (height / 2 - y - topHeight) / 2;
  // While the camera still glides the board can stand high; the caption stays below the
  // top panel all the same.
  below = std::max(below, topHeight + captionRect->rect().height / 2);
  // The caption hangs from the top anchor, where downwards is negative.
  captionRect->SetAnchoredPosition({0, -below});
}

// Without a main camera or canvas the callers get a default Vec2.
engine::Vec2 NudgeController::ToCanvas(engine::Vec3 world) const {
  const engine::Camera* camera = engine::Camera::Main();
  const engine::Canvas* hud = canvas.get();
  if (camera == nullptr || hud == nullptr)
    return {};
  const engine::Vec2 screen = camera->WorldToScreenPoint(world).xy();
  if (const auto* rect = hud->gameObject().GetComponent<engine::RectTransform>()) {
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen,
                                                                            hud->EffectiveCamera());
  }
  // A canvas without its own rectangle: measure from the screen's centre in its units.
  return (screen - engine::Screen::size() / 2) / hud->scaleFactor();
}

}  // namespace duomatch
