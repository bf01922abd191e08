/*
 * Routes sound requests to one replaceable process-wide player and implements the player that
 * records them. The recording methods share one mutex, so requests and queries may come from
 * different threads. List queries return copies, which later requests do not change.
 */
#include "engine/sound.h"

#include <algorithm>
#include <atomic>

namespace duomatch::engine {

namespace {

std::atomic<SoundPlayer*> currentPlayer{nullptr};

}  // namespace

void RecordingSoundPlayer::PlayOneShot(std::string_view role, ClipPick pick) {
  std::lock_guard lock(mutex_);
  oneShots_.push_back({std::string(role), pick});
}

void RecordingSoundPlayer::SetMusicOn(bool on) {
  std::lock_guard lock(mutex_);
  musicSettings_.push_back(on);
}

std::vector<RecordingSoundPlayer::OneShot> RecordingSoundPlayer::OneShots() const {
  std::lock_guard lock(mutex_);
  return oneShots_;
}

std::vector<std::string> RecordingSoundPlayer::Roles() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> roles;
  roles.reserve(oneShots_.size());
  for (const OneShot& shot : oneShots_)
    roles.push_back(shot.role);
  return roles;
}

int RecordingSoundPlayer::Count(std::string_view role) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(),
                                        [role](const OneShot& s) { return s.role == role; }));
}

bool RecordingSoundPlayer::musicOn() const {
  std::lock_guard lock(mutex_);
  // back() on an empty vector is undefined, so emptiness is tested first; settings true, then
  // false, give false.
  return !musicSettings_.empty() && musicSettings_.back();
}

std::vector<bool> RecordingSoundPlayer::MusicSettings() const {
  std::lock_guard lock(mutex_);
  return musicSettings_;
}

void RecordingSoundPlayer::Clear() {
  // One lock covers both clears, so no query runs between them.
  std::lock_guard lock(mutex_);
  oneShots_.clear();
  musicSettings_.clear();
}

void SetSoundPlayer(SoundPlayer* player) {
  // Release pairs with the acquire in CurrentSoundPlayer(): a thread that reads the new pointer
  // also sees the writes made before it was stored.
  currentPlayer.store(player, std::memory_order_release);
}

SoundPlayer& CurrentSoundPlayer() {
  // Function-local so that it exists before first use from any translation unit.
  static SilentSoundPlayer silent;
  SoundPlayer* player = currentPlayer.load(std::memory_order_acquire);
  return player != nullptr ? *player : silent;
}

}  // namespace duomatch::engine
