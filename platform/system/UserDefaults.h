#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"
#include "platform/system/StorageBackend.h"

namespace orvane::platform {

// The user-defaults store: the standard store and named suites, each a dictionary of values
// that survives restarts.
//
// Values are JSON. Dates and bytes, which JSON has no kind for, are kept tagged:
// {"$date": <wall ms>} and {"$data": "<base64>"}, so a date reads back as a date. A dictionary
// whose only member is "$date" or "$data" therefore reads as a date or as bytes.
//
// Typed reads coerce as the original platform does and give the missing-key answer (none, 0,
// 0.0, false) for a missing key or a value that does not convert:
//   stringForKey   a string; a number or a boolean as its description() ("12", "2.5", "1")
//   integerForKey  a number (doubles truncated, clamped to the 64-bit range); a boolean as 1/0;
//                  a string's leading integer (" -12abc" → -12)
//   doubleForKey   a number; a boolean as 1.0/0.0; a string's leading number
//   boolForKey     a boolean; a non-zero number; a string that starts (after spaces) with Y, y,
//                  T or t, or whose leading integer is non-zero ("YES", "true", "1", "007")
//   array/dictionaryForKey  that kind only; dateForKey/dataForKey  the tagged kinds only
//
// Persistence: each suite is one document of the process-wide storage backend, rewritten as a
// whole (atomically, for the file backend) on every change, so nothing written is lost at a
// restart or a crash. synchronize() retries a write that failed and answers whether the store is
// saved. The application keeps the default backend: one file per suite,
// <data>/Library/Preferences/<suite>.json. The test environment installs a MemoryStorageBackend
// with setStorage() before the first store is used, keeps it across a restart (Singletons::
// teardown() destroys the store objects; new ones read the same values back) and calls its
// removeAll() at a reinstall. A document that cannot be read or is not a JSON object is set
// aside ("<file>.corrupt-<ms>"), logged as an error, and the suite starts empty.
//
// Every method may be called from any thread; each store has its own lock.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  static UserDefaults& standardUserDefaults();
  // initWithSuiteName: one shared object per name; "" and "standard" name the standard store.
  static UserDefaults& suite(const std::string& name);

  // The backend that stores created from now on use; null restores the file backend.
  static void setStorage(std::shared_ptr<StorageBackend> storage);
  static std::shared_ptr<StorageBackend> storage();

  // Control side for tests.
  struct Sandbox {
    static size_t synchronizeCount();  // synchronize() calls on every store since reset()
    static void reset();
  };

  const std::string& suiteName() const { return name_; }

  std::optional<Json> objectForKey(std::string_view key) const;
  std::optional<std::string> stringForKey(std::string_view key) const;
  int64_t integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  std::optional<Json> arrayForKey(std::string_view key) const;
  std::optional<Json> dictionaryForKey(std::string_view key) const;
  std::optional<int64_t> dateForKey(std::string_view key) const;  // wall ms
  std::optional<std::string> dataForKey(std::string_view key) const;

  // forKey: setting JSON null removes the key, as setting nil does.
  void setObject(Json value, std::string_view key);
  void setString(std::string_view value, std::string_view key);
  void setInteger(int64_t value, std::string_view key);
  void setDouble(double value, std::string_view key);
  void setBool(bool value, std::string_view key);
  void setDate(int64_t wallMillis, std::string_view key);
  void setData(std::string_view bytes, std::string_view key);
  void removeObjectForKey(std::string_view key);
  bool synchronize();

  // Every key and value of this store (dates and bytes tagged).
  Json dictionaryRepresentation() const;

 private:
  class Suites;

  UserDefaults(std::string name, std::shared_ptr<StorageBackend> storage);

  void load();
  std::optional<Json> valueFor(std::string_view key) const;
  void write(std::string_view key, std::optional<Json> value);
  bool saveLocked();

  const std::string name_;
  const std::shared_ptr<StorageBackend> storage_;
  mutable std::mutex mutex_;
  Json values_ = Json::object();
  bool dirty_ = false;  // a change that the backend has not taken yet
};

}  // namespace orvane::platform
