/*
 * Plays out a login from the script in force when it is asked for. logInWithPermissions records
 * the call, copies the script and hands detail::onMain one task, which updates the current token
 * and profile and then tells the handler. The task holds copies of what it uses and not the
 * manager, so the manager may be gone by then.
 */
#include "platform/vendors/facebook/FacebookLoginManager.h"

#include <utility>

#include "platform/vendors/facebook/FacebookProfile.h"
#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;
using Outcome = FacebookSandbox::LoginScript::Outcome;

void FacebookLoginManager::logInWithPermissions(
    const std::vector<std::string>& permissions,
    const std::shared_ptr<ui::ViewController>& fromViewController, Handler handler) {
  vendor().recorder().record(
      "logInWithPermissions",
      {{"permissions", permissions}, {"fromViewController", fromViewController != nullptr}});
  FacebookSandbox::LoginScript script = vendor().service()->login;
  const auto delay = script.delay;
  detail::onMain(delay, [script = std::move(script), permissions, handler = std::move(handler)] {
    FacebookLoginManagerLoginResult result;
    switch (script.outcome) {
      case Outcome::Fail:
        if (handler) handler(std::nullopt, script.error);
        return;
      case Outcome::Cancel:
        result.isCancelled = true;
        break;
      case Outcome::Success:
        result.token = script.token;
        // The script has no say here: all permissions asked for count as granted, and
        // declinedPermissions stays empty.
        result.grantedPermissions = permissions;
        // Set before the handler runs, so that it already finds the new token; without a scripted
        // profile the earlier one stays.
        FacebookAccessToken::setCurrentAccessToken(script.token);
        if (script.profile) FacebookProfile::setCurrentProfile(script.profile);
        break;
    }
    if (handler) handler(result, std::nullopt);
  });
}

void FacebookLoginManager::logOut() {
  vendor().recorder().record("logOut");
  FacebookAccessToken::setCurrentAccessToken(std::nullopt);
  FacebookProfile::setCurrentProfile(std::nullopt);
}

}  // namespace orvane::platform::vendors::facebook
