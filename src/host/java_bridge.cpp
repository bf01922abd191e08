/*
 * Carries traffic both ways between the host activity and the match. Incoming calls store settings
 * and raise events, or pass event JSON on to the GameEventHandler; they run on the host's thread,
 * so the numeric settings go into atomics. Outgoing methods pack their arguments in the order the
 * host method takes them and leave through Call. An activity must be set before a bridge is built,
 * and the gate must be open before the host's calls get through.
 */
#include "host/java_bridge.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>

#include "board/game_properties.h"
#include "engine/custom_log.h"
#include "engine/prefs_manager.h"
#include "engine/text_format.h"
#include "host/game_event_handler.h"
#include "host/kalvo_utils.h"
#include "host/listener_gate.h"
#include "host/log_catcher.h"
#include "i18n/language_translator.h"
#include "match/candy_board.h"

namespace duomatch {

namespace {
std::atomic<HostActivity*> currentActivity{nullptr};

std::string ToLower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes above 127 become where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

// A bridge copies this pointer once, in its constructor, so a later change does not reach an
// existing bridge. Nothing here owns the activity.
void SetCurrentHostActivity(HostActivity* activity) {
  currentActivity.store(activity);
}
HostActivity* CurrentHostActivity() {
  return currentActivity.load();
}

JavaBridge::JavaBridge() : javaObject(CurrentHostActivity()) {
  if (javaObject == nullptr)
    throw std::runtime_error("no host activity to bind the bridge to");
}

JavaBridge::~JavaBridge() {
  // Close detaches the gate only if it still leads to this bridge, so a newer bridge stays
  // connected. It then waits until calls already inside have left, which keeps the members valid
  // for them; destroying the bridge from within such a call would therefore wait for ever.
  ListenerGate::Instance().Close(this);
}

void JavaBridge::setGamePlayParams(std::string uid, std::int32_t skew, std::int32_t turnTime,
                                   std::string lang, bool isMusicOn, bool isSoundOn, bool isDebug,
                                   std::int32_t gameStuckCheckTime) {
  // Without a board the uid is dropped, while the other parameters still take effect.
  if (CandyBoard* board = CandyBoard::Singelton.get())
    board->Game.SetMyUid(std::move(uid));
  GameProperties::skew.store(skew);
  GameProperties::SLOW_TABLE_TIMER.store(turnTime);
  // Only the exact code matches, in either case: "EN" gives 0, but "en-US" gives 1.
  LanguageTranslator::Instance().SetLanguage(ToLower(lang) == "en" ? 0 : 1);
  PrefsManager::SetBool(PrefsManager::MUSIC_KEY, isMusicOn);
  onMusicGet.Raise(isMusicOn);
  PrefsManager::SetBool(PrefsManager::SOUND_KEY, isSoundOn);
  onSoundGet.Raise(isSoundOn);
  CustomLog::isLogginEnabled.store(isDebug);
  onGameStuckThresholdReceived.Raise(gameStuckCheckTime);
  // Raised last, so that subscribers find the parameters above already stored.
  onGameParamsSet.Raise();
}

void JavaBridge::UpdateSkew(std::string uid, std::int32_t skew) {
  CustomLog::Log(engine::Format("MORVA_LOGS updating skew {0}, UID {1}", skew, uid),
                 LogType::debug);
  // Replaces the old skew instead of adding to it: 500 followed by 200 leaves 200. The uid is only
  // logged.
  GameProperties::skew.store(skew);
}

void JavaBridge::javaToVexelGamePlaySocketEvent(std::int32_t eventCode, std::string eventJson) {
  CandyBoard* board = CandyBoard::Singelton.get();
  GameEventHandler* handler = board != nullptr ? board->gameEventHandler : nullptr;
  if (handler == nullptr)
    return;
  handler->handleGameplayEventsRecieved(eventCode, std::move(eventJson));
}

void JavaBridge::ConnectionRetry(bool connecting) {
  // The end of a retry changes nothing here; the Reconnecting status stays until other code
  // replaces it. Meanwhile GameStuckChecker marks each second with "0".
  if (!connecting)
    return;
  CandyBoard* board = CandyBoard::Singelton.get();
  if (board == nullptr)
    return;
  board->SetGameStatus(GameState::Reconnecting);
  if (board->gameEventHandler != nullptr)
    board->gameEventHandler->wasReconnecting.store(true);
}

void JavaBridge::Call(std::string_view method, std::vector<HostArg> args) {
  if (javaObject == nullptr)
    return;
  javaObject->Call(method, args);
}

void JavaBridge::setVexelCallback() {
  // The host holds the gate, which outlives the bridge, not the bridge itself. The gate
  // leads here from now on: the scene is built and running.
  ListenerGate& gate = ListenerGate::Instance();
  // The gate opens before the host receives it, because a call that arrives while it is closed is
  // dropped.
  gate.Open(this);
  Call("setVexelCallback", {static_cast<GameplayVexelListener*>(&gate)});
}

void JavaBridge::sendOnRoomReadyEvent() {
  Call("onRoomReady", {});
}

void JavaBridge::sendUserMoveEvent(std::int32_t draggedSqNumber, std::int32_t swappedSqNumber) {
  Call("sendUserMovedEventToServer", {draggedSqNumber, swappedSqNumber});
}

void JavaBridge::sendGTIEvent(const std::string& tableId) {
  Call("sendGTIToServer", {tableId});
}

void JavaBridge::sendLeaveTableEvent(const std::string& tableId, std::int32_t si) {
  Call("sendLeaveTableEventToServer", {tableId, si});
}

void JavaBridge::showProfileDialog(const std::string& uid) {
  Call("showProfileDialog", {uid});
}

void JavaBridge::ShowTermsAndCondition() {
  Call("ShowTermsAndCond", {});
}

void JavaBridge::updateMusicPref(bool value) {
  Call("updateMusicPref", {value});
}

void JavaBridge::updateSoundPref(bool value) {
  Call("updateSoundPref", {value});
}

void JavaBridge::logNonFatalToFirebase(const std::string& data) {
  Call("logNonFatalToFirebase", {data});
}

void JavaBridge::logAnalyticsEventToFirebase(const std::string& tableId,
                                             const std::string& eventName,
                                             const std::string& clientState,
                                             const std::string& serverState,
                                             std::int32_t scorePlayer1, std::int32_t scorePlayer2) {
  // The table id comes first here but second in logAnalyticsEventToClevertap. Both are strings, so
  // a swapped pair would still compile.
  Call("logAnalyticsEventToFirebase",
       {tableId, eventName, clientState, serverState, scorePlayer1, scorePlayer2});
}

void JavaBridge::logAnalyticsEventToClevertap(const std::string& eventName,
                                              const std::string& tableId,
                                              const std::string& clientData,
                                              const std::string& serverData,
                                              const std::string& metaData) {
  // The host method takes two arguments, so the table id, both states and the metadata are folded
  // into one text.
  LogCatcher payload(tableId, clientData, serverData, metaData);
  Call("logAnalyticsEventToClevertap", {eventName, payload.ToString()});
}

void JavaBridge::sendSceneLoadingTime() {
  // Widened so that the argument travels as a 64-bit value. The timestamp has already wrapped to
  // 32 bits, and a negative one stays negative.
  Call("onVexelSceneLoaded",
       {static_cast<std::int64_t>(KalvoUtils::GetKalvoClockCurrentTimeStamp())});
}

}  // namespace duomatch
