#pragma once
// The pointer and key state of one frame, for one pointer: the first touch or the
// primary mouse button.
//
// The host reports what happened since the last frame with the Press/Release/Move
// calls; Scene::Tick samples that at the start of the frame, and the frame's code reads
// the result. A press and a release between two frames both show in the next frame (down
// and up in the same frame, not held). Per-frame flags reset themselves at the next
// sample. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace duomatch::engine {

class InputState {
 public:
  // The back key's name (Android's back key arrives as Escape).
  static constexpr std::string_view kEscape = "Escape";

  // Host side, between frames. Positions are in screen pixels, origin bottom left.
  void MovePointer(Vec2 screen);
  void PressPointer(Vec2 screen);
  void ReleasePointer(Vec2 screen);
  void PressKey(std::string_view key);
  void ReleaseKey(std::string_view key);
  // Forgets everything (held pointer and keys too), e.g. when the app is paused.
  void Reset();

  // Called by Scene::Tick at the start of a frame.
  void Sample();

  // Frame side: the state sampled for the current frame.
  Vec2 pointerPosition() const { return framePosition_; }
  bool pointerDown() const { return frameDown_; }  // went down in this frame
  bool pointerHeld() const { return frameHeld_; }  // is down at the end of the sample
  bool pointerUp() const { return frameUp_; }      // went up in this frame
  int touchCount() const { return frameHeld_ || frameDown_ ? 1 : 0; }
  bool GetKeyDown(std::string_view key) const { return Contains(frameKeysDown_, key); }
  bool GetKey(std::string_view key) const { return Contains(frameKeysHeld_, key); }
  bool GetKeyUp(std::string_view key) const { return Contains(frameKeysUp_, key); }

 private:
  static bool Contains(const std::vector<std::string>& list, std::string_view key);
  static void Add(std::vector<std::string>& list, std::string_view key);
  static void Remove(std::vector<std::string>& list, std::string_view key);

  // Raw state reported by the host.
  Vec2 position_;
  bool held_ = false;
  bool pendingDown_ = false;
  bool pendingUp_ = false;
  std::vector<std::string> keysHeld_;
  std::vector<std::string> pendingKeysDown_;
  std::vector<std::string> pendingKeysUp_;

  // The current frame's sample.
  Vec2 framePosition_;
  bool frameDown_ = false;
  bool frameHeld_ = false;
  bool frameUp_ = false;
  std::vector<std::string> frameKeysDown_;
  std::vector<std::string> frameKeysHeld_;
  std::vector<std::string> frameKeysUp_;
};

}  // namespace duomatch::engine
