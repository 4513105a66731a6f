#pragma once

#include <string>

namespace orvane {

class OVConfigReader;

// Which products are subscriptions, for revenue reporting.
class OVSubscriptionManager {
 public:
  // A non-empty id among the configuration's subscription products (loaded first if need be).
  static bool isSubscriptionProduct(const std::string& productId);  // isSubscriptionProduct:

  // Loads the configuration when it is neither loaded nor loads by itself: from the bundle's
  // "sdk_config_mediation", with a warning.
  static void ensureConfigLoaded(OVConfigReader& reader);  // ensureConfigLoaded:
};

}  // namespace orvane
