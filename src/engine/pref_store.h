#pragma once
// The key-value preference store port (Unity's PlayerPrefs, integers only).
//
// FilePrefStore keeps the values as one JSON object of key -> 32-bit integer on disk.
// Save() writes a temporary file in the same folder and renames it over the old one, so
// a crash leaves either the old or the new file. A missing or corrupt file (not JSON,
// not an object, a value that is not a 32-bit integer, too large or too deeply nested)
// reads as empty and is reported once, as a warning through PlatformLog. No call throws
// into its caller. Safe from any thread: the host's parameter call stores switches on
// its own thread.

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

  // The value, or `fallback` when the key is absent (PlayerPrefs.GetInt(key, default)).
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

class FilePrefStore final : public MemoryPrefStore {
 public:
  // Files larger than this read as corrupt.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // Reads the file at once (see the top of this file for a missing or corrupt one).
  explicit FilePrefStore(std::string path);
  bool Save() override;
  const std::string& path() const { return path_; }

 private:
  void Load();

  std::string path_;
  std::mutex saveMutex_;
};

// The process-wide store; nullptr restores the default, an in-memory store. The store
// must outlive its use.
void SetPrefStore(PrefStore* store);
PrefStore& Prefs();

}  // namespace duomatch::engine
