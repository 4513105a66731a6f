#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Files.h"

namespace orvane::platform {

// Where a store keeps its named documents: one per user-defaults suite, one for the keychain.
// The stores parse and check what they load; a backend only keeps bytes. Safe to call from any
// thread.
class StorageBackend {
 public:
  struct Loaded {
    enum class State { Missing, Present, Unreadable };
    State state = State::Missing;
    std::string bytes;  // when Present
    std::string error;  // when Unreadable
  };

  virtual ~StorageBackend() = default;

  virtual Loaded load(const std::string& name) = 0;
  virtual Files::WriteResult save(const std::string& name, std::string_view bytes) = 0;
  // Takes a document that could not be used out of the way, keeping it for inspection where the
  // backend can; answers where it went, for the log.
  virtual std::string setAside(const std::string& name) = 0;
  // Forgets every document (a reinstall).
  virtual void removeAll() = 0;
};

// Documents as files "<directory>/<safe name><extension>", written with Files::writeAtomically in
// the given mode; loading one first removes what interrupted writes of it left behind. The
// directory is asked for at every access, so it follows Files::setDataDirectory.
class FileStorageBackend : public StorageBackend {
 public:
  FileStorageBackend(std::function<std::filesystem::path()> directory, std::string extension,
                     mode_t mode);

  Loaded load(const std::string& name) override;
  Files::WriteResult save(const std::string& name, std::string_view bytes) override;
  std::string setAside(const std::string& name) override;
  void removeAll() override;

  // The file that holds a document; empty while no data folder is set.
  std::filesystem::path pathFor(const std::string& name) const;

 private:
  std::function<std::filesystem::path()> directory_;
  std::string extension_;
  mode_t mode_;
};

// Documents in memory. The test environment creates one per store and keeps it across a
// simulated restart, so a new store object reads back what the old one wrote.
class MemoryStorageBackend : public StorageBackend {
 public:
  Loaded load(const std::string& name) override;
  Files::WriteResult save(const std::string& name, std::string_view bytes) override;
  std::string setAside(const std::string& name) override;
  void removeAll() override;

  // Control side for tests: plant a document (a torn one, say), read one, list what was set aside.
  void put(const std::string& name, std::string bytes);
  std::optional<std::string> document(const std::string& name) const;
  std::vector<std::string> setAsideNames() const;
  // How many times save was called, for tests that check a write happened.
  size_t saveCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> documents_;
  std::vector<std::string> setAside_;
  size_t saveCount_ = 0;
};

}  // namespace orvane::platform
