/*
 * Fits the match camera to the board and moves it there over several frames. Orientation reports,
 * match entry and view resets all lead to OnOrientationChanged, which starts
 * OrientationChangeDelay; that measures the fit, starts SmoothZooming for the size and sets
 * targetPosition, which Update follows. The coroutines and Update meet in targetPosition and
 * boardInCenter, while board_ and matchStatus_ keep what the match announced last. No fit is
 * started until OnGameStarted has set levelLoaded.
 */
#include "ui/orientation_game_camera_handle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "board/field_board.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/text_format.h"
#include "host/game_event_handler.h"
#include "match/candy_board.h"
#include "ui/camera_shake_handler.h"
#include "ui/orientation_listener.h"

namespace duomatch {

using engine::ScreenOrientation;

namespace {

std::string VecText(engine::Vec2 v) {
  // snprintf cuts off text that does not fit, so very large values shorten the log line instead of
  // overrunning the buffer.
  char text[64];
  std::snprintf(text, sizeof text, "(%.2f, %.2f)", static_cast<double>(v.x),
                static_cast<double>(v.y));
  return text;
}

std::string RectText(const engine::Rect& r) {
  char text[128];
  std::snprintf(text, sizeof text, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)",
                static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
                static_cast<double>(r.height));
  return text;
}

}  // namespace

void OrientationGameCameraHandle::Awake() {
  // The last report belongs to an earlier scene.
  currentOrientation = ScreenOrientation::Unknown;
}

void OrientationGameCameraHandle::OnEnable() {
  subscriptions_.emplace_back(OrientationListener::OnOrientationChanged,
                              [this](ScreenOrientation o) { OnOrientationChanged(o); });
  // Raised on the main thread, by the board's entry task.
  subscriptions_.emplace_back(CandyBoard::OnEnterGame, [this] { OnGameStarted(); });
  subscriptions_.emplace_back(GameEventHandler::OnBoardViewResetRequested,
                              [this] { OnOrientationReset(); });
  subscriptions_.emplace_back(CandyBoard::OnFieldChanged,
                              [this](const FieldBoard* board) { board_ = board; });
  subscriptions_.emplace_back(CandyBoard::OnTurnStatusChanged,
                              [this](GameState status) { matchStatus_ = status; });
}

void OrientationGameCameraHandle::OnDisable() {
  // OnEnable appends a full set each time, so without this a re-enabled component would hold every
  // subscription twice.
  subscriptions_.clear();
}

void OrientationGameCameraHandle::OnOrientationChanged(ScreenOrientation orientation) {
  CustomLog::Log("Orientation Changed", LogType::debug);
  currentOrientation = orientation;
  // The report is stored above even when no fit follows. A repeat of the orientation already
  // fitted is ignored here.
  if (isActiveAndEnabled() && levelLoaded && orientation != previousOrientation) {
    f = true;
    StartCoroutine(OrientationChangeDelay());
  }
}

void OrientationGameCameraHandle::OnGameStarted() {
  levelLoaded = true;
  // Unknown differs from Portrait, so the call below starts a fit even if portrait was fitted
  // before.
  previousOrientation = ScreenOrientation::Unknown;
  OnOrientationChanged(ScreenOrientation::Portrait);
}

// Forces a new fit like OnGameStarted but leaves levelLoaded alone, so a request before match
// entry only records portrait.
void OrientationGameCameraHandle::OnOrientationReset() {
  previousOrientation = ScreenOrientation::Unknown;
  OnOrientationChanged(ScreenOrientation::Portrait);
}

engine::Task OrientationGameCameraHandle::OrientationChangeDelay() {
  CustomLog::Log("Smooth zoom with delay", LogType::debug);
  // Measuring at the end of the frame takes in panel and board changes made earlier in the same
  // frame.
  co_await engine::EndOfFrame();
  const CameraParameters fit = GetCameraParameters();
  StartCoroutine(SmoothZooming(fit.size));
  // During a popup only the zoom starts here; a zoom that runs to its end sets the target itself.
  if (matchStatus_ != GameState::WaitForPopup) {
    targetPosition = TargetFor(fit.position);
    boardInCenter = false;
  }
  co_await engine::EndOfFrame();
  f = false;
}

