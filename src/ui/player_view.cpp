/*
 * Keeps one seat's panel in step with its Player through the events subscribed in SetPlayer. Name
 * updates also refresh the mover label and request the picture, which loads at once or, if the
 * panel is inactive, in OnEnable. Score changes run as a tween from the number on display. Update
 * sleeps between language notices and rewrites only the mover label.
 */
#include "ui/player_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/custom_log.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/text_format.h"
#include "engine/ui.h"
#include "i18n/language_translator.h"
#include "match/match_commands.h"
#include "match/player.h"
#include "ui/alpha_adjuster.h"
#include "ui/skips_view.h"

namespace duomatch {

namespace {

// Bytes that begin a UTF-8 character (anything but a continuation byte), so that a name
// is never cut inside a character.
bool StartsCharacter(char byte) {
  // Continuation bytes have the top bits 10. In the two-byte character C3 A9, C3 masks to C0 and
  // counts, while A9 masks to 80 and does not.
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (char byte : text)
    count += StartsCharacter(byte) ? 1 : 0;
  return count;
}

// The first `characters` characters of `text`.
std::string_view Prefix(std::string_view text, std::size_t characters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Cuts where the first unwanted character starts, so the last kept one retains all its bytes.
    // With 2 characters of a text whose second takes two bytes, the cut falls at index 3.
    if (StartsCharacter(text[i]) && seen++ == characters)
      return text.substr(0, i);
  }
  return text;
}

}  // namespace

void PlayerView::OnEnable() {
  if (engine::Button* button = info_button.get())
    infoClick_ = engine::ScopedSubscription(button->onClick, [this] { ShowSkips(); });
  if (startLoadingProfile)
    LoadProfilePicture();
  language_.Start(*this);
}

void PlayerView::OnDisable() {
  infoClick_.Reset();
  language_.Stop();
}

// TakeChange stands first in the condition, so a notice is consumed even when no label has been
// written; CheckAsleep aborts if one is left waiting.
void PlayerView::Update() {
  // The mover label is worded per language, not by one key, so it is written anew.
  if (language_.TakeChange() && moverShown_ && player != nullptr)
    UpdateMoverText(*player);
  SleepUpdate();  // until the next language notice
}

void PlayerView::CheckAsleep() {
  if (language_.Missed(*this)) {
    std::fprintf(stderr, "seat panel '%s' rests with a language notice to take\n",
                 gameObject().name().c_str());
    std::abort();
  }
}

void PlayerView::Start() {
  if (engine::Button* button = profile_button.get())
    profileClick_ = engine::ScopedSubscription(button->onClick, [this] { OnProfileClick(); });
}

void PlayerView::OnDestroy() {
  // A picture still loading has no panel to go to any more.
  if (fetch_)
    engine::CurrentImageFetcher().Cancel(*fetch_);
  fetch_.reset();
}

void PlayerView::SetPlayer(Player& bound) {
  player = &bound;
  // Drops the callbacks of a player bound earlier. Binding itself writes nothing to the labels;
  // they change with the player's next events.
  playerSubscriptions_.clear();
  playerSubscriptions_.emplace_back(bound.OnPlayerNameUpdated, [this](Player& p) { SetName(p); });
  playerSubscriptions_.emplace_back(bound.OnScoreUpdated, [this](Player& p) { UpdateScore(p); });
  playerSubscriptions_.emplace_back(bound.OnSkipsUpdated,
                                    [this](Player& p) { UpdatePlayerSkips(p); });
}

void PlayerView::SetName(Player& named) {
  // The own panel keeps the name the scene gives it.
  if (!named.IsMyPlayer()) {
    if (engine::TextLabel* label = name_text.get())
      label->text = GetEllipsedText(named.name());
  }
  // Set before the activity test, so an inactive panel keeps the request for OnEnable.
  startLoadingProfile = true;
  if (gameObject().activeInHierarchy())
    LoadProfilePicture();
  UpdateMoverText(named);
}

std::string PlayerView::GetEllipsedText(const std::optional<std::string>& text) const {
  if (!text)
    return "";
  // A negative limit becomes 0 before the cast; cast directly, it would turn into a huge unsigned
  // number and no name would be shortened.
  const std::size_t limit = static_cast<std::size_t>(std::max(CharLimit, 0));
  if (CountCharacters(*text) <= limit)
    return *text;
  // A limit of 3 or less leaves room for the dots only.
  const std::size_t kept = limit > 3 ? limit - 3 : 0;
  // With a limit of 9, a name of 10 characters keeps its first 6 plus the dots, 9 in all.
  return std::string(Prefix(*text, kept)) + "...";
}

