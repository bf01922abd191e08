#pragma once
// What the presentation asks of the match: leaving the table, opening a player's profile
// on the host, and telling the host a changed music or sound preference. The match
// controller implements it and registers it while it lives; without one nothing is asked.
// Main thread.

#include <string>

#include "engine/service.h"

namespace duomatch {

class MatchCommands {
 public:
  virtual ~MatchCommands() = default;
  // "Please wait...", the leave request, and no local move from then on.
  virtual void LeaveTable() = 0;
  virtual void SendCallToOpenUserProfile(const std::string& uid) = 0;
  // Each tells the host when there is one.
  virtual void updateMusicPref(bool value) = 0;
  virtual void updateSoundPref(bool value) = 0;

  static inline engine::Service<MatchCommands> Current{"match commands"};
};

}  // namespace duomatch
