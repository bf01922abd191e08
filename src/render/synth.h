#pragma once
// The game's sounds, synthesised: a few short clips per sound role (sine sweeps and
// filtered noise under envelopes) and a soft looping tune for the music. Mono samples in
// -1..1. Pure functions, no audio device needed.

#include <memory>
#include <string_view>
#include <vector>

namespace duomatch::render {

inline constexpr int kSampleRate = 44100;

using ClipSamples = std::shared_ptr<const std::vector<float>>;

// The variants of a role's clip; empty for a role the game does not have.
std::vector<ClipSamples> SynthesizeRole(std::string_view role, int sampleRate = kSampleRate);

// A loop that joins its end to its start without a click.
std::vector<float> SynthesizeMusicLoop(int sampleRate = kSampleRate);

}  // namespace duomatch::render
