/*
 * Forwards a message to the platform log when the switch is on, shortening an oversized text and
 * noting how many bytes were dropped.
 */
#include "engine/custom_log.h"

#include <string>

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
  if (message.size() <= kMaxLineBytes) {
    engine::PlatformLog(level, message);
    return;
  }
  // Event texts are quoted into lines; a huge one must not flood the log.
  std::size_t cut = kMaxLineBytes;
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so step back to its first byte: a
  // three-byte character starting at 8191 moves the cut from 8192 to 8191.
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
    --cut;
  engine::PlatformLog(level, std::string(message.substr(0, cut)) + " ... (" +
                                 std::to_string(message.size() - cut) + " bytes cut)");
}

}  // namespace duomatch
