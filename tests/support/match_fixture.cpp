/*
 * Builds a match scene on test ports, ticks it by hand and speaks to it through the listener it
 * gave the recording host. The ports are in place before the scene is built and outlast it in
 * TearDown.
 */
#include "support/match_fixture.h"

#include "board/game_properties.h"
#include "engine/custom_log.h"
#include "host/game_event_handler.h"
#include "host/vexel_thread.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"

namespace duomatch::testing {

void ResetModuleStatics() {
  GameProperties::ResetStatics();
  CustomLog::isLogginEnabled.store(true);
  GameEventHandler::isApplicationPaused.store(false);
  VexelThread::ClearALlQueueOnPause();
  LanguageTranslator::Instance().languageKey.store(1);
}

void MatchFixture::BuildScene(bool withHost) {
  scene_.reset();
  // Listener returns the first one recorded, so calls from an earlier scene must go or it would
  // find that scene's listener.
  host_.Clear();
  ResetModuleStatics();
  engine::SetPrefStore(&prefs_);
  SetCurrentHostActivity(withHost ? &host_ : nullptr);
  scene_ = std::make_unique<engine::Scene>();
  objects_ = BuildMatchScene(*scene_);
}

void MatchFixture::TearDown() {
  // The scene goes first, while the host and preference store its objects may use are still
  // installed.
  scene_.reset();
  SetCurrentHostActivity(nullptr);
  engine::SetPrefStore(nullptr);
  ResetModuleStatics();
}

void MatchFixture::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    // Clock and scene move by the same step, which keeps their times together.
    clock_.clock().Advance(1.0 / 60);
    scene_->Tick(1.0 / 60);
  }
}

GameplayVexelListener* MatchFixture::Listener() const {
  for (const HostCall& call : host_.CallsTo("setVexelCallback")) {
    if (!call.args.empty()) {
      if (auto* listener = std::get_if<GameplayVexelListener*>(&call.args[0]))
        return *listener;
    }
  }
  return nullptr;
}

void MatchFixture::SendParams(const std::string& uid, const std::string& lang) {
  GameplayVexelListener* listener = Listener();
  ASSERT_NE(listener, nullptr);
  listener->setGamePlayParams(uid, 0, 15, lang, true, true, true, 30);
}

void MatchFixture::SendEvent(std::int32_t code, const std::string& json) {
  GameplayVexelListener* listener = Listener();
  ASSERT_NE(listener, nullptr);
  listener->javaToVexelGamePlaySocketEvent(code, json);
}

}  // namespace duomatch::testing
