#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"

namespace orvane::platform::vendors::facebook {

// One Graph API request (FBSDKGraphRequest) made with the current access token. FacebookSandbox
// says what each path answers and after how long; the completion runs on the main queue.
// Without a current token the service refuses the request.
class FacebookGraphRequest {
 public:
  // The error domain and code of a request made without a current access token.
  static constexpr const char* kErrorDomain = "com.facebook.sdk.core";
  static constexpr int64_t kNoTokenCode = 190;

  using Completion = std::function<void(const Json& result, const std::optional<Error>& error)>;

  FacebookGraphRequest(std::string graphPath, Json parameters);  // initWithGraphPath:parameters:

  void startWithCompletion(Completion completion);  // startWithCompletion:

  const std::string& graphPath() const { return graphPath_; }
  const Json& parameters() const { return parameters_; }

 private:
  std::string graphPath_;
  Json parameters_;
};

}  // namespace orvane::platform::vendors::facebook
