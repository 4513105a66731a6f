/*
 * Registers the login dialog manager and the login service so that other areas can get them by a
 * string name and an interface of the foundation layer. Each registration pairs the name with a
 * factory and the list of selectors the class answers to. The manager is handed out as itself,
 * while the service goes through an adapter that turns its typed response into JSON.
 */
#include "sdk/account/login/AccountLoginClasses.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sdk/account/login/KVLoginDialogManager.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/byname/KVLoginServiceByName.h"

namespace orvane::account::login {

namespace {

// The service's slice: the lower areas take the answer in its dictionary form.
class LoginServiceSlice final : public KVLoginServiceByName {
 public:
  void loginWithAppId(const std::string& appId, const std::string& iosUuid,
                      const std::string& countryCode, Success success, Failure failure) override {
    auto service = KVLoginService::sharedUnlessTearingDown();
    // The slice holds no service and looks it up on each call; during teardown it returns without
    // calling either callback.
    if (!service) return;
    service->loginWithAppId(
        appId, iosUuid, countryCode,
        [success = std::move(success)](const KVLoginResponse& response) {
          if (success) success(response.toDictionary());
        },
        std::move(failure));
  }
};

}  // namespace

void registerClasses(platform::ClassRegistry& registry) {
  // A lookup while the process is going down finds nothing rather than re-creating a service.
  registry.registerInstance<KVLoginDialogManagerByName>(
      "KVLoginDialogManager",
      []() -> std::shared_ptr<KVLoginDialogManagerByName> {
        return KVLoginDialogManager::sharedUnlessTearingDown();
      },
      {"+sharedManager", "-showAsyncLoginDialogWithCompletion:", "-performAuth:completion:"});
  registry.registerInstance<KVLoginServiceByName>(
      "KVLoginService",
      []() -> std::shared_ptr<KVLoginServiceByName> {
        // The service is fetched just to test that it is available; the slice returned keeps no
        // pointer to it.
        if (!KVLoginService::sharedUnlessTearingDown()) return nullptr;
        return std::make_shared<LoginServiceSlice>();
      },
      {"+sharedService", "-loginWithAppId:iosUuid:countryCode:success:failure:"});
}

}  // namespace orvane::account::login
