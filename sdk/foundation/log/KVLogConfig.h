#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/foundation/log/KVLogTypes.h"

namespace orvane {

// The logger's settings. The installed record is live: any thread may change a field while
// others log, so scalars are atomics and the two texts sit under a small lock. Shared by
// reference (std::shared_ptr), as callers change the record they were handed.
class KVLogConfig {
 public:
  KVLogConfig() = default;
  KVLogConfig(const KVLogConfig& other);
  KVLogConfig& operator=(const KVLogConfig& other);

  // Presets; debugConfig and releaseConfig start from defaultConfig.
  static std::shared_ptr<KVLogConfig> defaultConfig();
  static std::shared_ptr<KVLogConfig> debugConfig();
  static std::shared_ptr<KVLogConfig> releaseConfig();

  // The minimum level that is logged; the logger's hot path reads it with one relaxed load.
  KVLogLevel level() const { return level_.load(std::memory_order_relaxed); }
  void setLevel(KVLogLevel level) { level_.store(level, std::memory_order_relaxed); }

  bool enableConsoleLog() const { return enableConsoleLog_.load(std::memory_order_relaxed); }
  void setEnableConsoleLog(bool on) { enableConsoleLog_.store(on, std::memory_order_relaxed); }
  bool enableFileLog() const { return enableFileLog_.load(std::memory_order_relaxed); }
  void setEnableFileLog(bool on) { enableFileLog_.store(on, std::memory_order_relaxed); }
  bool enableUpload() const { return enableUpload_.load(std::memory_order_relaxed); }
  void setEnableUpload(bool on) { enableUpload_.store(on, std::memory_order_relaxed); }

  std::optional<std::string> logDirectory() const;
  void setLogDirectory(std::optional<std::string> directory);

  // Stored only.
  uint64_t maxFileSize() const { return maxFileSize_.load(std::memory_order_relaxed); }
  void setMaxFileSize(uint64_t bytes) { maxFileSize_.store(bytes, std::memory_order_relaxed); }
  uint64_t maxFileCount() const { return maxFileCount_.load(std::memory_order_relaxed); }
  void setMaxFileCount(uint64_t count) { maxFileCount_.store(count, std::memory_order_relaxed); }
  // Seconds.
  double autoCleanInterval() const { return autoCleanInterval_.load(std::memory_order_relaxed); }
  void setAutoCleanInterval(double seconds) {
    autoCleanInterval_.store(seconds, std::memory_order_relaxed);
  }
  double maxFileAge() const { return maxFileAge_.load(std::memory_order_relaxed); }
  void setMaxFileAge(double seconds) { maxFileAge_.store(seconds, std::memory_order_relaxed); }

  bool enableSensitiveFilter() const {
    return enableSensitiveFilter_.load(std::memory_order_relaxed);
  }
  void setEnableSensitiveFilter(bool on) {
    enableSensitiveFilter_.store(on, std::memory_order_relaxed);
  }

  std::optional<std::string> uploadURL() const;
  void setUploadURL(std::optional<std::string> url);

 private:
  std::atomic<uint64_t> level_{KVLogLevelInfo};
  std::atomic<bool> enableConsoleLog_{true};
  std::atomic<bool> enableFileLog_{true};
  std::atomic<bool> enableUpload_{false};
  std::atomic<uint64_t> maxFileSize_{10 * 1024 * 1024};
  std::atomic<uint64_t> maxFileCount_{10};
  std::atomic<double> autoCleanInterval_{86400};
  std::atomic<double> maxFileAge_{7 * 86400};
  std::atomic<bool> enableSensitiveFilter_{false};

  mutable std::mutex textMutex_;
  std::optional<std::string> logDirectory_;
  std::optional<std::string> uploadURL_;
};

}  // namespace orvane
