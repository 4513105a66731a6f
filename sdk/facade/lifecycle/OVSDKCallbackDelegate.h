#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane {

// An SDK callback delegate: what the callback manager calls for each named callback. Every
// method is optional: the manager calls one only when respondsToSelector() answers yes for its
// exact selector, and counts a delegate without the callback's method as failing it.
// Implementers answer through platform::RespondsTo.
class OVSDKCallbackDelegate {
 public:
  virtual ~OVSDKCallbackDelegate() = default;

  virtual bool respondsToSelector(std::string_view /*selector*/) const { return false; }

  virtual void ovSDKOnFbSuccess(const Json& /*data*/) {}        // ovSDKOnFbSuccess:
  virtual void ovSDKOnProductsFetched(const Json& /*data*/) {}  // ovSDKOnProductsFetched:
  virtual void ovSDKOnPurchasedProductsFetched(int64_t /*code*/, const Json& /*purchaseList*/) {
  }  // ovSDKOnPurchasedProductsFetched:purchaseList:
  virtual void ovSDKOnPurchaseFail(const std::string& /*productId*/, int64_t /*code*/,
                                   const std::string& /*type*/, const std::string& /*message*/) {
  }  // ovSDKOnPurchaseFail:code:type:message:
  virtual void ovSDKOnPurchaseSuccess(const Json& /*data*/) {}  // ovSDKOnPurchaseSuccess:
  virtual void ovSDKOnReviewTriggerFail(const std::string& /*message*/) {
  }  // ovSDKOnReviewTriggerFail:
  virtual void ovSDKOnShareCallBack(bool /*success*/,
                                    const std::optional<std::string>& /*message*/) {
  }  // ovSDKOnShareCallBack:message:
  virtual void ovSDKOnKRTConfigCallBack(bool /*success*/,
                                        const std::optional<std::string>& /*jsonString*/) {
  }  // ovSDKOnKRTConfigCallBack:jsonString:
  virtual void ovSDKOnPushMessageClick(const Json& /*data*/) {}  // ovSDKOnPushMessageClick:
};

}  // namespace orvane
