#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/vendors/sandbox/VendorSandbox.h"
#include "platform/vendors/thinkingdata/TDConfig.h"
#include "platform/vendors/thinkingdata/ThinkingDataSandbox.h"

// Shared by the stand-in and its sandbox; not for other code.
namespace orvane::platform::vendors::thinkingdata::detail {

// The service's side: what it keeps for the player and what it received.
struct ThinkingDataService {
  std::string deviceId = ThinkingDataSandbox::kDefaultDeviceId;
  std::string distinctId = ThinkingDataSandbox::kDefaultDistinctId;
  std::optional<std::string> accountId;
  Json superProperties = Json::object();
  Json userProperties = Json::object();
  std::vector<ThinkingDataSandbox::Event> events;
};

// The instances of this process run.
struct ThinkingDataRun {
  std::vector<TDConfig> instances;
};

using ThinkingDataVendor = VendorSandbox<ThinkingDataService, ThinkingDataRun>;

inline ThinkingDataVendor& vendor() { return ThinkingDataVendor::instance(); }

}  // namespace orvane::platform::vendors::thinkingdata::detail
