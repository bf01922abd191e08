#pragma once
// The gameplay event codes the host relays from the server. Codes that
// are not listed here are ignored like the listed ones marked "ignored".

#include <cstdint>

namespace duomatch {

class ResponseCodes {
 public:
  static constexpr std::int32_t Disconnection = 11;
  static constexpr std::int32_t FinishLoader = 71;
  static constexpr std::int32_t ProfileResp = 1004;
  static constexpr std::int32_t GetTableInfoResp = 1006;  // GTI, queued
  static constexpr std::int32_t JoinTableResp = 1007;
  static constexpr std::int32_t LeaveTableResp = 1009;        // LeaveTable, at once
  static constexpr std::int32_t UserTurnStartedResp = 1012;   // UTS, queued
  static constexpr std::int32_t RoundTimerStartResp = 1013;   // at once: one debug line
  static constexpr std::int32_t TurnTimeoutResp = 1014;       // TurnTimeout, queued
  static constexpr std::int32_t CollectBootValueResp = 1015;  // at once, JSON not read
  static constexpr std::int32_t WinnerDeclaredResp = 1020;
  static constexpr std::int32_t CreatePrivateTableForCode = 2615;
  static constexpr std::int32_t LastMove = 2733;
  static constexpr std::int32_t FindTableAndJoinForFriends = 2737;
  static constexpr std::int32_t MVL = 2777;
  static constexpr std::int32_t TimeBank = 2778;
  static constexpr std::int32_t RollDiceIntResp = 5022;
  static constexpr std::int32_t AnimateDiceResp = 5023;
  static constexpr std::int32_t MoveUserKukriResp = 5024;  // MoveUserResp, queued
};

}  // namespace duomatch
