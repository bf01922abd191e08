#pragma once
// One seat's panel on the HUD, bound to that seat's Player for the whole match.

#include "engine/component.h"

namespace duomatch {

class Player;

class PlayerView : public engine::Component {
 public:
  Player* player = nullptr;
  void SetPlayer(Player& bound) { player = &bound; }
};

}  // namespace duomatch
