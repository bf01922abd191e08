#pragma once
// The swap of two neighbouring pieces: the drag step turns a drag offset into a
// direction, Switch finds the partner, and the swap task (a frame task of the match
// controller) exchanges the pieces, animates them on fixed steps and commits or undoes
// the move. The operations are members of Item (item.h); this header holds what the
// swap adds around them. Main thread only.
//
// Every swap ends with the status UserTurnFinished, so every move is reported once. A
// turn ends once, too: when the clock runs out on the local turn while the pieces still
// move, the swap that ends afterwards puts its pieces back and reports and counts nothing.
// For pairs of special pieces this module chooses:
// - a valid pair of special pieces goes on like any committed swap (its matches are
//   destroyed, the status is set) instead of stopping after CheckAndChangeTypes;
// - the pair puts no game blocker on the dragged piece: nothing would ever remove it,
//   and the swap itself waits while a blocker exists;
// - a colour bomb's partner moves to the square the bomb left, like any partner;
// - a colour bomb takes itself and every combinable piece of its partner's colour (two
//   bombs: every combinable piece), announced as one match so that they score;
// - a committed swap that destroys nothing (valid only as a bonus pair) starts no fall
//   and so no cascade: it releases the drag block itself, since the board is at rest;
// - after a destruction that nothing falls after, the swap starts the match search
//   itself, so that the turn's activity still ends.

#include <cstdint>

#include "engine/component.h"

namespace duomatch {

// Ordering of a bonus pair (a template component of special pieces): the piece with the
// lower priority is drawn above the other.
class ItemCombineBehaviour : public engine::Component {
 public:
  static constexpr std::int32_t kDefaultPriority = 100;
  std::int32_t priority = kDefaultPriority;
};

namespace swap_settings {
// Length the drag offset must exceed, in world units, before a direction is chosen.
inline constexpr float kDragThreshold = 0.1f;
// Movement fraction per second of game time: each movement lasts 0.2 s.
inline constexpr float kSwapSpeed = 5.0f;
// How far towards the viewer (along -z) the dragged piece and the partner travel.
inline constexpr float kDraggedDepth = 0.3f;
inline constexpr float kPartnerDepth = 0.2f;
// Drawing order of the leading piece of a bonus pair.
inline constexpr std::int32_t kBonusPairOrder = 3;
}  // namespace swap_settings

}  // namespace duomatch
