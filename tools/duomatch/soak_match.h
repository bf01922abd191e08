#pragma once
// One soak match: a generated level played headless through the real module on the
// virtual clock, seat 0 by random drags through the touch input, seat 1 by random swaps
// replayed from move results. A stand-in server deals the events; it cannot model these
// levels, so it takes the board from the module itself and paints the placeholder pieces
// with seeded random colours. The match is watched for a board that does not come to
// rest, a level the module refuses, and errors the module logs.

#include <cstdint>
#include <string>
#include <vector>

#include "level_gen/level_generator.h"

namespace duomatch::tools {

struct SoakMatchOptions {
  std::uint64_t seed = 1;
  levelgen::GenerateOptions level;
  int movesPerSeat = 4;
  int turnSeconds = 15;
  // Game time an event may take to come to rest before the match counts as frozen.
  double maxRestSeconds = 60;
};

enum class SoakOutcome { kAtRest, kFreeze, kRefused, kCrash };

const char* SoakOutcomeName(SoakOutcome outcome);

struct SoakResult {
  SoakOutcome outcome = SoakOutcome::kAtRest;
  // What went wrong, on one line: the refusal's error, the logged error, or what holds
  // the board and after which step.
  std::string detail;
  // For a freeze, what holds the board, in a few words that group freezes of one kind.
  std::string cause;
  int turnsPlayed = 0;
  // Local drags the module answered with no move report (the turn then timed out), as
  // "A-B on turn N".
  std::vector<std::string> dragsWithoutReport;
  // The match as a script for `duomatch host --seed SEED`, up to the failure.
  std::string hostScript;
};

SoakResult PlaySoakMatch(const levelgen::GeneratedLevel& level, const SoakMatchOptions& options);

}  // namespace duomatch::tools
