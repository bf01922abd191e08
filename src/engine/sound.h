#pragma once
// The sound port: one-shot effect clips chosen by role, and the music switch. A role
// names a set of clips (the sound player's clip fields, e.g. "destroy"); the backend maps
// roles to files. Whether sound is wanted at all (the stored preference) is the caller's
// test; the port plays what it is asked.
//
// A backend picks among a role's clips with its own generator, never the game's random
// source, so sound never changes a seeded run. Methods may be called from any thread
// (the music switch follows a notification raised on the host's thread).

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace duomatch::engine {

// The clip roles the game plays.
namespace sound_roles {
inline constexpr std::string_view kWrongMatch = "wrongMatch";  // swap refused
inline constexpr std::string_view kDestroy = "destroy";
inline constexpr std::string_view kDrop = "drop";
inline constexpr std::string_view kTimeOut = "timeOut";  // last seconds of the turn
inline constexpr std::string_view kColorBombExpl = "colorBombExpl";
inline constexpr std::string_view kAppearStipedColorBomb = "appearStipedColorBomb";
inline constexpr std::string_view kStrippedExplosion = "strippedExplosion";
inline constexpr std::string_view kStar = "star";
}  // namespace sound_roles

enum class ClipPick { Random, First };

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Plays one clip of `role` once; an unknown role plays nothing.
  virtual void PlayOneShot(std::string_view role, ClipPick pick = ClipPick::Random) = 0;
  virtual void SetMusicOn(bool on) = 0;
};

// Plays nothing: the default, for headless runs.
class SilentSoundPlayer final : public SoundPlayer {
 public:
  void PlayOneShot(std::string_view, ClipPick) override {}
  void SetMusicOn(bool) override {}
};

// Keeps every request in order, for tests and the scriptable host.
class RecordingSoundPlayer final : public SoundPlayer {
 public:
  struct OneShot {
    std::string role;
    ClipPick pick;
    bool operator==(const OneShot&) const = default;
  };

  void PlayOneShot(std::string_view role, ClipPick pick = ClipPick::Random) override;
  void SetMusicOn(bool on) override;

  std::vector<OneShot> OneShots() const;
  std::vector<std::string> Roles() const;
  int Count(std::string_view role) const;
  // The music switch as last set (off until set), and every setting in order.
  bool musicOn() const;
  std::vector<bool> MusicSettings() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<OneShot> oneShots_;
  std::vector<bool> musicSettings_;
};

// The process-wide player; nullptr restores the silent one. It must outlive every
// thread that may still use it.
void SetSoundPlayer(SoundPlayer* player);
SoundPlayer& CurrentSoundPlayer();

}  // namespace duomatch::engine
