#pragma once
// The faults `sim --faults` injects into a match, as a real phone and network make them.

#include <optional>
#include <string>
#include <vector>

namespace duomatch::tools {

enum class FaultClass {
  kPause,      // background and foreground mid-cascade or mid-replay
  kReconnect,  // ConnectionRetry(true), then a rejoin table info and the next turn start
  kRestart,    // the seat's host process is killed; a new one rejoins
  kLate,       // a turn start aged on the way, or a table info sent seconds ago
  kClock,      // the local clock runs out while the swap is under way
  kLeave,      // the opponent leaves
};

inline constexpr FaultClass kAllFaults[] = {FaultClass::kPause,   FaultClass::kReconnect,
                                            FaultClass::kRestart, FaultClass::kLate,
                                            FaultClass::kClock,   FaultClass::kLeave};

const char* FaultName(FaultClass fault);
std::optional<FaultClass> ParseFault(const std::string& name);
// "all" or names separated by commas; nothing for a name that is not a fault.
std::optional<std::vector<FaultClass>> ParseFaultList(const std::string& text);

// Whether a mismatch report a faulted seat sends before the next turn start has come to
// rest is explained by the fault: a restarted app counted nothing of what came before;
// the others either keep the boards in step or set the flags that hold the reports back.
inline bool ExplainsReports(FaultClass fault) {
  return fault == FaultClass::kRestart;
}

}  // namespace duomatch::tools
