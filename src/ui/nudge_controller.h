#pragma once
// The nudges: the turn caption above the board, the bottom panel that slides in with
// "Wrong Move" or the first match's tutorial hint, and the large picture nudge (game
// over). Placed relative to the board through FieldRect. Works with any of its scene
// parts missing. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "i18n/language_watch.h"

namespace duomatch {

namespace engine {
class Canvas;
class Image;
class RectTransform;
class TextLabel;
}  // namespace engine

class FieldBoard;
class RectLerper;

enum class NudgeType : std::int32_t {
  yourTurn = 0,
  opponentTurn = 1,
  gameOver = 2,
  Tutorial = 3,
  TextOnly = 4,
};

// The enumerator's name ("gameOver"); "" for a value outside the enumeration.
const char* NudgeTypeName(NudgeType type);

// A picture of the large nudge.
struct NudgeItem {
  NudgeType nudgeType = NudgeType::yourTurn;
  std::string picture;
};

class NudgeController : public engine::Component {
 public:
  static constexpr double kCaptionFadeSeconds = 0.15;
  static constexpr float kWrongMoveSeconds = 4;
  static constexpr float kTutorialSeconds = 3;
  // The caption's reference point sits this far (world units) above the board's top row.
  static constexpr float kAboveBoard = 0.5f;

  engine::ObjectRef<engine::Image> nudgeImage;
  // Scales the large nudge in and back.
  engine::ObjectRef<RectLerper> rectLerper;
  // The anchor at the board's centre.
  engine::ObjectRef<engine::GameObject> FieldRect;
  // The large nudge's text block, anchored at the canvas's centre.
  engine::ObjectRef<engine::RectTransform> nudgeTextTrans;
  std::vector<NudgeItem> nudgeItems;
  std::vector<NudgeItem> nudgeItemsHindi;
  engine::ObjectRef<RectLerper> bottomNudge;
  engine::ObjectRef<engine::GameObject> tutorial;
  engine::ObjectRef<engine::GameObject> textOnly;
  engine::ObjectRef<engine::TextLabel> tutorialText;
  engine::ObjectRef<engine::TextLabel> wrongText;
  // The caption, anchored at the top centre of the canvas.
  engine::ObjectRef<engine::TextLabel> turnNudge;
  engine::ObjectRef<engine::RectTransform> topPanel;
  engine::ObjectRef<engine::Canvas> canvas;
  // True while the large nudge is scaled in.
  bool scaleStart = false;
  // The type of the large nudge last asked for (none before the first), for tools that
  // report what is shown.
  std::optional<NudgeType> shownNudgeType;
  // The board anchor in the canvas's local space.
  engine::Vec2 fieldPos;
  // False after the first tutorial request of the match.
  bool isFirstMove = true;
  engine::Color textColor = engine::Color::White();

  // Fades the caption out and back in (`show`) or out only; it says whose turn it is by
  // `myTurn`.
  void ShowTurnNudge(bool show, bool myTurn);
  void ShowBottomNudge(NudgeType type);
  // Scales the large nudge in after `delay` seconds and back `seconds` later.
  void ShowNudge(std::int32_t seconds, NudgeType nudgeType, float delay);
  void OrientationChanged();
  // Halfway between the top panel and the point just above the board; needs a board.
  void SetTurnTextPos();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void CheckAsleep() override;

 private:
  void FadeCaption(bool show);
  void ShowCaptionText(bool myTurn);
  // Shows the translation of `key` on `label`; without one the label keeps its text.
  static void ShowTranslation(engine::TextLabel* label, const std::string& key);
  // What is shown again in the new language when the host changes it.
  void Retranslate();
  void ShowNudgePicture(NudgeType nudgeType);
  void SlideBottomNudge(bool tutorialPart, const std::string& key, float seconds);
  // World point -> screen (main camera) -> the canvas rectangle's local space.
  engine::Vec2 ToCanvas(engine::Vec3 world) const;

  std::vector<engine::ScopedSubscription> subscriptions_;
  LanguageWatch language_;
  // The match's board as the match last announced it.
  engine::ObjectRef<const FieldBoard> board_;
  // The keys of the texts shown last on the caption and on the bottom panel.
  std::string captionKey_;
  std::string bottomKey_;
  bool bottomTutorial_ = false;
};

}  // namespace duomatch
