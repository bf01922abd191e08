#pragma once
// The module's log on Android: one logcat entry per line, tag "duomatch". Logcat cuts
// entries near 4 KB, so longer lines (event texts, stack traces) go out in pieces that
// never split a UTF-8 character. The writer is injected so that the desktop builds and
// tests the same code; only the default writer differs on Android.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

namespace duomatch::jni {

// Logcat priorities (android/log.h): debug 3, warning 5, error 6.
int LogcatPriority(engine::LogLevel level);

// Pieces of at most `maxBytes` bytes each, cut before a UTF-8 lead byte.
std::vector<std::string_view> SplitForLogcat(std::string_view line, std::size_t maxBytes);

class LogcatSink final : public engine::LogSink {
 public:
  static constexpr std::size_t kMaxEntryBytes = 4000;
  static constexpr const char* kTag = "duomatch";
  using Writer = std::function<void(int priority, const std::string& text)>;

  // Without a writer: __android_log_write on Android, standard error elsewhere.
  explicit LogcatSink(Writer writer = {});
  void Write(engine::LogLevel level, std::string_view line) override;

 private:
  Writer writer_;
};

}  // namespace duomatch::jni
