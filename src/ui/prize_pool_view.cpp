/*
 * Turns the amounts of a table info into label texts and fits the two payout boxes to the longer
 * text. The panel listens from OnEnable to OnDisable, and each info runs through OnGtiReceived:
 * format, show, then measure. Labels, boxes and the mover are looked up at each use, because the
 * scene may lack them.
 */
#include "ui/prize_pool_view.h"

#include <algorithm>
#include <charconv>

#include "engine/canvas.h"
#include "engine/ui.h"
#include "host/game_event_handler.h"
#include "host/records.h"
#include "ui/rect_lerper.h"

namespace duomatch {

namespace {

void Show(const engine::ObjectRef<engine::TextLabel>& label, const std::string& text) {
  if (engine::TextLabel* live = label.get())
    live->text = text;
}

}  // namespace

std::string PrizePoolView::AmountText(float amount) {
  char text[32];
  // to_chars writes no terminator, so the text ends at result.ptr. 32 characters are enough for
  // any float in its shortest form.
  const auto result = std::to_chars(text, text + sizeof text, amount);
  return std::string(text, result.ptr);
}

void PrizePoolView::OnEnable() {
  gtiSubscription_ = engine::ScopedSubscription(GameEventHandler::OnGtiReceived,
                                                [this](const GTI& gti) { OnGtiReceived(gti); });
}

void PrizePoolView::OnDisable() {
  gtiSubscription_.Reset();
}

void PrizePoolView::OnGtiReceived(const GTI& gti) {
  const Data& table = gti.data;
  const std::string winner = AmountText(table.payoutDistribution.first);
  const std::string runnerUp = AmountText(table.payoutDistribution.second);
  Show(prizePool, AmountText(table.pv));
  Show(entryFee, AmountText(table.bv));
  Show(winningAmount, winner);
  Show(runnerUpAmmount, runnerUp);

  // The longer text decides for both boxes: "1250.75" and "500" give 7 characters, 2 more than
  // fit, so 40 units are added.
  const int longer = static_cast<int>(std::max(winner.size(), runnerUp.size()));
  const int extra = longer - kFittingCharacters;
  engine::RectTransform* winning = winningRect.get();
  if (extra <= 0 || winning == nullptr)
    return;
  const float width = winning->rect().width + kWidthPerCharacter * static_cast<float>(extra);
  winning->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
  // The runner-up's box takes the winner's new width, not one of its own.
  if (engine::RectTransform* second = runnerUpRect.get())
    second->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
}

void PrizePoolView::ExpanPanel() {
  if (RectLerper* lerper = rectLerper.get())
    lerper->TranslateToTarget();
}

void PrizePoolView::ClosePanel() {
  if (RectLerper* lerper = rectLerper.get())
    lerper->TranslateToDefault();
}

}  // namespace duomatch
