/*
 * Follows sound from the synthesized samples, through the mixer, to the player on an SDL audio
 * device. Clips and the music loop are examined as raw float samples, while the mixer is pulled by
 * hand, so its time passes as frames are asked for. The player tests choose an SDL driver through
 * an environment variable: with one the device pulls the mixer in real time, with the other no
 * device opens. Loudness is judged by energy, where exact silence is 0.
 */
#include "render/sdl_sound_player.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "render/mixer.h"
#include "render/synth.h"
#include "render/warn_once.h"
#include "support/scoped_ports.h"

namespace duomatch::render {
namespace {

namespace roles = engine::sound_roles;

const std::vector<std::string_view> kRoles = {
    roles::kWrongMatch,        roles::kDestroy,       roles::kDrop,
    roles::kTimeOut,           roles::kColorBombExpl, roles::kAppearStipedColorBomb,
    roles::kStrippedExplosion, roles::kStar};

// Sums the squares of the samples in [from, to). Both bounds are clamped to the size, so the
// default reads to the end and a range past it gives 0: with 3 samples and from = 5, begin and end
// are both 3.
float Energy(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  const auto end = static_cast<std::ptrdiff_t>(std::min(to, s.size()));
  const auto begin = std::min(static_cast<std::ptrdiff_t>(std::min(from, s.size())), end);
  return std::inner_product(s.begin() + begin, s.begin() + end, s.begin() + begin, 0.0f);
}

// Each call moves the mixer on by `frames`, so callers that drop the result use it to let time
// pass.
std::vector<float> MixFor(Mixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames));
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(SynthTest, EveryRoleHasShortAudibleClipsThatEndQuietly) {
  for (std::string_view role : kRoles) {
    const std::vector<ClipSamples> clips = SynthesizeRole(role);
    // Fatal on a mismatch, because clips[0] and clips[1] are indexed below.
    ASSERT_EQ(clips.size(), 3u) << role;
    for (const ClipSamples& clip : clips) {
      // Must hold before back() is called, which is undefined on an empty vector.
      ASSERT_FALSE(clip->empty()) << role;
      EXPECT_LT(clip->size(), static_cast<std::size_t>(kSampleRate));  // under a second
      EXPECT_GT(Energy(*clip), 1.0f) << role;
      float peak = 0;
      for (float s : *clip)
        peak = std::max(peak, std::fabs(s));
      EXPECT_LE(peak, 0.951f) << role;
      // A clip that stopped far from zero would end in an audible click.
      EXPECT_LT(std::fabs(clip->back()), 0.02f) << role;
    }
    EXPECT_NE(*clips[0], *clips[1]) << role;
  }
  EXPECT_NE(*SynthesizeRole(roles::kDestroy)[0], *SynthesizeRole(roles::kDrop)[0]);
}

TEST(SynthTest, UnknownRoleHasNoClip) {
  EXPECT_TRUE(SynthesizeRole("fanfare").empty());
}

TEST(SynthTest, MusicLoopJoinsWithoutAClick) {
  const std::vector<float> loop = SynthesizeMusicLoop();
  ASSERT_GT(loop.size(), static_cast<std::size_t>(kSampleRate));
  EXPECT_GT(Energy(loop), 100.0f);
  // On repeat the last sample is followed by the first, so that step is held to a tighter bound
  // than the 0.1 allowed between neighbours inside the loop.
  EXPECT_LT(std::fabs(loop.back() - loop.front()), 0.01f);
  float biggestStep = 0;
  for (std::size_t i = 1; i < loop.size(); ++i)
    biggestStep = std::max(biggestStep, std::fabs(loop[i] - loop[i - 1]));
  EXPECT_LT(biggestStep, 0.1f);
}

TEST(MixerTest, APlayedRoleSoundsAndEnds) {
  Mixer mixer;
  EXPECT_TRUE(mixer.Play(roles::kDestroy));
  EXPECT_EQ(mixer.voices(), 1u);
  EXPECT_GT(Energy(MixFor(mixer, 2048)), 0.5f);
  MixFor(mixer, kSampleRate);  // longer than any clip
  EXPECT_EQ(mixer.voices(), 0u);
  EXPECT_EQ(Energy(MixFor(mixer, 1024)), 0.0f);
}

TEST(MixerTest, UnknownRolePlaysNothing) {
  Mixer mixer;
  EXPECT_FALSE(mixer.Play("fanfare"));
  EXPECT_EQ(mixer.voices(), 0u);
  EXPECT_EQ(Energy(MixFor(mixer, 1024)), 0.0f);
}

TEST(MixerTest, VoicesAreBoundedAndTheMixStaysInRange) {
  Mixer mixer;
  for (int i = 0; i < 40; ++i)
    mixer.Play(roles::kColorBombExpl);
  EXPECT_EQ(mixer.voices(), Mixer::kMaxVoices);
  // Many voices started together add up, so this checks that the sum is kept within full scale.
  for (float s : MixFor(mixer, 4096)) {
    EXPECT_GE(s, -1.0f);
    EXPECT_LE(s, 1.0f);
  }
}

TEST(MixerTest, FirstPickIsTheSameEveryTime) {
  Mixer a;
  Mixer b;
  a.Play(roles::kStar, engine::ClipPick::First);
  b.Play(roles::kStar, engine::ClipPick::First);
  // Exact equality works because both mixers start fresh and First leaves no choice among the
  // role's clips.
  EXPECT_EQ(MixFor(a, 4096), MixFor(b, 4096));
}

TEST(MixerTest, MusicFadesInWhenOnAndOutWhenOff) {
  Mixer mixer;
  EXPECT_EQ(Energy(MixFor(mixer, kSampleRate)), 0.0f);
  mixer.SetMusicOn(true);
  EXPECT_TRUE(mixer.musicOn());
  const std::vector<float> on = MixFor(mixer, kSampleRate);
  // The fade: quieter in its first tenth than in the rest.
  EXPECT_LT(Energy(on, 0, 1000) / 1000, Energy(on, 20000, 40000) / 20000);
  EXPECT_GT(Energy(on), 10.0f);
  mixer.SetMusicOn(false);
  MixFor(mixer, kSampleRate / 2);  // longer than the fade
  EXPECT_EQ(Energy(MixFor(mixer, 4096)), 0.0f);
}

// Sets an SDL hint variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable is set, since setting it may invalidate the
    // pointer that SDL_getenv returned.
    if (const char* old = SDL_getenv(name))
      old_ = old;
    SDL_setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_.empty())
      unsetenv(name_);
    else
      SDL_setenv(name_, old_.c_str(), 1);
  }

 private:
  // Not copied, so the string must outlive this object; the tests pass literals.
  const char* name_;
  // Empty stands for unset, so a variable that was set to an empty string is removed at the end.
  std::string old_;
};

