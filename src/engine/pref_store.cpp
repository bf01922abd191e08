#include "engine/pref_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

// Quotes a key for a warning: enough to recognise it, never the whole of a huge key.
std::string QuoteKey(const std::string& key) {
  constexpr std::size_t kShown = 40;
  return "\"" + (key.size() > kShown ? key.substr(0, kShown) + "..." : key) + "\"";
}

// Collects the entries of a flat object as the parser meets them, so that whatever
// came before a fault in the text is kept. Anything deeper than the top object is
// skipped; the parser itself keeps no recursion, so deep nesting costs only memory,
// which the file size bounds.
class PrefSax {
 public:
  using Json = nlohmann::json;

  bool null() { return Skip(); }
  bool boolean(bool) { return Skip(); }
  bool number_integer(Json::number_integer_t value) {
    if (!AtTopValue())
      return Scalar();
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      return Skip();
    }
    values_[*key_] = static_cast<std::int32_t>(value);
    key_.reset();
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (!AtTopValue())
      return Scalar();
    if (value > static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int32_t>::max()))
      return Skip();
    values_[*key_] = static_cast<std::int32_t>(value);
    key_.reset();
    return true;
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return Skip(); }
  bool string(Json::string_t&) { return Skip(); }
  bool binary(Json::binary_t&) { return Skip(); }
  bool start_object(std::size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) {
    if (depth_ == 0) {
      problem_ = "not an object";
      return false;
    }
    return Open();
  }
  bool end_array() { return Close(); }
  bool key(Json::string_t& key) {
    if (depth_ == 1)
      key_ = key;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    problem_ = "unreadable from byte " + std::to_string(position);
    return false;
  }

  PrefText Result() && {
    PrefText result{std::move(values_), std::move(problem_)};
    if (!skipped_.empty()) {
      std::string list;
      for (std::size_t i = 0; i < skipped_.size() && i < 3; ++i)
        list += (i > 0 ? ", " : "") + QuoteKey(skipped_[i]);
      if (skipped_.size() > 3)
        list += " and " + std::to_string(skipped_.size() - 3) + " more";
      const std::string note = "not a 32-bit integer: " + list;
      result.problem = result.problem.empty() ? note : note + "; " + result.problem;
    }
    return result;
  }

 private:
  bool AtTopValue() const { return depth_ == 1 && key_.has_value(); }
  // A top-level scalar is no preference file; deeper ones are skipped silently, their
  // top-level entry already was.
  bool Scalar() {
    if (depth_ == 0) {
      problem_ = "not an object";
      return false;
    }
    return true;
  }
  bool Skip() {
    if (!AtTopValue())
      return Scalar();
    skipped_.push_back(std::move(*key_));
    key_.reset();
    return true;
  }
  bool Open() {
    if (AtTopValue()) {
      skipped_.push_back(std::move(*key_));
      key_.reset();
    }
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  std::optional<std::string> key_;
  PrefValues values_;
  std::vector<std::string> skipped_;
  std::string problem_;
};

struct FileText {
  std::string text;
  bool missing = false;
  // Why the path cannot be read; empty when `text` holds the file (or it is missing).
  std::string unreadable;
  bool cut = false;
};

// Reads at most `maxBytes` of a regular file without ever blocking.
FileText ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  FileText result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.missing = errno == ENOENT;
    if (!result.missing)
      result.unreadable = std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.unreadable = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    result.unreadable = S_ISDIR(info.st_mode) ? "a directory" : "not a regular file";
  } else {
    char buffer[8192];
    for (;;) {
      const std::size_t room = maxBytes - result.text.size();
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room > 0 ? room : 1));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0) {
        result.unreadable = std::strerror(errno);
        break;
      }
      if (n == 0)
        break;
      if (room == 0) {
        result.cut = true;
        break;
      }
      result.text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return result;
}

// The file a save replaces: the target of a symbolic link, else the path itself.
std::string SaveTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return path;  // a dangling link: the saved file takes its place
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// Makes a rename durable; a failure here loses nothing that the rename did not keep.
void SyncFolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PrefText ReadPrefText(std::string_view text) {
  PrefSax sax;
  try {
    nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const std::exception& e) {
    // Only running out of memory gets here; what was read stays.
    PrefText partial = std::move(sax).Result();
    partial.problem = e.what();
    return partial;
  }
  return std::move(sax).Result();
}

FilePrefStore::FilePrefStore(std::string path) : path_(std::move(path)) {
  Load();
}

void FilePrefStore::Load() {
  DeleteAll();
  const FileText file = ReadRegularFile(path_, kMaxFileBytes);
  auto warn = [this](const std::string& line) {
    PlatformLog(LogLevel::Warning, "preference file " + path_ + " " + line);
  };
  if (file.missing) {
    warn("reads as empty: missing");
    return;
  }
  if (!file.unreadable.empty()) {
    keepReason_ = file.unreadable;
    warn("reads as empty: " + file.unreadable + "; it is left as it is");
    return;
  }
  PrefText read = ReadPrefText(file.text);
  if (file.cut) {
    const std::string note = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    read.problem = read.problem.empty() ? note : note + "; " + read.problem;
  }
  if (!read.problem.empty()) {
    if (read.values.empty()) {
      warn("reads as empty: " + read.problem);
    } else {
      warn("is damaged: " + read.problem + "; " + std::to_string(read.values.size()) +
           " readable values kept");
    }
  }
  std::lock_guard lock(mutex_);
  values_ = std::move(read.values);
}

bool FilePrefStore::SaveFailed(const std::string& why) {
  if (!saveWarned_)
    PlatformLog(LogLevel::Warning, "preference file " + path_ + " not saved: " + why);
  saveWarned_ = true;
  return false;
}

bool FilePrefStore::Save() {
  // One save at a time: both would write the same temporary file.
  std::lock_guard saving(saveMutex_);
  if (!keepReason_.empty())
    return SaveFailed("the file there could not be read (" + keepReason_ + ") and is kept");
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
    return SaveFailed(e.what());
  }
  const std::string target = SaveTarget(path_);
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return SaveFailed("the path holds something that is not a regular file");
  const std::string temp = target + ".tmp";
  auto fail = [&](const char* step) {
    const std::string why = std::string(step) + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return SaveFailed(why);
  };
  // A fresh file: a stale temporary, or a link planted in its place, is not written
  // through.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0)
    return fail("open");
  if (!WriteAll(fd, text)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return fail("write");
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return fail("fsync");
  }
  if (::close(fd) != 0)
    return fail("close");
  if (::rename(temp.c_str(), target.c_str()) != 0)
    return fail("rename");
  SyncFolderOf(target);
  saveWarned_ = false;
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
