#pragma once
// The game camera's fit: when the orientation changes, the match view is entered or the
// board is reported out of view, computes an orthographic size and a position that fit
// the board into the free area between the HUD's top and bottom panels, zooms to that
// size in about a tenth of a second and glides the camera there. The fit is the same in
// every orientation: the board keeps clear of the panels and of the band under the top
// panel where the turn caption stands, on any screen shape. When the camera has settled,
// the shake elements take its position as their rest. Main thread only.
//
// Also here: InCameraViewUpdater (the board's view test for any transform).

#include <cstdint>
#include <vector>

#include "board/game_state.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/screen_orientation.h"
#include "engine/task.h"

namespace duomatch {

namespace engine {
class Camera;
class Canvas;
class RectTransform;
}  // namespace engine

class CameraShakeHandler;
class FieldBoard;
class OrientationActivator;

class OrientationGameCameraHandle : public engine::Component {
 public:
  // The fit: orthographic half-height and camera position (world units).
  struct CameraParameters {
    float size = 0;
    engine::Vec2 position;
  };
  static constexpr float kMinSize = 3;
  // Seconds of a zoom are about 1 / kZoomRate.
  static constexpr float kZoomRate = 10;

  engine::ObjectRef<engine::Camera> mainCamera;
  engine::ObjectRef<engine::RectTransform> topPanel;
  engine::ObjectRef<engine::RectTransform> bottomPanel;
  engine::ObjectRef<engine::Canvas> canvas;
  engine::ObjectRef<engine::RectTransform> panelsVertical;
  engine::ObjectRef<engine::RectTransform> panelsHorizontal;
  engine::ObjectRef<engine::RectTransform> panelsHorizontalHD;
  engine::ObjectRef<OrientationActivator> orientationActivator;
  // Carried for the scene; the fit does not use them.
  engine::Rect layoutRect;
  engine::Vec3 screenCenter;
  // The match view has been entered.
  bool levelLoaded = false;
  // The most recent zoom target.
  float latestSize = 0;
  // The orientation the camera was last fitted for.
  engine::ScreenOrientation previousOrientation = engine::ScreenOrientation::Unknown;
  // The latest reported orientation.
  static inline engine::ScreenOrientation currentOrientation = engine::ScreenOrientation::Unknown;
  // Raised in every frame in which the camera glides.
  static inline engine::Event<OrientationGameCameraHandle> OnCameraPosChanged;
  // Extra half-height around the board, world units.
  float margin = 0.5f;
  // Kept free under the top panel for the turn caption, in the canvas's units; the board
  // is fitted into the area below it.
  float captionBand = 0;
  // Subtracted from the computed camera position.
  engine::Vec2 offsetFieldPosition;
  // The fit measures from the board's top row, so a fixed offset centres boards of one
  // height only. When set, each fit also subtracts the top row's height (the field
  // rectangle's y), which centres a board of any height; offsetFieldPosition is then only
  // an extra shift.
  bool offsetFollowsBoard = false;
  // Glide rate: share of the remaining way per second.
  float speed = 8;
  engine::Vec3 targetPosition;
  // The camera counts as arrived this close (2D) to its target.
  float threshold = 0.1f;
  engine::ObjectRef<CameraShakeHandler> cameraShaker;
  bool boardInCenter = true;
  // An orientation change is being handled.
  bool f = false;

  void OnOrientationChanged(engine::ScreenOrientation orientation);
  void OnGameStarted();
  void OnOrientationReset();
  CameraParameters GetCameraParameters();
  // The element's rectangle in screen pixels with y measured from the top.
  engine::Rect GetWorldRect(const engine::RectTransform& uiElement) const;
  // The area the board is fitted into: between the panels, below the caption band, in
  // the top-down screen pixels of GetWorldRect.
  engine::Rect FreeArea() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  engine::Task OrientationChangeDelay();
  engine::Task SmoothZooming(float size);
  // The camera keeps its own depth: only x and y are fitted.
  engine::Vec3 TargetFor(engine::Vec2 position) const;

  std::vector<engine::ScopedSubscription> subscriptions_;
  // The match's board and its own status, as the match last announced them.
  engine::ObjectRef<const FieldBoard> board_;
  GameState matchStatus_ = GameState::PrepareGame;
};

class InCameraViewUpdater : public engine::Component {
 public:
  engine::ObjectRef<engine::GameObject> _transform;
  engine::ObjectRef<engine::Camera> mainCamera;

  // The transform's position lies strictly inside the camera's view and in front of it.
  bool checkIsInView() const;
};

}  // namespace duomatch
