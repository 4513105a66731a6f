#pragma once

#include <string>

namespace orvane {

// An order's entry point for buying; hands over to the purchase manager.
class OVOrderManager {
 public:
  // startPurchaseWithProductId: — an empty id is only logged.
  static void startPurchaseWithProductId(const std::string& productId);
};

}  // namespace orvane