void PlayerView::UpdateMoverText(const Player& mover) {
  const bool first = mover.seatIndex == 0;
  if (!LanguageTranslator::Instance().isEnglish()) {
    // If no translation is found, the label keeps its present text.
    auto translated = LanguageTranslator::Instance().TranslateToCurrentLanguage(
        first ? "First Mover" : "Second Mover");
    if (engine::TextLabel* label = mover_text.get(); label != nullptr && translated)
      label->text = *translated;
    // The translation has no superscript; one left from English would stand beside it.
    if (engine::TextLabel* high = mover_text_high.get())
      high->text.clear();
  } else {
    // The gap in the text is where the superscript sits.
    if (engine::TextLabel* label = mover_text.get())
      label->text = first ? engine::Format("{0}{1} Mover", 1, "  ")
                          : engine::Format("{0}{1} Mover", 2, "   ");
    if (engine::TextLabel* high = mover_text_high.get())
      high->text = first ? "st" : "nd";
  }
  // Applies in every language: with startMargin 10, the first seat gets 10 and the second 6.
  if (engine::TextLabel* high = mover_text_high.get())
    high->margin.left = first ? startMargin : startMargin - kSecondMoverMarginShift;
  // From now on Update may rewrite the label when the language changes.
  moverShown_ = true;
}

void PlayerView::UpdateScore(Player& scored) {
  // Stops the running count so that two tweens never write the label together. The new one starts
  // from currentScore: if 12 is showing when the score becomes 30, it counts from 12 to 30.
  scoreTween_.Cancel();
  engine::ObjectRef<PlayerView> self(this);
  scoreTween_ = gameObject().scene().tweens().Value(
      static_cast<float>(currentScore), static_cast<float>(scored.score()), kScoreSeconds,
      [self](float value) {
        PlayerView* live = self.get();
        if (live == nullptr)
          return;
        // The cast drops the fraction, so 12.9 still shows as 12.
        live->currentScore = static_cast<std::int32_t>(value);
        if (engine::TextLabel* label = live->score_text.get())
          label->text = std::to_string(live->currentScore);
      },
      &gameObject());
}

void PlayerView::UpdatePlayerSkips(Player& skipped) {
  SkipsView* dots = _skips.get();
  if (dots == nullptr)
    return;
  dots->SetSkips(skipped.skips(), skipped.IsMyPlayer());
  dots->ShowSkips();
}

void PlayerView::SetActiveMover() {
  SetFade(kActiveAlpha);
}

void PlayerView::SetInactiveMover() {
  SetFade(kInactiveAlpha);
}

void PlayerView::SetFade(float alpha) {
  for (const auto& ref : alphaAdjusters) {
    if (AlphaAdjuster* fade = ref.get())
      fade->SetAlpha(alpha);
  }
}

void PlayerView::ShowSkips() {
  if (SkipsView* dots = _skips.get())
    dots->ShowSkips();
}

void PlayerView::OnProfileClick() {
  // Logged before the null test, so a click without a bound player leaves an entry with an empty
  // id.
  CustomLog::Log("On Profile Click " + (player != nullptr ? player->uid : std::string()),
                 LogType::debug);
  if (player == nullptr)
    return;
  if (MatchCommands* match = MatchCommands::Current.get())
    match->SendCallToOpenUserProfile(player->uid);
}

void PlayerView::LoadProfilePicture() {
  // Cleared even when there is nothing to fetch, so enabling the panel again does not retry until
  // SetName asks anew.
  startLoadingProfile = false;
  if (player == nullptr || player->profileUrl.empty())
    return;
  engine::ImageFetcher& fetcher = engine::CurrentImageFetcher();
  // Replaces a load still under way, so an older picture cannot arrive later and overwrite the
  // newer one.
  if (fetch_)
    fetcher.Cancel(*fetch_);
  // The result may come after the panel is destroyed, so the callback holds a reference it can
  // test instead of a bare this.
  engine::ObjectRef<PlayerView> self(this);
  fetch_ = fetcher.Fetch(player->profileUrl, [self](const engine::FetchedImage& result) {
    if (PlayerView* live = self.get())
      live->OnPictureFetched(result);
  });
}

void PlayerView::OnPictureFetched(const engine::FetchedImage& result) {
  // The load is over whether it succeeded or not; forgetting its id keeps LoadProfilePicture and
  // OnDestroy from cancelling it later.
  fetch_.reset();
  // On failure the present picture stays and the holder is not switched on.
  if (!result.ok) {
    CustomLog::Log(result.error, LogType::debug);
    return;
  }
  // The renderer finds a downloaded picture by the address it came from.
  if (engine::Image* image = profile_image.get())
    image->sprite = result.url;
  if (engine::GameObject* holder = profile_Holder.get())
    holder->SetActive(true);
}

}  // namespace duomatch