engine::Task OrientationGameCameraHandle::SmoothZooming(float size) {
  CustomLog::Log("Smooth Zooming", LogType::debug);
  // A repeated request for the same size ends here, since latestSize is set before the first wait.
  // The first request passes: latestSize starts at 0 and a fit is at least kMinSize.
  if (latestSize == size || !mainCamera)
    co_return;
  const float start = mainCamera->orthographicSize;
  latestSize = size;
  float t = 0;
  for (;;) {
    co_await engine::EndOfFrame();
    // Looked up again after each wait, because the camera can be destroyed between frames.
    engine::Camera* camera = mainCamera.get();
    if (camera == nullptr)
      co_return;
    if (camera->orthographicSize == size) {
      // The position is measured again because its offset is in world units, which scale with the
      // zoom. On a screen 1000 pixels high, 100 pixels are 1 unit at size 5 but 1.6 units at size
      // 8.
      const CameraParameters fit = GetCameraParameters();
      targetPosition = TargetFor(fit.position);
      boardInCenter = false;
      co_return;
    }
    // The end value is set exactly: an interpolation at 1 can miss it by a rounding step,
    // and the zoom would never see its size reached.
    camera->orthographicSize = t >= 1 ? latestSize : engine::Lerp(start, latestSize, t);
    // With frames of 0.025 s, t takes the values 0, 0.25, 0.5, 0.75 and 1; the pass after that
    // finds the size reached.
    t += kZoomRate * static_cast<float>(engine::Time::deltaTime());
  }
}

engine::Vec3 OrientationGameCameraHandle::TargetFor(engine::Vec2 position) const {
  const engine::Camera* camera = mainCamera.get();
  const float z = camera != nullptr ? camera->transform().position().z : targetPosition.z;
  return {position.x, position.y, z};
}

engine::Rect OrientationGameCameraHandle::FreeArea() const {
  const engine::RectTransform* top = topPanel.get();
  const engine::RectTransform* bottom = bottomPanel.get();
  const engine::Rect T = top != nullptr ? GetWorldRect(*top) : engine::Rect{};
  const auto height = static_cast<float>(engine::Screen::height());
  // Without a bottom panel the area reaches the screen's bottom edge.
  const float bottomEdge = bottom != nullptr ? GetWorldRect(*bottom).yMin() : height;
  const engine::Canvas* hud = canvas.get();
  // The band is in canvas units and the panels in pixels: 40 units at a scale factor of 1.5 keep
  // 60 pixels free.
  const float band = captionBand * (hud != nullptr ? hud->scaleFactor() : 1.0f);
  const float areaTop = T.yMax() + band;
  return {T.xMin(), areaTop, T.xMax(), bottomEdge - areaTop};
}

