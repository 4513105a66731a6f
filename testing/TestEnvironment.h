#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/system/StorageBackend.h"
#include "platform/system/SystemLog.h"
#include "testing/VirtualScheduler.h"

namespace orvane::test {

// Everything a test of the native layer runs in: the virtual-time scheduler with a fixed clock
// (2026-01-01T00:00:00Z), a fixed zone and locale, the host's environment without its ORVANE_*
// variables (a test sets its own through ProcessInfo), in-memory user defaults and keychain, a
// fresh data folder (removed afterwards), a forced network path (satisfied, wifi), the default
// device profile, fresh outside-service sandboxes, a captured system log and an empty class
// registry.
//
// restart() simulates a process restart: transfers in flight and queued work are dropped and every
// shared instance is destroyed, while the stores and the data folder stay. reinstall() also clears
// the defaults and the files but keeps the keychain, as a phone does.
class TestEnvironment {
 public:
  using Duration = std::chrono::nanoseconds;

  // 2026-01-01T00:00:00Z.
  static constexpr int64_t kStartWallMillis = 1767225600000;
  static constexpr const char* kTimeZone = "Asia/Shanghai";
  static constexpr const char* kLocale = "en_US";

  TestEnvironment();
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  platform::dispatch::VirtualScheduler& scheduler() { return *scheduler_; }
  bool runUntilIdle() { return scheduler_->runUntilIdle(); }
  void advance(Duration by) { scheduler_->advance(by); }
  // Runs due work and waits for outside work until `predicate` holds; never moves virtual time.
  bool runUntil(const std::function<bool()>& predicate,
                std::chrono::milliseconds realTimeout = std::chrono::seconds(10)) {
    return scheduler_->runUntil(predicate, realTimeout);
  }

  const platform::SystemLog::Capture& log() const { return *log_; }
  platform::SystemLog::Capture& log() { return *log_; }

  const std::filesystem::path& dataDirectory() const { return dataDirectory_; }
  platform::MemoryStorageBackend& defaultsStorage() { return *defaultsStorage_; }
  platform::MemoryStorageBackend& keychainStorage() { return *keychainStorage_; }

  void restart(Duration advanceBy = Duration::zero());
  void reinstall();

  // A test that provokes a sync onto a queue it already holds says how many it expects.
  void expectSelfSyncs(uint64_t count) { expectedSelfSyncs_ = count; }

 private:
  void tearDownProcess();

  std::shared_ptr<platform::dispatch::VirtualScheduler> scheduler_;
  std::unique_ptr<platform::SystemLog::Capture> log_;
  std::shared_ptr<platform::MemoryStorageBackend> defaultsStorage_;
  std::shared_ptr<platform::MemoryStorageBackend> keychainStorage_;
  std::filesystem::path dataDirectory_;
  uint64_t expectedSelfSyncs_ = 0;
};

// The base of every fixture of the native layer's tests.
class OrvaneTest : public ::testing::Test {
 protected:
  TestEnvironment env;
};

}  // namespace orvane::test
