/*
 * GoogleTest finds a PrintTo overload through argument-dependent lookup, so these stand in the
 * records' own namespace and have to be visible where a record is compared. Each streams the same
 * ToJson text that the round-trip tests use, so a mismatch shows key names instead of raw bytes.
 */
#pragma once
// GoogleTest printers for the event records: a failing comparison shows the JSON.

#include <ostream>

#include "host/records.h"

namespace duomatch {

inline void PrintTo(const PayoutDistribution& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const UserInfo& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const PlayerInfo& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const Data& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const GTI& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const PlayerData& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const UTS& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const MoveUserResp& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const TurnTimeout& r, std::ostream* os) {
  *os << ToJson(r);
}
inline void PrintTo(const LeaveTable& r, std::ostream* os) {
  *os << ToJson(r);
}

}  // namespace duomatch
