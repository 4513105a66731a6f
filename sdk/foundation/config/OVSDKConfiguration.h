#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// SDK-wide settings with two presets. Nothing reads it yet; it stands as the record the host may
// fill. Times in seconds.
struct OVSDKConfiguration {
  std::string appID;
  std::string apiKey;
  bool enableDebugMode = false;
  bool enableLogging = false;
  uint64_t logLevel = 0;
  std::string baseURL;
  double requestTimeout = 0;
  int64_t maxRetryCount = 0;
  bool enablePersonalizedAds = false;
  bool enableTestMode = false;
  std::vector<std::string> testDeviceIDs;
  bool enableATTCheck = false;
  bool enableGDPRCheck = false;
  bool enableCCPACheck = false;
  double cacheTimeout = 0;
  int64_t maxCacheSize = 0;
  double configRefreshInterval = 0;
  std::vector<std::string> mediationPriority;

  static OVSDKConfiguration defaultConfiguration();
  // The default with debugging, verbose logging and test mode.
  static OVSDKConfiguration debugConfiguration();
  // initWithAppId:enabledPlatforms: — the platform list is not kept.
  static OVSDKConfiguration initWithAppId(std::string appId,
                                          const std::vector<std::string>& enabledPlatforms);
};

// One A/B experiment's variant and its parameters.
struct OVABTestConfig {
  std::string experimentId;
  std::string variantId;
  Json parameters = Json::object();
};

// A named strategy with its rules and priority.
struct OVStrategyConfig {
  std::string name;
  Json rules = Json::object();
  int64_t priority = 0;
};

}  // namespace orvane
