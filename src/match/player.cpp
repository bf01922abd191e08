/*
 * Keeps a seat's name and figures and tells the subscribers when one changes. The match's limit
 * and the local seat come from the current MatchPort.
 */
#include "match/player.h"

#include "engine/text_format.h"

#include "engine/custom_log.h"
#include "items/match_port.h"

namespace duomatch {

void Player::SetName(const std::string& value) {
  CustomLog::Log(engine::Format("Setting Player Name {0} for SI {1}", value, seatIndex),
                 LogType::debug);
  // Compared before the name is overwritten; an unset or empty old name always counts as changed.
  const bool changed = !Name.has_value() || Name->empty() || *Name != value;
  Name = value;
  if (changed)
    OnPlayerNameUpdated.Raise(*this);
}

void Player::SetScore(std::int32_t value) {
  if (value == Score)
    return;
  // Stored before raising, so that handlers read the new score.
  Score = value;
  OnScoreUpdated.Raise(*this);
}

void Player::SetSkips(std::int32_t value) {
  if (value == Skips)
    return;
  Skips = value;
  OnSkipsUpdated.Raise(*this);
}

void Player::SetMoveCount(std::int32_t value) {
  if (value == MoveCount)
    return;
  MoveCount = value;
  OnPlayerMoveCountUpdated.Raise(*this);
}

std::optional<std::int32_t> Player::movesLeft() const {
  const MatchPort* match = MatchPort::Current;
  if (match == nullptr)
    return std::nullopt;
  // With a limit of 20, 21 moves made give -1.
  return match->totalMovesCount() - MoveCount;
}

bool Player::IsMyPlayer() const {
  const MatchPort* match = MatchPort::Current;
  return match != nullptr && seatIndex == match->selfSeatIndex();
}

}  // namespace duomatch
