#include "sdk/foundation/net/KVNetworkConfig.h"

#include "platform/base/Description.h"

namespace orvane {

KVNetworkConfig KVNetworkConfig::defaultConfig() {
  KVNetworkConfig config;
  config.acceptableContentTypes = {"application/json", "text/json", "text/javascript", "text/html",
                                   "text/plain"};
  return config;
}

KVNetworkConfig KVNetworkConfig::debugConfig() {
  KVNetworkConfig config = defaultConfig();
  config.enableLogging = true;
  config.timeoutInterval = 60.0;
  return config;
}

KVNetworkConfig KVNetworkConfig::releaseConfig() {
  KVNetworkConfig config = defaultConfig();
  config.enableLogging = false;
  config.timeoutInterval = 15.0;
  return config;
}

Json KVNetworkConfig::toDictionary() const {
  return Json{{"baseURL", baseURL},
              {"timeoutInterval", timeoutInterval},
              {"defaultHeaders", defaultHeaders},
              {"enableLogging", enableLogging},
              {"enableRetry", enableRetry},
              {"maxRetryCount", maxRetryCount},
              {"retryInterval", retryInterval},
              {"acceptableContentTypes", acceptableContentTypes}};
}

std::string KVNetworkConfig::description() const { return orvane::description(toDictionary()); }

}  // namespace orvane
