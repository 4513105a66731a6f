#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// The network utilities' settings. A value: the utilities keep an immutable copy of the record
// they were given, so changing a record after installing it changes nothing.
struct KVNetworkConfig {
  std::string baseURL;
  double timeoutInterval = 30.0;         // seconds
  Json defaultHeaders = Json::object();  // kept, never applied
  bool enableLogging = true;
  bool enableRetry = true;
  int64_t maxRetryCount = 3;
  double retryInterval = 2.0;  // seconds
  std::vector<std::string> acceptableContentTypes;

  // Empty base URL, 30 s, logging and retry on, 3 retries 2 s apart, the five JSON and text types.
  static KVNetworkConfig defaultConfig();
  // The default with logging on and 60 s.
  static KVNetworkConfig debugConfig();
  // The default with logging off and 15 s.
  static KVNetworkConfig releaseConfig();

  Json toDictionary() const;
  std::string description() const;
};

}  // namespace orvane
