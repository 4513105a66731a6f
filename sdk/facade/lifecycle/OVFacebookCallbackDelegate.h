#pragma once

#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// A Facebook delegate: what the Facebook callback forwarder calls for each Facebook result. Every
// method is optional: the forwarder calls one only when respondsToSelector() answers yes for its
// exact selector, and counts a delegate without the callback's method as failing it.
// Implementers answer through platform::RespondsTo.
class OVFacebookCallbackDelegate {
 public:
  virtual ~OVFacebookCallbackDelegate() = default;

  virtual bool respondsToSelector(std::string_view /*selector*/) const { return false; }

  virtual void onFacebookLoginSuccess(const Json& /*result*/) {}  // onFacebookLoginSuccess:
  virtual void onFacebookLoginError(const Error& /*error*/) {}    // onFacebookLoginError:
  virtual void onFacebookLoginCancel() {}
  virtual void onFacebookShareSuccess(const Json& /*result*/) {}  // onFacebookShareSuccess:
  virtual void onFacebookShareFailure(const Error& /*error*/) {}  // onFacebookShareFailure:
  virtual void onFacebookShareCancel() {}
  virtual void onFacebookGraphAPISuccess(const Json& /*result*/, const Json& /*request*/) {
  }  // onFacebookGraphAPISuccess:request:
  virtual void onFacebookGraphAPIFailure(const Error& /*error*/, const Json& /*request*/) {
  }  // onFacebookGraphAPIFailure:request:
  virtual void onFacebookAppEventLogged(const std::string& /*eventName*/,
                                        const Json& /*parameters*/, bool /*success*/) {
  }  // onFacebookAppEventLogged:parameters:success:
};

}  // namespace orvane
