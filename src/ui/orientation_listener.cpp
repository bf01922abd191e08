/*
 * Polls the screen size every frame and raises OnOrientationChanged when the shape or the
 * remembered orientation calls for it. Update decides, and SetOrientation stores what the next
 * frame compares against.
 */
#include "ui/orientation_listener.h"

#include "engine/custom_log.h"
#include "engine/screen.h"
#include "match/candy_board.h"

namespace duomatch {

using engine::ScreenOrientation;

void OrientationListener::Awake() {
  // The last report belongs to an earlier scene.
  previousOrientation = ScreenOrientation::Unknown;
}

void OrientationListener::OnEnable() {
  // Raised on the main thread, by the board's entry task.
  enterGame_ = engine::ScopedSubscription(CandyBoard::OnEnterGame, [this] { OnGameEnter(); });
}

void OrientationListener::OnDisable() {
  enterGame_.Reset();
}

void OrientationListener::OnGameEnter() {
  CustomLog::Log("OnGameEnter OrientationListener", LogType::debug);
  // previousAspect is kept, so a portrait screen goes straight to the portrait report without the
  // landscape one.
  previousOrientation = ScreenOrientation::Unknown;
}

void OrientationListener::Update() {
  const int width = engine::Screen::width();
  const int height = engine::Screen::height();
  const float aspect = static_cast<float>(height) / static_cast<float>(width);
  if (width > height && previousOrientation != ScreenOrientation::LandscapeLeft) {
    SetOrientation(ScreenOrientation::LandscapeLeft);
  } else if (aspect != previousAspect) {
    // On a 1000 x 2000 first frame, aspect 2 differs from 0 and lands here; the next frame, with 2
    // stored, reports portrait.
    SetOrientation(ScreenOrientation::LandscapeLeft);
  } else if (width < height && previousOrientation != ScreenOrientation::Portrait) {
    SetOrientation(ScreenOrientation::Portrait);
    CustomLog::Log("OnGameEnter Setting Orientation", LogType::debug);
  }
}

void OrientationListener::SetOrientation(ScreenOrientation orientation) {
  // Without storing the aspect, the shape test would succeed every frame on a portrait screen.
  previousAspect =
      static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
  previousOrientation = orientation;
  OnOrientationChanged.Raise(orientation);
}

}  // namespace duomatch
