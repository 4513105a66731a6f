#pragma once

#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane {

// What the Facebook manager hands to the facade's lifecycle manager, found by the class name
// "OVLifecycleManager"; the registered getter stands for its `sharedManager`. Each call passes one
// Facebook result on to the Facebook delegates; a missing class drops the result (logged by the
// caller).
struct OVLifecycleManagerByName {
  virtual ~OVLifecycleManagerByName() = default;

  // The profile dictionary, wrapped there in a login result.
  virtual void forwardFacebookLoginSuccess(const Json& userInfo) = 0;
  virtual void forwardFacebookLoginError(const Error& error) = 0;
  virtual void forwardFacebookLoginCancel() = 0;
  virtual void forwardFacebookUserInfoSuccess(const Json& userInfo) = 0;
  virtual void forwardFacebookUserInfoError(const Error& error) = 0;
  // A failure becomes an error there. forwardFacebookShareComplete:message:
  virtual void forwardFacebookShareComplete(bool success,
                                            const std::optional<std::string>& message) = 0;
};

}  // namespace orvane
