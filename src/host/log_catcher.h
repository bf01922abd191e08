#pragma once
// The payload record of the "logAnalyticsEventToClevertap" report.

#include <string>

namespace duomatch {

class LogCatcher {
 public:
  LogCatcher(std::string tableId, std::string clientState, std::string serverState,
             std::string metaData);

  // The record as one JSON object with exactly the keys tableId, clientState,
  // serverState, metaData in that order, texts as JSON strings (an empty text is "";
  // bytes that are not UTF-8 become U+FFFD). Also writes the debug line
  // "LogCather " + that JSON through CustomLog.
  std::string ToString() const;

  std::string tableId;
  std::string clientState;
  std::string serverState;
  std::string metaData;
};

}  // namespace duomatch
