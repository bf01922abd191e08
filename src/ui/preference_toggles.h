#pragma once
// What the exit dialog's switches flip: the stored music, sound and vibration
// preferences. Each stores the opposite of the stored value (written to disk at once);
// music and sound then tell the host, when there is one. Main thread only.

namespace duomatch {

// Returns the new state.
bool ToggleMusicPreference();
bool ToggleSoundPreference();
bool ToggleVibrationPreference();

}  // namespace duomatch
