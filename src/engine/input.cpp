/*
 * Collects pointer and key events as they arrive and freezes them into per-frame values in Sample.
 * Presses and releases wait as pending edges until then, so a tap that begins and ends between two
 * samples still shows as down and up in one frame, with held false.
 */
#include "engine/input.h"

#include <algorithm>

namespace duomatch::engine {

bool InputState::Contains(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

void InputState::Add(std::vector<std::string>& list, std::string_view key) {
  if (!Contains(list, key))
    list.emplace_back(key);
}

void InputState::Remove(std::vector<std::string>& list, std::string_view key) {
  list.erase(std::remove(list.begin(), list.end(), key), list.end());
}

void InputState::MovePointer(Vec2 screen) {
  position_ = screen;
}

void InputState::PressPointer(Vec2 screen) {
  position_ = screen;
  if (!held_)
    pendingDown_ = true;
  held_ = true;
}

void InputState::ReleasePointer(Vec2 screen) {
  position_ = screen;
  if (held_)
    pendingUp_ = true;
  held_ = false;
}

void InputState::PressKey(std::string_view key) {
  // Tested before the key joins the held list, so a repeated press adds no second down edge.
  if (!Contains(keysHeld_, key))
    Add(pendingKeysDown_, key);
  Add(keysHeld_, key);
}

void InputState::ReleaseKey(std::string_view key) {
  if (Contains(keysHeld_, key))
    Add(pendingKeysUp_, key);
  Remove(keysHeld_, key);
}

// Held input is forgotten without an up edge, and its later release yields none either.
void InputState::Reset() {
  *this = InputState{};
}

void InputState::Sample() {
  framePosition_ = position_;
  frameDown_ = pendingDown_;
  frameUp_ = pendingUp_;
  frameHeld_ = held_;
  pendingDown_ = pendingUp_ = false;
  frameKeysDown_.swap(pendingKeysDown_);
  pendingKeysDown_.clear();
  frameKeysUp_.swap(pendingKeysUp_);
  pendingKeysUp_.clear();
  frameKeysHeld_ = keysHeld_;
}

}  // namespace duomatch::engine
