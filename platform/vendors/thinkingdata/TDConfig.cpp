#include "platform/vendors/thinkingdata/TDConfig.h"

#include <utility>

namespace orvane::platform::vendors::thinkingdata {

TDConfig::TDConfig(std::string appId, std::string serverUrl)
    : appId(std::move(appId)), serverUrl(std::move(serverUrl)) {}

Json TDConfig::toDictionary() const {
  return Json{{"appId", appId},
              {"serverUrl", serverUrl},
              {"mode", static_cast<int>(mode)},
              {"defaultTimeZone", defaultTimeZone}};
}

}  // namespace orvane::platform::vendors::thinkingdata
