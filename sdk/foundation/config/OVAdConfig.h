#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"

namespace orvane {

// The SDK's ad settings: one shared record (sharedConfig) whose debug flag the consent sequence
// reads, and plain copies that the host hands to OVConfigManager. A plain record with public
// fields; the shared one belongs to the main thread.
struct OVAdConfig : platform::SharedInstance<OVAdConfig> {
  // The platforms a fresh record enables: the two mediation services by their ad types.
  static std::vector<std::string> defaultEnabledPlatforms();

  std::string appId;
  std::string appName;  // the information list's "CFBundleDisplayName", else "OrvaneApp"
  std::string sdkVersion = "1.0.0";
  std::string maxSDKKey;
  std::vector<std::string> enabledPlatforms = defaultEnabledPlatforms();
  Json platformConfigs = Json::object();
  Json adUnitIds = Json::object();  // placement id -> ad unit id
  Json placementMappings = Json::object();
  bool testMode = false;
  bool debugMode = false;
  std::vector<std::string> testDeviceIds;
  bool gdprEnabled = true;
  bool ccpaEnabled = true;
  bool coppaEnabled = false;
  std::string isShowEUPrivacy = "0";
  bool isDebugMode = false;
  std::optional<std::string> userProvince;

  OVAdConfig();                            // init
  explicit OVAdConfig(std::string appId);  // initWithAppId:
  static OVAdConfig& sharedConfig() { return ref(); }
};

}  // namespace orvane
