/*
 * Sends each log line to one process-wide sink, held in an atomic pointer that threads can read
 * while another swaps it. A null pointer stands for the standard error sink, which is built on
 * first use, so logging works before a sink has been set.
 */
#include "engine/log.h"

#include <cstdio>

namespace duomatch::engine {

namespace {
StderrLogSink& DefaultSink() {
  static StderrLogSink sink;
  return sink;
}
std::atomic<LogSink*> currentSink{nullptr};
}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "debug";
}

void StderrLogSink::Write(LogLevel level, std::string_view line) {
  std::string out;
  // The longest name, "warning", adds 7 + 4 = 11 bytes with brackets, space and newline, so 12
  // avoids a second allocation.
  out.reserve(line.size() + 12);
  out += '[';
  out += LogLevelName(level);
  out += "] ";
  // One line per call: a message with newlines is kept on one line.
  for (char c : line) out += (c == '\n' || c == '\r') ? ' ' : c;
  out += '\n';
  // The text is finished before the lock, so threads wait only for one write and their lines do
  // not mix.
  std::lock_guard lock(mutex_);
  std::fwrite(out.data(), 1, out.size(), stderr);
}

void RecordingLogSink::Write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(line)});
}

std::vector<RecordingLogSink::Line> RecordingLogSink::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int RecordingLogSink::Count(LogLevel level, std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const Line& line : lines_) {
    if (line.level == level && line.text.find(needle) != std::string::npos) ++count;
  }
  return count;
}

void RecordingLogSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

// Release pairs with the acquire in CurrentLogSink: a thread that sees the new pointer also sees
// the sink fully constructed.
void SetLogSink(LogSink* sink) { currentSink.store(sink, std::memory_order_release); }

LogSink& CurrentLogSink() {
  LogSink* sink = currentSink.load(std::memory_order_acquire);
  return sink != nullptr ? *sink : DefaultSink();
}

void PlatformLog(LogLevel level, std::string_view line) { CurrentLogSink().Write(level, line); }

}  // namespace duomatch::engine
