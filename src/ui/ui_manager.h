#pragma once
// The heads-up display around the board: loading overlay, turn clock, moves left and
// the two seat panels.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"

namespace duomatch {

class Player;
class PlayerView;
class TurnTimer;

class UIManager : public engine::Component {
 public:
  bool loadingMenuShown = false;
  std::string loadingText;
  TurnTimer* turnTimer = nullptr;
  std::string moves_left;
  PlayerView* myPlayer = nullptr;
  PlayerView* opponent = nullptr;
  bool isUILerpCompleted = false;

  void ShowLoadingMenu(bool value, const std::string& text);
  void UpdateTimer(float time, float nudgeTime, bool show);
  void ShowTurnTimer(bool show);
  void OnNewPlayerAdded(Player& player);
  void UpdateTotalMoveCounts(Player& player);
  // Slides the HUD's parts in; marks the motion complete when the first part arrives.
  void LerpGameUiToNormal();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::ScopedSubscription newPlayerSubscription_;
  std::vector<engine::ScopedSubscription> moveCountSubscriptions_;
};

}  // namespace duomatch
