#pragma once
// One warning per subject for the whole process: a missing picture or font is reported
// the first time it is drawn, not on every frame. Thread-safe.

#include <string_view>

namespace duomatch::render {

// Writes `message` to the platform log at warning level unless `subject` was warned of
// before; returns whether it wrote.
bool WarnOnce(std::string_view subject, std::string_view message);

// Forgets the subjects warned of (tests).
void ResetWarnings();

}  // namespace duomatch::render
