/*
 * Passes messages to the platform log while logging is switched on, translating the type to an
 * engine level; a type outside the three cases goes out as Debug.
 */
#include "host/custom_log.h"

#include "engine/log.h"

namespace duomatch {

void CustomLog::Log(std::string_view message, LogType type) {
  if (!isLogginEnabled.load(std::memory_order_relaxed))
    return;
  engine::LogLevel level = engine::LogLevel::Debug;
  switch (type) {
    case LogType::debug:
      level = engine::LogLevel::Debug;
      break;
    case LogType::error:
      level = engine::LogLevel::Error;
      break;
    case LogType::warning:
      level = engine::LogLevel::Warning;
      break;
  }
  engine::PlatformLog(level, message);
}

}  // namespace duomatch