OrientationGameCameraHandle::CameraParameters OrientationGameCameraHandle::GetCameraParameters() {
  const FieldBoard* board = board_.get();
  if (board == nullptr)
    CustomLog::Log("Field is null", LogType::debug);
  // Measuring also marks the orientation as handled, so OnOrientationChanged skips it until match
  // entry or a reset.
  previousOrientation = currentOrientation;

  const engine::RectTransform* top = topPanel.get();
  const engine::Rect T = top != nullptr ? GetWorldRect(*top) : engine::Rect{};
  const engine::Rect F = board != nullptr ? board->GetFieldRect() : engine::Rect{};
  const engine::Rect A = FreeArea();

  const auto width = static_cast<float>(engine::Screen::width());
  const auto height = static_cast<float>(engine::Screen::height());
  // The board's width with its margin fits the screen's width; its height with the
  // margin fits the free area's height (a half-height of h world units shows h x
  // screen height / area height within the area).
  const float heightShare = A.height > 0 ? height / A.height : 1.0f;
  // The larger need wins. For an 8 x 8 board, margin 0.5, a 1000 x 2000 screen and an area 1500
  // high, width needs 0.5 + 8 = 8.5 and height 4.5 * 2000 / 1500 = 6, so the size is 8.5.
  float size =
      std::max(margin + F.width * height / width * 0.5f, (F.height * 0.5f + margin) * heightShare);
  size = std::max(size, kMinSize);

  engine::Vec2 offset;
  if (const engine::Camera* camera = mainCamera.get()) {
    // A's centre is read as an ordinary screen point, y up: a free area that sits low on
    // the screen moves the camera up, so the board comes down into it.
    const engine::Vec3 centre = camera->ScreenToWorldPoint({A.center().x, A.center().y, 0});
    // Subtracting the screen's middle removes the camera's own position, so the offset is the same
    // wherever the glide stands.
    const engine::Vec3 screenMiddle = camera->ScreenToWorldPoint({width * 0.5f, height * 0.5f, 0});
    offset = (centre - screenMiddle).xy();
  }
  // Tested first so that the strings are built only when logging is on.
  if (CustomLog::Enabled()) {
    CustomLog::Log(engine::Format("Size Fit {0}, Field Rect {1}, Offset {2}, TopRect {3}, "
                                  "CenterREct {4}",
                                  height - A.height, RectText(F),
                                  VecText({offset.x, offset.y - F.y}), RectText(T), RectText(A)),
                   LogType::debug);
  }
  const engine::Vec2 boardPosition = board != nullptr ? board->GetPosition() : engine::Vec2{};
  // With offsetFollowsBoard set, this F.y cancels the one subtracted below. For F.y 4, offset.y 1
  // and the other terms 0, y becomes 1 instead of -3.
  const engine::Vec2 fieldOffset =
      offsetFollowsBoard ? offsetFieldPosition - engine::Vec2{0, F.y} : offsetFieldPosition;
  const engine::Vec2 position =
      boardPosition + engine::Vec2{offset.x, offset.y - F.y} - fieldOffset;
  return {size, position};
}

engine::Rect OrientationGameCameraHandle::GetWorldRect(
    const engine::RectTransform& uiElement) const {
  const engine::Canvas* owner = uiElement.canvas();
  // The camera that shows the element's canvas; none for an overlay canvas, whose world
  // units are screen pixels already.
  const engine::Camera* camera = owner != nullptr ? owner->EffectiveCamera() : nullptr;
  const float height = static_cast<float>(engine::Screen::height());
  std::array<engine::Vec2, 4> corners;
  const auto world = uiElement.GetWorldCorners();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const engine::Vec2 screen = engine::RectTransformUtility::WorldToScreenPoint(camera, world[i]);
    // Turns y-up screen points into top-down ones: on a screen 2000 high, y 1700 becomes 300.
    corners[i] = {screen.x, height - screen.y};
  }
  // Corner 0 supplies the left edge, 1 the top, 2 the right and 3 the bottom.
  return {corners[0].x, corners[1].y, corners[2].x - corners[0].x,
          std::fabs(corners[3].y - corners[1].y)};
}

void OrientationGameCameraHandle::Update() {
  engine::Camera* camera = mainCamera.get();
  if (camera == nullptr)
    return;
  engine::Transform& eye = camera->transform();
  const engine::Vec3 at = eye.position();
  if (engine::Distance(at.xy(), targetPosition.xy()) > threshold) {
    // Clamping stops a long frame from overshooting: at speed 8, 0.025 s moves 0.2 of the way,
    // while 0.2 s gives 1.6 and lands on the target.
    const float step = engine::Clamp01(speed * static_cast<float>(engine::Time::deltaTime()));
    eye.SetPosition(engine::Lerp(at, targetPosition, step));
    OnCameraPosChanged.Raise();
  } else if (!boardInCenter) {
    // Set at once, so the shake elements are updated once per arrival and not in every resting
    // frame.
    boardInCenter = true;
    if (CameraShakeHandler* shaker = cameraShaker.get()) {
      shaker->EnableShakeElements();
      // Passes the exact target, from which the camera may still be up to threshold away.
      shaker->SetMainCameraOffset(targetPosition);
    }
  }
}

bool InCameraViewUpdater::checkIsInView() const {
  const engine::GameObject* object = _transform.get();
  const engine::Camera* camera = mainCamera.get();
  if (object == nullptr || camera == nullptr)
    return false;
  // Viewport coordinates run from 0 to 1 across the view. Only the object's position is tested, so
  // its size plays no part, and a point exactly on an edge counts as outside.
  const engine::Vec3 v = camera->WorldToViewportPoint(object->transform().position());
  return v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1 && v.z > 0;
}

}  // namespace duomatch
