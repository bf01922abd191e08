#pragma once
// An orthographic 2D camera: the part of the world a view shows, and the conversions
// between world, viewport and screen points.
//
// The camera looks along +z from its object's world position; only its world z angle
// is applied, scale is ignored. orthographicSize is half the view's height in world
// units; the aspect is the Screen's width / height. Points:
// - world: world units; the z of a result is kept as world z when going to world, and
//   is the distance in front of the camera (world z - camera z) when coming from world;
// - viewport: 0..1 across the view, (0, 0) bottom-left, (1, 1) top-right;
// - screen: pixels of the Screen, y up from the bottom-left corner.
// Sizes below kMinOrthographicSize (including 0 and negative ones) project as
// kMinOrthographicSize, so no conversion divides by zero or yields NaN.
//
// Main thread only, except SetBackgroundAlpha (see there).

#include <atomic>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace duomatch::engine {

class Camera final : public Component {
 public:
  static constexpr float kMinOrthographicSize = 1e-4f;
  static constexpr const char* kMainCameraTag = "MainCamera";

  Camera() = default;
  ~Camera() override;

  float orthographicSize = 5;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  // The clear colour. Red, green and blue are main-thread data; alpha is atomic, so the
  // host's thread may change it with SetBackgroundAlpha while the main thread reads the
  // colour. The default is a dark blue with alpha 0.
  Color backgroundColor() const;
  void SetBackgroundColor(Color color);
  // Safe from any thread, also while the main thread reads or sets the colour; the
  // caller must hold a camera that outlives the call.
  void SetBackgroundAlpha(float alpha) { alpha_.store(alpha, std::memory_order_relaxed); }

  // The half-height used for projection: orthographicSize, at least kMinOrthographicSize.
  float projectionSize() const;
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

  // The live (enabled, active) camera with the tag "MainCamera" and the lowest instance
  // id; without one, the live camera with the lowest instance id; nullptr when no camera
  // is live. Transient: do not store the pointer across frames.
  static Camera* Main();
  // Live cameras by instance id. Transient.
  static const std::vector<Camera*>& AllCameras();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Unregister();

  float r_ = 49.0f / 255.0f;
  float g_ = 77.0f / 255.0f;
  float b_ = 121.0f / 255.0f;
  std::atomic<float> alpha_{0};
};

}  // namespace duomatch::engine
