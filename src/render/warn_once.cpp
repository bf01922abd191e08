/*
 * Lets a warning through the first time its subject appears, by logging only when inserting the
 * subject into a mutex-guarded set adds it.
 */
#include "render/warn_once.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/log.h"

namespace duomatch::render {

namespace {

std::mutex mutex;
std::set<std::string, std::less<>>& Subjects() {
  static std::set<std::string, std::less<>> subjects;
  return subjects;
}

}  // namespace

bool WarnOnce(std::string_view subject, std::string_view message) {
  {
    std::lock_guard lock(mutex);
    if (!Subjects().emplace(subject).second)
      return false;
  }
  // The lock is already released here, so logging does not hold up other callers.
  engine::PlatformLog(engine::LogLevel::Warning, message);
  return true;
}

void ResetWarnings() {
  std::lock_guard lock(mutex);
  Subjects().clear();
}

}  // namespace duomatch::render
