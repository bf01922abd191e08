#pragma once
// The module's developer log: every module log line goes through
// CustomLog::Log, behind the one switch that the host's debug flag sets.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace duomatch {

enum class LogType : std::int32_t { debug = 0, error = 1, warning = 2 };

class CustomLog {
 public:
  // The log switch: on from start until the host's parameter call sets it. Atomic
  // because the host's thread writes it while the main thread logs.
  static inline std::atomic<bool> isLogginEnabled{true};

  // Longer messages are cut to this many bytes (at a character boundary) and marked.
  static constexpr std::size_t kMaxLineBytes = 8 * 1024;

  // Switch off: nothing. Otherwise one platform log line at the level of `type`
  // (debug, error or warning); a value outside the enumeration logs at debug level.
  static void Log(std::string_view message, LogType type);
  // Whether a line would be written: callers on hot paths build costly texts only then.
  static bool Enabled() { return isLogginEnabled.load(std::memory_order_relaxed); }
};

}  // namespace duomatch
