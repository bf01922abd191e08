#pragma once
// The platform log: where debug, warning and error lines go. Thread-safe: the host's
// thread logs too. The module's own facade (CustomLog) sits on top of this.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace duomatch::engine {

enum class LogLevel { Debug, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called from any thread; one call is one line without its newline.
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// Writes "[debug] line" and so on to standard error.
class StderrLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view line) override;

 private:
  std::mutex mutex_;
};

// Keeps every line, for tests and the scriptable host.
class RecordingLogSink final : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  void Write(LogLevel level, std::string_view line) override;
  std::vector<Line> Lines() const;
  // Number of lines at `level` that contain `needle`.
  int Count(LogLevel level, std::string_view needle) const;
  bool Contains(LogLevel level, std::string_view needle) const { return Count(level, needle) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// The process-wide sink; nullptr restores the default (standard error). The sink must
// outlive every thread that may still log.
void SetLogSink(LogSink* sink);
LogSink& CurrentLogSink();

// Writes one line to the platform log, with no switch in front of it.
void PlatformLog(LogLevel level, std::string_view line);

}  // namespace duomatch::engine