TEST(SdlSoundPlayerTest, TheDummyDeviceDrainsPlayedSounds) {
  // Declared before the player, so the driver is chosen when the player opens its device and is
  // put back after the player is gone.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  SdlSoundPlayer player;
  ASSERT_TRUE(player.hasDevice());
  player.SetMusicOn(true);
  player.PlayOneShot(roles::kDrop);
  EXPECT_TRUE(player.mixer().musicOn());
  // The device's thread pulls samples in real time; a drop lasts a sixth of a second.
  for (int i = 0; i < 500 && player.mixer().voices() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait gives up after 500 sleeps of 10 ms, about five seconds, so a device that never drains
  // fails here instead of hanging.
  EXPECT_EQ(player.mixer().voices(), 0u);
}

TEST(SdlSoundPlayerTest, WithoutADeviceItWarnsOnceAndStaysSilent) {
  duomatch::testing::ScopedLogCapture log;
  // Forgets warnings already given in this process, which would otherwise suppress the one counted
  // below.
  ResetWarnings();
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  {
    SdlSoundPlayer player;
    EXPECT_FALSE(player.hasDevice());
    player.PlayOneShot(roles::kDestroy);
    player.SetMusicOn(true);
    // A voice kept here would never end, as no device pulls the mixer.
    EXPECT_EQ(player.mixer().voices(), 0u);
  }
  // A second player without a device must add no second warning, hence the count of 1.
  SdlSoundPlayer again;
  EXPECT_EQ(log.sink().Count(engine::LogLevel::Warning, "sounds are silent"), 1);
}

}  // namespace
}  // namespace duomatch::render
