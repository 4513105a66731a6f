#pragma once

#include <optional>
#include <set>
#include <string>

namespace orvane::platform::vendors::facebook {

inline constexpr const char* FBSDKLoggingBehaviorAppEvents = "app_events";
inline constexpr const char* FBSDKLoggingBehaviorNetworkRequests = "network_requests";

// The SDK's settings (FBSDKSettings sharedSettings): which kinds of the SDK's own logging are on.
// Kept for this process run. Safe from any thread.
class FacebookSettings {
 public:
  static FacebookSettings& sharedSettings();

  void enableLoggingBehavior(const std::string& behavior);  // enableLoggingBehavior:
  void disableLoggingBehavior(const std::string& behavior);
  std::set<std::string> loggingBehaviors() const;

 private:
  FacebookSettings() = default;
};

// The audience network's settings (FBAdSettings): whether the advertiser may track this device.
// Unset until told; kept for this process run.
class FacebookAdSettings {
 public:
  static void setAdvertiserTrackingEnabled(bool enabled);  // setAdvertiserTrackingEnabled:
  static std::optional<bool> advertiserTrackingEnabled();
};

}  // namespace orvane::platform::vendors::facebook
