/*
 * Converts points between world, viewport and screen space for an orthographic camera, and keeps
 * the list of enabled cameras that Main() chooses from. Viewport coordinates run from 0 to 1
 * across the view with 0.5 at the eye, and conversions between world and screen pass through them.
 * OnEnable adds a camera to the shared list; OnDisable and the destructor take it out.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/transform.h"

namespace duomatch::engine {

namespace {

// Live cameras, kept sorted by instance id so that Main() does not depend on the order
// in which cameras were enabled.
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}

bool ByInstanceId(const Camera* a, const Camera* b) {
  return a->instanceId() < b->instanceId();
}

}  // namespace

Camera::~Camera() {
  // Does nothing if OnDisable already removed the camera; otherwise the list would keep a dangling
  // pointer.
  Unregister();
}

Color Camera::backgroundColor() const {
  // Only alpha is atomic. The relaxed load does not order it with the other three channels, so a
  // reader on another thread could not rely on them matching.
  return {r_, g_, b_, alpha_.load(std::memory_order_relaxed)};
}

void Camera::SetBackgroundColor(Color color) {
  r_ = color.r;
  g_ = color.g;
  b_ = color.b;
  alpha_.store(color.a, std::memory_order_relaxed);
}

float Camera::aspect() const {
  // Converted before dividing to keep the fraction: 1080 by 1920 gives 0.5625, where integers
  // would give 0.
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

int Camera::pixelWidth() const {
  return Screen::width();
}
int Camera::pixelHeight() const {
  return Screen::height();
}

float Camera::projectionSize() const {
  // `!(a >= b)` also catches NaN.
  return !(orthographicSize >= kMinOrthographicSize) ? kMinOrthographicSize : orthographicSize;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 eye = transform().position();
  // Turning by the negative angle undoes the camera's roll. Only the z angle counts; tilt about x
  // or y is ignored.
  const Vec3 rel = RotateZ(world - eye, -transform().eulerAngles().z);
  const float halfHeight = projectionSize();
  const float halfWidth = halfHeight * aspect();
  // With a projection size of 5 and an aspect of 0.5625, halfWidth is 2.8125, so a point that far
  // right of the eye gets x = 1. The z stays in world units, measured from the eye.
  return {rel.x / (2 * halfWidth) + 0.5f, rel.y / (2 * halfHeight) + 0.5f, rel.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const float halfHeight = projectionSize();
  const float halfWidth = halfHeight * aspect();
  // Reverses WorldToViewportPoint step by step: scale first, then rotate, then add the eye
  // position. Both must use the same projectionSize() for a round trip to return the same point.
  const Vec3 rel{(viewport.x - 0.5f) * 2 * halfWidth, (viewport.y - 0.5f) * 2 * halfHeight,
                 viewport.z};
  return transform().position() + RotateZ(rel, transform().eulerAngles().z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()),
          screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  return {viewport.x * static_cast<float>(pixelWidth()),
          viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Camera* Camera::Main() {
  const auto& cameras = Registry();
  // The list is sorted, so among several tagged cameras the lowest instance id wins. With none
  // tagged the lowest id overall is taken, and null is returned when no camera is enabled.
  for (Camera* camera : cameras) {
    if (camera->gameObject().tag == kMainCameraTag)
      return camera;
  }
  return cameras.empty() ? nullptr : cameras.front();
}

const std::vector<Camera*>& Camera::AllCameras() {
  // This is the live list, not a copy: enabling or disabling a camera while looping over it can
  // invalidate the iterators.
  return Registry();
}

void Camera::OnEnable() {
  auto& cameras = Registry();
  const auto at = std::lower_bound(cameras.begin(), cameras.end(), this, ByInstanceId);
  // A camera already in the list is not added twice.
  if (at == cameras.end() || *at != this)
    cameras.insert(at, this);
}

void Camera::OnDisable() {
  Unregister();
}

void Camera::Unregister() {
  auto& cameras = Registry();
  // Searches by instance id, so the id must not change while the camera is listed.
  const auto at = std::lower_bound(cameras.begin(), cameras.end(), this, ByInstanceId);
  if (at != cameras.end() && *at == this)
    cameras.erase(at);
}

}  // namespace duomatch::engine
