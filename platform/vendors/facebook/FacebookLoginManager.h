#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/vendors/facebook/FacebookAccessToken.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane::platform::vendors::facebook {

// What a login dialog ended with (FBSDKLoginManagerLoginResult).
struct FacebookLoginManagerLoginResult {
  std::optional<FacebookAccessToken> token;  // none when cancelled
  bool isCancelled = false;
  std::vector<std::string> grantedPermissions;
  std::vector<std::string> declinedPermissions;
};

// The SDK's login (FBSDKLoginManager). A login shows the Facebook dialog; how the player answers,
// and after how long, is set by FacebookSandbox. The handler runs on the main queue; a successful
// login first becomes the current access token (and the current profile, when the sandbox gives
// one). Main thread.
class FacebookLoginManager {
 public:
  using Handler = std::function<void(const std::optional<FacebookLoginManagerLoginResult>& result,
                                     const std::optional<Error>& error)>;

  // No view controller: the SDK presents from the application's top view controller.
  // logInWithPermissions:fromViewController:handler:
  void logInWithPermissions(const std::vector<std::string>& permissions,
                            const std::shared_ptr<ui::ViewController>& fromViewController,
                            Handler handler);
  // Clears the current access token and profile.
  void logOut();
};

}  // namespace orvane::platform::vendors::facebook
