/*
 * Supplies the starting values of an ad settings record that have to be computed: the platform
 * list, and the app name read from the main bundle.
 */
#include "sdk/foundation/config/OVAdConfig.h"

#include <utility>

#include "platform/system/Bundle.h"

namespace orvane {

namespace {

std::string displayName() {
  if (auto bundle = platform::Bundle::mainBundle()) {
    auto value = bundle->objectForInfoDictionaryKey("CFBundleDisplayName");
    // The kind is tested first because get_ref throws on a JSON value that is not a string.
    if (value && value->is_string() && !value->get_ref<const std::string&>().empty()) {
      return value->get<std::string>();
    }
  }
  return "OrvaneApp";
}

}  // namespace

std::vector<std::string> OVAdConfig::defaultEnabledPlatforms() { return {"IS", "MAX"}; }

OVAdConfig::OVAdConfig() : appName(displayName()) {}

OVAdConfig::OVAdConfig(std::string appId) : OVAdConfig() { this->appId = std::move(appId); }

}  // namespace orvane
