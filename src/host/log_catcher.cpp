/*
 * Turns the four texts of a report into one JSON line, which is both logged at debug level and
 * returned to the caller.
 */
#include "host/log_catcher.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/custom_log.h"

namespace duomatch {

LogCatcher::LogCatcher(std::string tableId, std::string clientState, std::string serverState,
                       std::string metaData)
    : tableId(std::move(tableId)),
      clientState(std::move(clientState)),
      serverState(std::move(serverState)),
      metaData(std::move(metaData)) {}

std::string LogCatcher::ToString() const {
  // ordered_json keeps keys in insertion order, so the assignments below fix the output order;
  // plain nlohmann::json would sort them and put clientState first.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["tableId"] = tableId;
  out["clientState"] = clientState;
  out["serverState"] = serverState;
  out["metaData"] = metaData;
  // Texts can quote server data; `replace` keeps a stray non-UTF-8 byte from throwing.
  std::string text = out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  CustomLog::Log("LogCather " + text, LogType::debug);
  return text;
}

}  // namespace duomatch
