/*
 * Resets the class-wide match values and hands the player's id over as a shared, unchanging
 * string.
 */
#include "board/game_properties.h"

namespace duomatch {

void GameProperties::ResetStatics() {
  skipsOfPlayers.clear();
  scoreForPlayers.fill(0);
  levelJson.clear();
  SLOW_TABLE_TIMER.store(0);
  skew.store(0);
  currTurnIndex = 0;
}

std::string GameProperties::myUid() const {
  std::shared_ptr<const std::string> uid = myUid_.Load();
  // A null shared value reads as an empty string.
  return uid ? *uid : std::string();
}

void GameProperties::SetMyUid(std::string uid) {
  myUid_.Store(std::make_shared<const std::string>(std::move(uid)));
}

}  // namespace duomatch
