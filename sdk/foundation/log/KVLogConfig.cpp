/*
 * Copies log settings field by field, builds the preset records and guards the two text settings
 * with one mutex. The atomics and the mutex cannot be copied by the language, so the copy
 * operations go through the getters and setters. Each preset is a new record.
 */
#include "sdk/foundation/log/KVLogConfig.h"

namespace orvane {

KVLogConfig::KVLogConfig(const KVLogConfig& other) { *this = other; }

// A field added to the class must be added here too. Fields are copied one at a time, not as one
// snapshot. The text getters return by value and release the source's lock before the setter takes
// this record's, so the two locks are never held together.
KVLogConfig& KVLogConfig::operator=(const KVLogConfig& other) {
  if (this == &other) return *this;
  setLevel(other.level());
  setEnableConsoleLog(other.enableConsoleLog());
  setEnableFileLog(other.enableFileLog());
  setEnableUpload(other.enableUpload());
  setMaxFileSize(other.maxFileSize());
  setMaxFileCount(other.maxFileCount());
  setAutoCleanInterval(other.autoCleanInterval());
  setMaxFileAge(other.maxFileAge());
  setEnableSensitiveFilter(other.enableSensitiveFilter());
  setLogDirectory(other.logDirectory());
  setUploadURL(other.uploadURL());
  return *this;
}

std::shared_ptr<KVLogConfig> KVLogConfig::defaultConfig() {
  return std::make_shared<KVLogConfig>();
}

std::shared_ptr<KVLogConfig> KVLogConfig::debugConfig() {
  auto config = defaultConfig();
  config->setLevel(KVLogLevelVerbose);
  config->setEnableConsoleLog(true);
  config->setEnableFileLog(true);
  config->setEnableUpload(false);
  return config;
}

std::shared_ptr<KVLogConfig> KVLogConfig::releaseConfig() {
  auto config = defaultConfig();
  config->setLevel(KVLogLevelWarning);
  config->setEnableConsoleLog(true);
  config->setEnableFileLog(true);
  config->setEnableUpload(true);
  return config;
}

// Returns a copy made under the lock, so the caller's text stays valid when another thread sets a
// new one.
std::optional<std::string> KVLogConfig::logDirectory() const {
  std::lock_guard lock(textMutex_);
  return logDirectory_;
}

void KVLogConfig::setLogDirectory(std::optional<std::string> directory) {
  std::lock_guard lock(textMutex_);
  logDirectory_ = std::move(directory);
}

std::optional<std::string> KVLogConfig::uploadURL() const {
  std::lock_guard lock(textMutex_);
  return uploadURL_;
}

void KVLogConfig::setUploadURL(std::optional<std::string> url) {
  std::lock_guard lock(textMutex_);
  uploadURL_ = std::move(url);
}

}  // namespace orvane
