#include "sdk/foundation/config/OVSDKConfiguration.h"

#include <utility>

namespace orvane {

OVSDKConfiguration OVSDKConfiguration::defaultConfiguration() {
  OVSDKConfiguration configuration;
  configuration.enableDebugMode = false;
  configuration.enableLogging = true;
  configuration.logLevel = 2;
  configuration.requestTimeout = 30;
  configuration.maxRetryCount = 3;
  configuration.enablePersonalizedAds = true;
  configuration.enableTestMode = false;
  configuration.enableATTCheck = true;
  configuration.enableGDPRCheck = true;
  configuration.enableCCPACheck = true;
  configuration.cacheTimeout = 3600;
  configuration.maxCacheSize = 100;
  configuration.configRefreshInterval = 86400;
  return configuration;
}

OVSDKConfiguration OVSDKConfiguration::debugConfiguration() {
  OVSDKConfiguration configuration = defaultConfiguration();
  configuration.enableDebugMode = true;
  configuration.enableLogging = true;
  configuration.logLevel = 0;
  configuration.enableTestMode = true;
  return configuration;
}

OVSDKConfiguration OVSDKConfiguration::initWithAppId(
    std::string appId, const std::vector<std::string>& /*enabledPlatforms*/) {
  OVSDKConfiguration configuration;
  configuration.appID = std::move(appId);
  configuration.enableDebugMode = false;
  return configuration;
}

}  // namespace orvane
