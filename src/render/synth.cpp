/*
 * Builds clips numerically: a role's recipe sums swept sines and filtered noise into one float
 * buffer, which is then limited in peak and frozen behind a shared pointer. The Add overloads mix
 * into the buffer and lengthen it as needed, so layers can overlap or start late. The music loop
 * takes a separate path, filling a buffer sized up front without the peak limiter. Nothing is kept
 * between calls and the noise seeds come from the variant's index, so equal arguments give equal
 * samples.
 */
#include "render/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/sound.h"

namespace duomatch::render {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Variant fills this and Noise by position, so moving a field would silently change the recipes.
struct Tone {
  float from = 440;  // Hz at the start
  float to = 440;    // Hz at the end (exponential sweep)
  float seconds = 0.1f;
  float attack = 0.005f;
  float decay = 8;     // exponential decay rate per second
  float harmonic = 0;  // weight of the third harmonic: buzzier
  float amplitude = 0.5f;
  float delay = 0;
};

struct Noise {
  float seconds = 0.1f;
  float decay = 20;
  float smooth = 0.5f;  // one-pole low-pass, 0 bright .. 0.98 dull
  float amplitude = 0.4f;
  float delay = 0;
};

// Only ever lengthens: a short layer added after a long one must not cut off what is already
// mixed.
void Grow(std::vector<float>& out, std::size_t size) {
  if (out.size() < size)
    out.resize(size, 0.0f);
}

// The decay runs from t = 0, not from the end of the attack, so the peak stays a little under 1:
// attack 0.005 and decay 8 reach exp(-0.04), about 0.96.
float Envelope(float t, float attack, float decay) {
  const float rise = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  return rise * std::exp(-decay * t);
}

void Add(std::vector<float>& out, int rate, const Tone& tone) {
  const auto start = static_cast<std::size_t>(tone.delay * rate);
  const auto count = static_cast<std::size_t>(tone.seconds * rate);
  Grow(out, start + count);
  float phase = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // Equal times give equal pitch ratios: 900 to 1500 Hz passes about 1162 Hz halfway. Both ends
    // must be above 0 for the ratio to work.
    const float f = tone.from * std::pow(tone.to / tone.from, t / tone.seconds);
    // The phase is accumulated because the frequency changes with each sample; sin(2 pi f t) with
    // a moving f would sweep to the wrong pitch.
    phase += kTwoPi * f / static_cast<float>(rate);
    // A short fade at the end so no clip ends in a click.
    const float tail = std::min(1.0f, static_cast<float>(count - i) / (0.004f * rate));
    const float wave = std::sin(phase) + tone.harmonic * std::sin(3 * phase) / 3;
    out[start + i] += tone.amplitude * tail * Envelope(t, tone.attack, tone.decay) * wave;
  }
}

void Add(std::vector<float>& out, int rate, const Noise& noise, std::uint32_t seed) {
  const auto start = static_cast<std::size_t>(noise.delay * rate);
  const auto count = static_cast<std::size_t>(noise.seconds * rate);
  Grow(out, start + count);
  // The multiplication spreads the small neighbouring seeds 1, 2, 3 far apart; unsigned overflow
  // simply wraps.
  std::uint32_t state = seed * 2654435761u + 1;
  float low = 0;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;  // fixed generator: the same clip every time
    // Takes the upper 24 bits, which are the more random ones in such a generator and fit a float
    // exactly, and maps them to -1 up to just under 1.
    const float white = static_cast<float>(state >> 8) / static_cast<float>(1 << 24) * 2 - 1;
    // The two weights sum to 1, so the result stays within the range of the input. A higher smooth
    // also makes the noise quieter, not just duller.
    low = noise.smooth * low + (1 - noise.smooth) * white;
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    // At 44100 Hz the fade covers about 176 samples, and the last one is scaled to roughly 0.006.
    const float tail = std::min(1.0f, static_cast<float>(count - i) / (0.004f * rate));
    out[start + i] += noise.amplitude * tail * Envelope(t, 0.002f, noise.decay) * low;
  }
}

// Scales the whole clip by one factor, so the balance of its layers survives: a peak of 1.2 gives
// about 0.79. Clips at or below 0.95 are left as they are, never boosted.
ClipSamples Finish(std::vector<float> samples) {
  float peak = 0;
  for (float s : samples)
    peak = std::max(peak, std::fabs(s));
  if (peak > 0.95f) {
    for (float& s : samples)
      s *= 0.95f / peak;
  }
  return std::make_shared<const std::vector<float>>(std::move(samples));
}

