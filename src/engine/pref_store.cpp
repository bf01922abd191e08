#include "engine/pref_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "engine/log.h"

namespace duomatch::engine {

std::optional<std::int32_t> MemoryPrefStore::GetInt(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end())
    return std::nullopt;
  return it->second;
}

void MemoryPrefStore::SetInt(std::string_view key, std::int32_t value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end()) {
    it->second = value;
  } else {
    values_.emplace(std::string(key), value);
  }
}

bool MemoryPrefStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return values_.find(key) != values_.end();
}

void MemoryPrefStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it != values_.end())
    values_.erase(it);
}

void MemoryPrefStore::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

namespace {

// A flat object needs depth 1; anything deeper is not a preference file, and refusing it
// before parsing keeps a deeply nested file from exhausting the parser's stack.
bool NestingAtMost(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth)
        return false;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return true;
}

// Reads the whole file; nullopt with `error` set when it cannot be read or is too large.
std::optional<std::string> ReadFile(const std::string& path, std::size_t maxBytes,
                                    std::string& error, bool& missing) {
  missing = false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    missing = errno == ENOENT;
    error = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (text.size() + n > maxBytes) {
      std::fclose(f);
      error = "larger than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
    text.append(buffer, n);
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    error = "read error";
    return std::nullopt;
  }
  return text;
}

}  // namespace

FilePrefStore::FilePrefStore(std::string path) : path_(std::move(path)) {
  Load();
}

void FilePrefStore::Load() {
  DeleteAll();
  std::string error;
  bool missing = false;
  auto report = [this](const std::string& why) {
    PlatformLog(LogLevel::Warning, "preference file " + path_ + " reads as empty: " + why);
  };
  std::optional<std::string> text = ReadFile(path_, kMaxFileBytes, error, missing);
  if (!text) {
    report(missing ? "missing" : error);
    return;
  }
  if (!NestingAtMost(*text, 1)) {
    report("corrupt (nested values)");
    return;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    report("corrupt (not JSON)");
    return;
  }
  if (!doc.is_object()) {
    report("corrupt (not an object)");
    return;
  }
  std::map<std::string, std::int32_t, std::less<>> loaded;
  for (const auto& [key, value] : doc.items()) {
    bool ok = false;
    if (value.is_number_unsigned()) {
      ok = value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      ok = v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
    }
    if (!ok) {
      report("corrupt (the value of \"" + key + "\" is not a 32-bit integer)");
      return;
    }
    loaded.emplace(key, static_cast<std::int32_t>(value.get<std::int64_t>()));
  }
  std::lock_guard lock(mutex_);
  values_ = std::move(loaded);
}

bool FilePrefStore::Save() {
  // One save at a time: both would write the same temporary file.
  std::lock_guard saving(saveMutex_);
  std::string text;
  try {
    nlohmann::json doc = nlohmann::json::object();
    {
      std::lock_guard lock(mutex_);
      for (const auto& [key, value] : values_)
        doc[key] = value;
    }
    // Keys that are not valid UTF-8 are written with replacement characters.
    text = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    PlatformLog(LogLevel::Warning, "preference file " + path_ + " not saved: " + e.what());
    return false;
  }
  const std::string temp = path_ + ".tmp";
  auto fail = [&](const char* step) {
    PlatformLog(LogLevel::Warning,
                "preference file " + path_ + " not saved: " + step + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return fail("open");
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      ::close(fd);
      return fail("write");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    return fail("fsync");
  }
  if (::close(fd) != 0)
    return fail("close");
  if (::rename(temp.c_str(), path_.c_str()) != 0)
    return fail("rename");
  return true;
}

namespace {
MemoryPrefStore& DefaultStore() {
  static MemoryPrefStore store;
  return store;
}
std::atomic<PrefStore*> currentStore{nullptr};
}  // namespace

void SetPrefStore(PrefStore* store) {
  currentStore.store(store, std::memory_order_release);
}

PrefStore& Prefs() {
  PrefStore* store = currentStore.load(std::memory_order_acquire);
  return store != nullptr ? *store : DefaultStore();
}

}  // namespace duomatch::engine
