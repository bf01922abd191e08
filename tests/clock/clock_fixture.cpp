/*
 * Wires one scene per test and moves its time by hand. SetUp first puts the shared state in place
 * (module statics, language, turn length, preference store, sound player), then builds the objects
 * that may read it, and TearDown undoes this in reverse. Tests call SeatPlayers before StartTurn,
 * because StartTurn compares the turn's seat with the local seat index set there. After that,
 * Frame and Run carry the clock and the scene forward together.
 */
#include "clock/clock_fixture.h"

#include "board/game_properties.h"
#include "clock/turn_timer.h"
#include "host/controller_host_link.h"
#include "host/game_event_handler.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"
#include "support/match_fixture.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch::testing {

void ClockFixture::SetUp() {
  ResetModuleStatics();
  // The clock tests read English texts unless they choose another language.
  LanguageTranslator::Instance().languageKey.store(0);
  GameProperties::SLOW_TABLE_TIMER.store(kTurnLength);
  engine::SetPrefStore(&prefs_);
  engine::SetSoundPlayer(&sound_);
  scene_ = std::make_unique<engine::Scene>();

  HostLink::Current.Register(&ControllerHostLink());
  board_ = &scene_->CreateObject("CandyBoard").AddComponent<CandyBoard>();
  handler_ = &scene_->CreateObject("GameEventHandler").AddComponent<GameEventHandler>();
  board_->gameEventHandler = handler_;

  canvas_ = &scene_->CreateObject("Canvas");
  ui_ = &canvas_->AddComponent<UIManager>();
  ui_->myPlayer = &scene_->CreateObject("MyPlayer", canvas_).AddComponent<PlayerView>();
  ui_->opponent = &scene_->CreateObject("Opponent", canvas_).AddComponent<PlayerView>();
  handler_->uiManager = ui_;
  handler_->hud = ui_;
  timer_ = &BuildTurnTimer(*scene_, *canvas_, *handler_, kSettings);
  ui_->turnTimer = timer_;
  // Let every component start before a test begins.
  Frame(1.0 / 60);
}

void ClockFixture::TearDown() {
  // The scene goes first, while the sound player and preference store that its components may use
  // are still registered.
  scene_.reset();
  engine::SetSoundPlayer(nullptr);
  engine::SetPrefStore(nullptr);
  ResetModuleStatics();
}

void ClockFixture::Frame(double dt) {
  // The clock moves before the tick, so components see a time that already includes this frame.
  clock_.clock().Advance(dt);
  scene_->Tick(dt);
}

void ClockFixture::Run(double seconds, double dt) {
  // Rounds to the nearest whole frame: 1.99 s at 60 frames a second is 119.4, so 119 frames run.
  const int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i)
    Frame(dt);
}

void ClockFixture::SeatPlayers(int totalMoves) {
  board_->Game.selfSeatIndex = 0;
  board_->Game.totalMovesCount = totalMoves;
  board_->InitPlayers();
  // Binding follows InitPlayers; at() throws if a seat has no player.
  ui_->myPlayer->SetPlayer(board_->players.at(0));
  ui_->opponent->SetPlayer(board_->players.at(1));
}

void ClockFixture::StartTurn(int seat, int seconds, float nudgeTime) {
  GameProperties::currTurnIndex = seat;
  turnStartReal_ = clock_.clock().RealSeconds();
  ui_->UpdateTimer(static_cast<float>(seconds), nudgeTime, true,
                   seat == board_->Game.selfSeatIndex);
  board_->SetGameStatus(seat == board_->Game.selfSeatIndex ? GameState::Playing
                                                           : GameState::WaitingForNextTurn);
}

double ClockFixture::SinceTurnStart() {
  return clock_.clock().RealSeconds() - turnStartReal_;
}

std::string ClockFixture::Caption() {
  return LanguageTranslator::Instance().TranslateToCurrentLanguage("Time Left").value_or("");
}

GameState ClockFixture::status() const {
  return board_->gameStatus();
}

}  // namespace duomatch::testing
