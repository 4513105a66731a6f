// OrvaneSDKPublic's network information and in-house event reports, also reached by name.

#include <cmath>
#include <limits>

#include "platform/base/Clock.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/device/KVDeviceInfoService.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

Json OrvaneSDKPublic::getNetworkInfo() const {
  return KVDeviceInfoService::sharedService().getNetworkInfo();
}

void OrvaneSDKPublic::reportEventWithName(const std::string& name, const Json& parameters) {
  if (name.empty()) {
    KVLogUtils::error(KVLogTagGeneral, "[EventReport] ❌ 事件名为空，放弃上报");
    return;
  }
  Json attributes = parameters.is_object() ? parameters : Json::object();
  if (!parameters.is_object() && !parameters.is_null()) {
    KVLogUtils::warning(KVLogTagGeneral,
                        "[EventReport] ⚠️ 事件参数需为字典类型 - event=%@", name);
  }
  if (!attributes.contains("event_name")) attributes["event_name"] = name;
  if (!attributes.contains("event_time")) {
    attributes["event_time"] =
        static_cast<int64_t>(std::trunc(platform::Clock::nowSeconds() * 1000.0));
  }
  KVEventReportManager::sharedManager().trackEventWithName(name, attributes);
}

}  // namespace orvane
