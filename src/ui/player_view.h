#pragma once
// One seat's panel on the HUD, bound to that seat's Player for the whole match: name
// (the opponent's, shortened), picture, animated score, first/second-mover label,
// missed-turn dots, and the fade that marks the seat that waits. Works with any of its
// scene parts missing. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/image_fetch.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "i18n/language_watch.h"

namespace duomatch {

namespace engine {
class Button;
class Image;
class TextLabel;
}  // namespace engine

class AlphaAdjuster;
class Player;
class SkipsView;

class PlayerView : public engine::Component {
 public:
  static constexpr float kActiveAlpha = 1.0f;
  static constexpr float kInactiveAlpha = 0.3f;
  static constexpr double kScoreSeconds = 0.5;
  // The superscript of the second seat's label sits this much further left.
  static constexpr float kSecondMoverMarginShift = 4;

  engine::ObjectRef<engine::GameObject> profile_Holder;
  engine::ObjectRef<engine::Image> profile_image;
  engine::ObjectRef<engine::TextLabel> name_text;
  engine::ObjectRef<engine::TextLabel> score_text;
  engine::ObjectRef<engine::TextLabel> mover_text;
  engine::ObjectRef<engine::TextLabel> mover_text_high;
  engine::ObjectRef<engine::Button> info_button;
  engine::ObjectRef<engine::Button> profile_button;
  engine::ObjectRef<SkipsView> _skips;
  std::vector<engine::ObjectRef<AlphaAdjuster>> alphaAdjusters;
  // Left margin of the superscript for the first seat (canvas units).
  float startMargin = 0;
  // The score shown; follows the player's score over kScoreSeconds.
  std::int32_t currentScore = 0;
  // Names longer than this many characters are shortened.
  std::int32_t CharLimit = 9;
  // The bound player; it outlives the panel's use of it (the controller owns it).
  Player* player = nullptr;
  // A picture load waits for the panel to be active.
  bool startLoadingProfile = false;

  // Binds the panel and follows the player's name, score and skips.
  void SetPlayer(Player& bound);
  void SetName(Player& named);
  void UpdateScore(Player& scored);
  void UpdatePlayerSkips(Player& skipped);
  void UpdateMoverText(const Player& mover);
  // "" for none; beyond CharLimit characters (code points), the first CharLimit - 3
  // followed by "...".
  std::string GetEllipsedText(const std::optional<std::string>& text) const;

  void SetActiveMover();
  void SetInactiveMover();
  void ShowSkips();
  void OnProfileClick();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void CheckAsleep() override;
  void OnDestroy() override;

 private:
  void LoadProfilePicture();
  void OnPictureFetched(const engine::FetchedImage& result);
  void SetFade(float alpha);

  std::vector<engine::ScopedSubscription> playerSubscriptions_;
  engine::ScopedSubscription infoClick_;
  engine::ScopedSubscription profileClick_;
  engine::TweenHandle scoreTween_;
  std::optional<engine::FetchId> fetch_;
  LanguageWatch language_;
  // The mover label has been written for the bound player.
  bool moverShown_ = false;
};

}  // namespace duomatch
