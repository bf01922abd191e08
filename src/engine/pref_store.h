#pragma once
// The key-value preference store port: named 32-bit integers that outlive the process.
//
// FilePrefStore keeps the values as one JSON object of key -> 32-bit integer on disk.
//
// Reading keeps every value it can: an entry whose value is not a 32-bit integer (a
// text, 7.5, 2147483648, a nested value) is skipped, a file cut short keeps the entries
// before the cut, and a file over kMaxFileBytes is read up to that size. Only a regular
// file is read; the open never blocks (a FIFO or a device at the path is refused). What
// went wrong is reported as one warning through PlatformLog; no call throws.
//
// Save() writes a fresh temporary file beside the file and renames it over the old one,
// so a crash leaves either the old or the new file. A symbolic link at the path is
// followed: its target is read, and saves replace the target, so the link stays. A path
// that held something the store could not read (a directory, a FIFO, a file without
// read permission, a read error) is never overwritten: saves fail, the values live in
// memory only, and the older file keeps what it held. Failed saves are reported once
// until a save succeeds again. Safe from any thread: the host's parameter call stores
// switches on its own thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace duomatch::engine {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual std::optional<std::int32_t> GetInt(std::string_view key) const = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Makes the values durable; false (with a warning logged) when that failed.
  virtual bool Save() = 0;

  // The value, or `fallback` when the key is absent.
  std::int32_t GetInt(std::string_view key, std::int32_t fallback) const {
    return GetInt(key).value_or(fallback);
  }
};

class MemoryPrefStore : public PrefStore {
 public:
  std::optional<std::int32_t> GetInt(std::string_view key) const override;
  using PrefStore::GetInt;
  void SetInt(std::string_view key, std::int32_t value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override { return true; }

 protected:
  mutable std::mutex mutex_;
  std::map<std::string, std::int32_t, std::less<>> values_;
};

using PrefValues = std::map<std::string, std::int32_t, std::less<>>;

// The readable entries of a preference text and, when some were not, why (empty when
// the text was a clean flat object of 32-bit integers).
struct PrefText {
  PrefValues values;
  std::string problem;
};
PrefText ReadPrefText(std::string_view text);

class FilePrefStore final : public MemoryPrefStore {
 public:
  // Only this much of a file is read.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // Reads the file at once (see the top of this file for what a bad one gives).
  explicit FilePrefStore(std::string path);
  bool Save() override;
  const std::string& path() const { return path_; }

 private:
  void Load();
  bool SaveFailed(const std::string& why);

  std::string path_;
  // Set when the path holds something that could not be read; it is then never replaced.
  std::string keepReason_;
  std::mutex saveMutex_;
  bool saveWarned_ = false;
};

// The process-wide store; nullptr restores the default, an in-memory store. The store
// must outlive its use.
void SetPrefStore(PrefStore* store);
PrefStore& Prefs();

}  // namespace duomatch::engine
