/*
 * Turns one log line into one or more logcat entries. Write maps the level to a priority once, has
 * the line split by size, and passes the pieces in order to the writer chosen at construction.
 */
#include "jni/logcat_sink.h"

#include <cstdio>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace duomatch::jni {

namespace {

void DefaultWrite(int priority, const std::string& text) {
#if defined(__ANDROID__)
  __android_log_write(priority, LogcatSink::kTag, text.c_str());
#else
  std::fprintf(stderr, "%s/%d: %s\n", LogcatSink::kTag, priority, text.c_str());
#endif
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

int LogcatPriority(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Debug:
      return 3;
    case engine::LogLevel::Warning:
      return 5;
    case engine::LogLevel::Error:
      return 6;
  }
  return 3;
}

std::vector<std::string_view> SplitForLogcat(std::string_view line, std::size_t maxBytes) {
  std::vector<std::string_view> pieces;
  if (maxBytes < 4)
    maxBytes = 4;  // room for the longest UTF-8 character
  while (line.size() > maxBytes) {
    // The loop condition keeps line[cut] in range. With maxBytes 4 and the five bytes of "abcé",
    // line[4] is the second byte of "é", so the cut moves back to 3 and the pieces are "abc" and
    // "é".
    std::size_t cut = maxBytes;
    while (cut > 0 && IsContinuationByte(line[cut]))
      --cut;
    if (cut == 0)
      cut = maxBytes;  // not UTF-8 at all: cut anywhere rather than loop
    pieces.push_back(line.substr(0, cut));
    line.remove_prefix(cut);
  }
  // An empty line still gives one empty piece, so it is logged as an entry.
  pieces.push_back(line);
  return pieces;
}

// Calling an empty std::function would throw, so the default takes its place here.
LogcatSink::LogcatSink(Writer writer)
    : writer_(writer ? std::move(writer) : Writer(&DefaultWrite)) {}

void LogcatSink::Write(engine::LogLevel level, std::string_view line) {
  const int priority = LogcatPriority(level);
  for (std::string_view piece : SplitForLogcat(line, kMaxEntryBytes))
    writer_(priority, std::string(piece));
}

}  // namespace duomatch::jni
