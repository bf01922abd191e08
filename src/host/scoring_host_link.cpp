/*
 * Connects scoring to the host's game events and to the players shown on the two HUD panels.
 * Subscribing wraps the scoring handlers, turning table info into plain point values and a Player
 * into a side and a score, and hands back one unsubscriber per event. Score writes go the other
 * way, through the HUD to the Player it shows, and do nothing when no player is shown.
 */
#include "host/scoring_host_link.h"

#include "host/game_event_handler.h"
#include "match/candy_board.h"
#include "match/hud_port.h"
#include "match/player.h"

namespace duomatch {

namespace {

// The player the local (true) or the opponent's (false) panel shows, or nullptr.
Player* PanelPlayer(bool mine) {
  const CandyBoard* board = CandyBoard::Singelton.get();
  const HudPort* hud = board != nullptr ? board->hud() : nullptr;
  return hud != nullptr ? hud->ShownPlayer(mine) : nullptr;
}

class Link final : public ScoringLink {
 public:
  std::vector<std::function<void()>> Subscribe(ScoringHandlers handlers) override {
    std::vector<std::function<void()>> unsubscribers;
    // The events are static members of GameEventHandler, so the reference held by each
    // unsubscriber stays valid after this call.
    auto hold = [&unsubscribers](auto& event, auto handler) {
      const engine::SubscriptionId id = event.Subscribe(std::move(handler));
      unsubscribers.push_back([&event, id] { event.Unsubscribe(id); });
    };
    hold(GameEventHandler::OnGtiReceived, [on = std::move(handlers.onGtiReceived)](const GTI& gti) {
      on(TablePoints{.normalCandyScore = gti.data.nlsc,
                     .specialCandyScore = gti.data.spsc,
                     .specialCandyColor = gti.data.scc});
    });
    hold(GameEventHandler::onScoreReceived,
         [on = std::move(handlers.onScoreReceived)](Player& player) {
           on(player.IsMyPlayer(), player.score());
         });
    hold(GameEventHandler::OnNewTurnBegin, std::move(handlers.onNewTurnBegin));
    return unsubscribers;
  }

  void SetPanelLocalScore(bool mine, std::int32_t score) override {
    if (Player* player = PanelPlayer(mine))
      player->localScore = score;
  }

  void SetPanelScore(bool mine, std::int32_t score) override {
    if (Player* player = PanelPlayer(mine))
      player->SetScore(score);
  }
};

}  // namespace

ScoringLink& ScoringHostLink() {
  static Link link;
  return link;
}

}  // namespace duomatch
