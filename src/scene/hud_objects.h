#pragma once
// The presentation's scene objects: the HUD's panels, the seat panels' parts, the
// nudges, the camera fit with its shake, the coin effect, the prize panel and the exit
// dialog, with the values a scene editor would set, laid out for a 1080 x 1920 phone and
// scaled to any other screen. Built into a match scene after its HUD canvas, seat
// panels, turn clock and scoring exist.

#include <cstdint>
#include <string>

#include "engine/canvas.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "scene/match_scene_objects.h"
#include "ui/skips_view.h"

namespace duomatch {

namespace engine {
class UiEventSystem;
}  // namespace engine

class CameraShakeHandler;
class CoinCollectAnimator;
class ExitManager;
class NudgeController;
class OrientationGameCameraHandle;
class OrientationListener;
class PrizePoolView;
class RectLerper;

// Canvas units are those of a 1080 x 1920 screen. Other screens scale so that the whole
// 1080 x 1920 area fits: a 720 x 1280 phone shows the same layout at two thirds of the
// pixels, a taller phone scales with its width, and a squarer or landscape screen with
// its height, the panels spreading over the extra width.
struct HudSceneSettings {
  engine::Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  engine::ScreenMatchMode screenMatchMode = engine::ScreenMatchMode::Expand;
  std::string font = "Noto Sans";
  // Added to every label's size per Hindi notice.
  float hindiTextSizeIncrease = 4;

  // The panels that frame the board, and their slide in at start.
  float topPanelHeight = 380;
  float bottomPanelHeight = 220;
  float panelSlideSeconds = 0.4f;
  std::string topPanelPicture = "hud_top_panel";
  std::string bottomPanelPicture = "hud_bottom_panel";
  // The tint over the board while the opponent plays; its alpha is the HUD's to set.
  engine::Color tintColor{0.04f, 0.02f, 0.10f, 0};

  // Seat panels.
  engine::Vec2 seatPanelSize{300, 320};
  float seatPanelInset = 30;
  std::int32_t nameCharLimit = 9;
  // Left margin of the "st"/"nd" superscript, so that it follows the digit of the centred
  // mover label: in the 170-wide label, "1   Mover" at size 28 in Noto Sans is 120 wide
  // and starts at 25, its digit 16 wide. The second seat's label is one space (7) longer,
  // so it starts half a space further left, which the panel's 4 less covers. At size 18
  // "st" and "nd" fit the label's three and four spaces.
  float moverStartMargin = 42;
  std::int32_t skipDuration = 3;
  SkipSprites skipSprites;
  std::string avatarPicture = "profile_default";
  std::string infoPicture = "icon_info";

  // Turn caption and bottom nudge.
  engine::Color captionColor = engine::Color::White();
  float captionFontSize = 48;
  engine::Vec2 bottomNudgeSize{1000, 200};
  std::string tutorialPicture = "nudge_tutorial";
  std::string wrongMovePicture = "nudge_wrong_move";
  // The large nudge's pictures per language.
  std::string gameOverPicture = "nudge_game_over_en";
  std::string gameOverPictureHindi = "nudge_game_over_hi";
  engine::Vec2 largeNudgeSize{900, 300};
  float largeNudgeScaleSeconds = 0.35f;

  // Camera fit: the margin keeps the outer columns and their borders clear of the screen's
  // edges on a 9 x 9 board; the offset follows the board, so every board height sits in
  // the middle between the panels.
  float cameraMargin = 1.6f;
  // The turn caption's height and a little air, kept free between the top panel and the
  // board (canvas units).
  float captionBand = 100;
  engine::Vec2 offsetFieldPosition{0, 0};
  bool offsetFollowsBoard = true;
  float cameraSpeed = 8;

  // Coin collection: coins appear on the own seat panel and fly to the prize button.
  std::string coinPicture = "coin";
  engine::Vec2 coinSize{64, 64};
  engine::Vec2 coinOffset{0, 0};

  // Prize panel.
  engine::Vec2 prizeButtonSize{300, 96};
  engine::Vec2 prizePanelSize{800, 420};
  engine::Vec2 amountBoxSize{180, 64};
  std::string prizePanelPicture = "prize_panel";

  // Exit dialog.
  engine::Vec2 exitDialogSize{860, 960};
  std::string exitDialogPicture = "exit_dialog";
  engine::Color exitDimColor{0, 0, 0, 0.6f};
  // Switch geometry: the knob glides along the switch's own width; the track reaches half
  // a knob beyond it, so both states sit flush with the track's ends.
  engine::Vec2 switchSize{125, 70};
  float knobWidth = 70;
  float switchGlide = 0.25f;
  std::string switchTrackPicture = "switch_track";
  std::string switchKnobPicture = "switch_knob";
  std::string buttonPicture = "button";
};

// The objects the host link, the input and the tools reach directly.
struct HudObjects {
  engine::Canvas* hudCanvas = nullptr;
  // The exit dialog's canvas, enabled only while the dialog shows: the board refuses
  // touches while it is enabled.
  engine::Canvas* exitCanvas = nullptr;
  NudgeController* nudgeController = nullptr;
  OrientationListener* orientationListener = nullptr;
  OrientationGameCameraHandle* cameraHandle = nullptr;
  CameraShakeHandler* shakeHandler = nullptr;
  ExitManager* exitManager = nullptr;
  PrizePoolView* prizePool = nullptr;
  CoinCollectAnimator* coinAnimator = nullptr;
  RectLerper* topPanel = nullptr;
  RectLerper* bottomPanel = nullptr;
  engine::UiEventSystem* eventSystem = nullptr;
};

// Builds the presentation into the match scene. Needs from `objects`: the HUD
// (`uiManager`, whose object carries the HUD canvas), the seat panels, the turn clock,
// scoring and the match controller (its main camera and board parent). Call it once,
// after they are built and before the first frame. An InputReceiver already in the scene
// gets the exit dialog's canvas.
HudObjects BuildHudObjects(engine::Scene& scene, const MatchSceneObjects& objects,
                           const HudSceneSettings& settings = {});

}  // namespace duomatch
