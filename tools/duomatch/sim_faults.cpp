/*
 * Maps fault classes to their command-line names and back. Parsing searches kAllFaults by
 * FaultName, so a spelling is written once, and a fault left out of that array can't be parsed.
 */
#include "sim_faults.h"

#include <sstream>

namespace duomatch::tools {

const char* FaultName(FaultClass fault) {
  switch (fault) {
    case FaultClass::kPause:
      return "pause";
    case FaultClass::kReconnect:
      return "reconnect";
    case FaultClass::kRestart:
      return "restart";
    case FaultClass::kLate:
      return "late";
    case FaultClass::kClock:
      return "clock";
    case FaultClass::kLeave:
      return "leave";
  }
  return "?";
}

std::optional<FaultClass> ParseFault(const std::string& name) {
  for (FaultClass fault : kAllFaults) {
    if (name == FaultName(fault))
      return fault;
  }
  return std::nullopt;
}

std::optional<std::vector<FaultClass>> ParseFaultList(const std::string& text) {
  if (text == "all")
    return std::vector<FaultClass>(std::begin(kAllFaults), std::end(kAllFaults));
  std::vector<FaultClass> faults;
  std::stringstream names(text);
  std::string name;
  // One unknown name rejects the whole text, and so does an empty one, as in "pause,,late".
  // Repeated names stay repeated, in the order given.
  while (std::getline(names, name, ',')) {
    const std::optional<FaultClass> fault = ParseFault(name);
    if (!fault)
      return std::nullopt;
    faults.push_back(*fault);
  }
  if (faults.empty())
    return std::nullopt;
  return faults;
}

}  // namespace duomatch::tools
