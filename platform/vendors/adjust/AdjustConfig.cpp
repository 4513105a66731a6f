#include "platform/vendors/adjust/AdjustConfig.h"

#include <utility>

namespace orvane::platform::vendors::adjust {

std::string_view adjustEnvironmentName(AdjustEnvironment environment) {
  return environment == AdjustEnvironment::Production ? "production" : "sandbox";
}

AdjustConfig::AdjustConfig(std::string appToken, AdjustEnvironment environment)
    : appToken(std::move(appToken)), environment(environment) {}

Json AdjustConfig::toDictionary() const {
  return Json{{"appToken", appToken},
              {"environment", adjustEnvironmentName(environment)},
              {"logLevel", static_cast<int>(logLevel)},
              {"attConsentWaitingInterval", attConsentWaitingInterval},
              {"hasDelegate", !delegate.expired()}};
}

}  // namespace orvane::platform::vendors::adjust