// Pitch moves only the tones; noise layers differ between variants by seed alone. An unknown role
// gives null.
ClipSamples Variant(std::string_view role, int rate, float pitch, std::uint32_t seed) {
  namespace roles = engine::sound_roles;
  std::vector<float> out;
  if (role == roles::kWrongMatch) {
    Add(out, rate, Tone{220 * pitch, 200 * pitch, 0.1f, 0.005f, 6, 0.6f, 0.45f, 0});
    // Starts 10 ms after the first tone has ended, for a clip of 0.27 s in total.
    Add(out, rate, Tone{175 * pitch, 150 * pitch, 0.16f, 0.005f, 6, 0.6f, 0.45f, 0.11f});
  } else if (role == roles::kDestroy) {
    Add(out, rate, Noise{0.06f, 45, 0.3f, 0.35f, 0}, seed);
    Add(out, rate, Tone{900 * pitch, 1500 * pitch, 0.14f, 0.002f, 22, 0, 0.5f, 0});
  } else if (role == roles::kDrop) {
    Add(out, rate, Tone{160 * pitch, 70 * pitch, 0.16f, 0.002f, 18, 0.2f, 0.6f, 0});
    Add(out, rate, Noise{0.02f, 120, 0.6f, 0.2f, 0}, seed);
  } else if (role == roles::kTimeOut) {
    Add(out, rate, Tone{1200 * pitch, 1200 * pitch, 0.06f, 0.001f, 60, 0, 0.45f, 0});
    Add(out, rate, Tone{2400 * pitch, 2400 * pitch, 0.04f, 0.001f, 90, 0, 0.15f, 0});
  } else if (role == roles::kColorBombExpl) {
    Add(out, rate, Noise{0.5f, 7, 0.93f, 0.9f, 0}, seed);
    Add(out, rate, Tone{90 * pitch, 40 * pitch, 0.45f, 0.004f, 6, 0.3f, 0.6f, 0});
  } else if (role == roles::kAppearStipedColorBomb) {
    Add(out, rate, Tone{400 * pitch, 1600 * pitch, 0.3f, 0.02f, 4, 0.3f, 0.4f, 0});
  } else if (role == roles::kStrippedExplosion) {
    Add(out, rate, Tone{1800 * pitch, 300 * pitch, 0.25f, 0.002f, 8, 0.4f, 0.4f, 0});
    Add(out, rate, Noise{0.2f, 14, 0.5f, 0.3f, 0}, seed);
  } else if (role == roles::kStar) {
    Add(out, rate, Tone{1320 * pitch, 1320 * pitch, 0.4f, 0.002f, 9, 0, 0.35f, 0});
    Add(out, rate, Tone{1760 * pitch, 1760 * pitch, 0.4f, 0.002f, 9, 0, 0.3f, 0.08f});
  } else {
    return nullptr;
  }
  return Finish(std::move(out));
}

}  // namespace

std::vector<ClipSamples> SynthesizeRole(std::string_view role, int sampleRate) {
  // A few pitches per role, so that a cascade of the same sound does not drone.
  static constexpr std::array<float, 3> kPitches = {1.0f, 1.12f, 0.9f};
  std::vector<ClipSamples> variants;
  for (std::size_t i = 0; i < kPitches.size(); ++i) {
    ClipSamples clip = Variant(role, sampleRate, kPitches[i], static_cast<std::uint32_t>(i + 1));
    // A null clip means the role is unknown, whatever the pitch, so the whole result is empty.
    if (!clip)
      return {};
    variants.push_back(std::move(clip));
  }
  return variants;
}

std::vector<float> SynthesizeMusicLoop(int rate) {
  // Four gentle chords of two seconds each; every note swells and fades inside its
  // chord, so the loop's ends are silent and join without a click.
  static constexpr std::array<std::array<float, 3>, 4> kChords = {{{261.63f, 329.63f, 392.00f},
                                                                   {220.00f, 261.63f, 329.63f},
                                                                   {174.61f, 220.00f, 261.63f},
                                                                   {196.00f, 246.94f, 293.66f}}};
  constexpr float kChordSeconds = 2.0f;
  const auto chordSamples = static_cast<std::size_t>(kChordSeconds * rate);
  std::vector<float> out(chordSamples * kChords.size(), 0.0f);
  for (std::size_t c = 0; c < kChords.size(); ++c) {
    for (std::size_t n = 0; n < kChords[c].size(); ++n) {
      const float f = kChords[c][n];
      for (std::size_t i = 0; i < chordSamples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Half a sine over the chord, 0 at its start and 1 after one second. It is squared below,
        // which also flattens the slope at both ends.
        const float swell = std::sin(std::numbers::pi_v<float> * t / kChordSeconds);
        // Each note of the chord leans forward in turn, a slow and smooth arpeggio.
        const float lean = 1 + 0.3f * std::sin(kTwoPi * (t / 0.5f + static_cast<float>(n) / 3));
        // A note peaks at no more than 0.12 * 1.3 = 0.156, so three together stay under 0.47 and
        // need no limiter.
        out[c * chordSamples + i] += 0.12f * swell * swell * lean * std::sin(kTwoPi * f * t);
      }
    }
  }
  return out;
}

}  // namespace duomatch::render
