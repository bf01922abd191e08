#pragma once
// Every key of the translation table in one place: the English source texts that the
// code translates, and the keys that the scene gives its translated labels. Each one has
// an entry with "en" and "hi" in assets/Language.json.

#include <array>
#include <string_view>

namespace duomatch::text_keys {

// Translated by the code.
inline constexpr std::string_view kGameStart = "Game Start";          // loading overlay
inline constexpr std::string_view kTimeLeft = "Time Left";            // turn clock caption
inline constexpr std::string_view kYourTurn = "Your turn";            // turn caption
inline constexpr std::string_view kOpponentsTurn = "Opponents turn";  // turn caption
inline constexpr std::string_view kWrongMove = "Wrong Move";          // bottom nudge
inline constexpr std::string_view kTutorial = "Tutorial";             // bottom nudge hint
inline constexpr std::string_view kLeaveGame = "Leave Game";          // overlay after a leave
inline constexpr std::string_view kFirstMover = "First Mover";        // player panel, Hindi
inline constexpr std::string_view kSecondMover = "Second Mover";      // player panel, Hindi

// Scene labels: the exit dialog with its switches.
inline constexpr std::string_view kSettings = "Settings";
inline constexpr std::string_view kLeaveQuestion = "Do you want to leave the game?";
inline constexpr std::string_view kExit = "Exit";
inline constexpr std::string_view kClose = "Close";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kVibration = "Vibration";
inline constexpr std::string_view kOn = "On";    // a switch's OnText
inline constexpr std::string_view kOff = "Off";  // a switch's OffText

// Scene labels: the heads-up display and the prize panel.
inline constexpr std::string_view kYou = "You";  // the own panel's name
inline constexpr std::string_view kMovesLeft = "Moves Left";
inline constexpr std::string_view kPrizePool = "Prize Pool";
inline constexpr std::string_view kWinner = "Winner";
inline constexpr std::string_view kRunnerUp = "Runner Up";
inline constexpr std::string_view kEntryFee = "Entry Fee";
inline constexpr std::string_view kTermsAndConditions = "Terms & Conditions";
inline constexpr std::string_view kGameOver = "Game Over";  // the large nudge's words

inline constexpr std::array kCodeTexts = {kGameStart,     kTimeLeft,   kYourTurn,
                                          kOpponentsTurn, kWrongMove,  kTutorial,
                                          kLeaveGame,     kFirstMover, kSecondMover};

inline constexpr std::array kSceneLabels = {
    kSettings, kLeaveQuestion, kExit,      kClose,
    kMusic,    kSound,         kVibration, kOn,
    kOff,      kYou,           kMovesLeft, kPrizePool,
    kWinner,   kRunnerUp,      kEntryFee,  kTermsAndConditions,
    kGameOver};

}  // namespace duomatch::text_keys
