/*
 * Turns match figures and stored preferences into the text of one label. Enabling starts a
 * coroutine that calls Refresh in a loop, and disabling stops it through the stored handle.
 * Refresh hands over to one Show method by the object's name, with seat 0 for the plain names and
 * seat 1 for the "SecondPlayer" ones. Nothing is written unless Awake found a label and a match is
 * current.
 */
#include "clock/counter.h"

#include <string>

#include "board/game_properties.h"
#include "board/level_data.h"
#include "engine/game_object.h"
#include "engine/prefs_manager.h"
#include "engine/text_format.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "items/match_port.h"

namespace duomatch {

namespace {

constexpr const char* kOpenLevelKey = "OpenLevel";
constexpr const char* kScoreKeyPrefix = "Score";

}  // namespace

void Counter::Awake() {
  txt = gameObject().GetComponent<engine::TextLabel>();
}

void Counter::OnEnable() {
  refreshing_ = StartCoroutine(RefreshLoop());
}

void Counter::OnDisable() {
  // Disabling the component alone would not stop its task.
  refreshing_.Stop();
}

engine::Task Counter::RefreshLoop() {
  for (;;) {
    // The loop keeps running without a label, so one assigned to txt later is picked up on the
    // next pass.
    if (txt != nullptr)
      Refresh();
    co_await engine::WaitForSeconds(kRefreshSeconds);
  }
}

void Counter::Refresh() {
  // Looked up again on each pass, so no pointer to the match is held across the wait.
  const MatchPort* board = MatchPort::Current.get();
  if (txt == nullptr || board == nullptr)
    return;
  // Names must match exactly, including case; with any other name the text stays as it is.
  const std::string& name = gameObject().name();
  if (name == "SkipLimit")
    ShowSkips(*board, 0);
  else if (name == "SecondPlayerSkipLimit")
    ShowSkips(*board, 1);
  else if (name == "Score")
    ShowScore(*board, 0);
  else if (name == "SecondPlayerScore")
    ShowScore(*board, 1);
  else if (name == "Limit")
    ShowMovesLeft(*board, 0);
  else if (name == "SecondPlayerLimit")
    ShowMovesLeft(*board, 1);
  else if (name == "BestScore")
    ShowBestScore();
  else if (name == "Level")
    ShowLevel();
}

void Counter::ShowSkips(const MatchPort& board, int seat) {
  // When the seat has no figures the label keeps its previous text.
  if (const std::optional<SeatFigures> player = board.Seat(seat))
    txt->text = engine::Format("{0}/{1}", player->skips, GameProperties::MAX_SKIPS);
}

void Counter::ShowScore(const MatchPort& board, int seat) {
  if (const std::optional<SeatFigures> player = board.Seat(seat))
    txt->text = std::to_string(player->score);
}

void Counter::ShowMovesLeft(const MatchPort& board, int seat) {
  if (board.limitType() != LIMIT::MOVES)
    return;
  // With 30 total moves and a moveCount of 4 the label reads 25, and it reaches 0 at a moveCount
  // of 29.
  if (const std::optional<SeatFigures> player = board.Seat(seat))
    txt->text = std::to_string(board.totalMovesCount() - player->moveCount - 1);
  // Scale and colour are reset even when the seat gave no figures.
  txt->transform().localScale = engine::Vec3::One();
  txt->color = engine::Color::White();
}

void Counter::ShowBestScore() {
  const std::int32_t level = PrefsManager::GetInt(kOpenLevelKey);
  // The score is stored per level: with level 12 open, the key read is "Score12".
  txt->text =
      "Best score:" + std::to_string(PrefsManager::GetInt(kScoreKeyPrefix + std::to_string(level)));
}

void Counter::ShowLevel() {
  txt->text = std::to_string(PrefsManager::GetInt(kOpenLevelKey));
}

}  // namespace duomatch
