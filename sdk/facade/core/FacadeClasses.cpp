/*
 * Fills the class registry with the entries through which the facade and the lifecycle manager are
 * reached by class name. The getters resolve the shared object at lookup time and give null during
 * teardown. The facade is handed out directly, while the lifecycle manager sits behind a stateless
 * adapter that resolves it again on each call.
 */
#include "sdk/facade/core/FacadeClasses.h"

#include <memory>
#include <string>
#include <vector>

#include "sdk/account/byname/OVLifecycleManagerByName.h"
#include "sdk/facade/core/OVLifecycleManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"

namespace orvane::facade {

namespace {

// The lifecycle manager's Facebook forwarding, as the Facebook manager reaches it.
class LifecycleManagerSlice final : public OVLifecycleManagerByName {
 public:
  // The manager is fetched per call and not stored, so a slice that a caller still holds during
  // teardown drops the event quietly. The other forwards follow the same pattern.
  void forwardFacebookLoginSuccess(const Json& userInfo) override {
    if (auto manager = OVLifecycleManager::sharedUnlessTearingDown()) {
      manager->forwardFacebookLoginSuccess(userInfo);
    }
  }
  void forwardFacebookLoginError(const Error& error) override {
    if (auto manager = OVLifecycleManager::sharedUnlessTearingDown()) {
      manager->forwardFacebookLoginError(error);
    }
  }
  void forwardFacebookLoginCancel() override {
    if (auto manager = OVLifecycleManager::sharedUnlessTearingDown()) {
      manager->forwardFacebookLoginCancel();
    }
  }
  void forwardFacebookUserInfoSuccess(const Json& userInfo) override {
    if (auto manager = OVLifecycleManager::sharedUnlessTearingDown()) {
      manager->forwardFacebookUserInfoSuccess(userInfo);
    }
  }
  void forwardFacebookUserInfoError(const Error& error) override {
    if (auto manager = OVLifecycleManager::sharedUnlessTearingDown()) {
      manager->forwardFacebookUserInfoError(error);
    }
  }
  void forwardFacebookShareComplete(bool success,
                                    const std::optional<std::string>& message) override {
    if (auto manager = OVLifecycleManager::sharedUnlessTearingDown()) {
      manager->forwardFacebookShareComplete(success, message);
    }
  }
};

}  // namespace

// "OrvaneSDKPublic" is entered twice, in two forms: as a typed instance for callers that know the
// slice, and as a class with a selector that takes JSON arguments.
void registerClasses(platform::ClassRegistry& registry) {
  registry.registerInstance<OrvaneSDKPublicByName>(
      "OrvaneSDKPublic",
      []() -> std::shared_ptr<OrvaneSDKPublicByName> {
        // The facade itself implements the slice, so the pointer converts without an adapter.
        return OrvaneSDKPublic::sharedUnlessTearingDown();
      },
      {"-executeAutoLoginAndStrategyFlow", "-executeStrategyAPIs", "-activeSDKType",
       "-getNetworkInfo", "-reportEventWithName:parameters:",
       "-startNetworkMonitoringWithCallback:", "-fetchIPGeo", "-isRemoveAd:"});
  // A lookup while the process is going down finds nothing rather than making the manager anew.
  registry.registerInstance<OVLifecycleManagerByName>(
      "OVLifecycleManager",
      []() -> std::shared_ptr<OVLifecycleManagerByName> {
        // Checked here as well as in the slice, so that a caller gets null and not an object whose
        // calls would all do nothing.
        if (!OVLifecycleManager::sharedUnlessTearingDown()) return nullptr;
        // Lookups make a new slice, so two results can differ as pointers yet reach the same
        // manager.
        return std::make_shared<LifecycleManagerSlice>();
      },
      {"+sharedManager", "-forwardFacebookLoginSuccess:", "-forwardFacebookLoginError:",
       "-forwardFacebookLoginCancel", "-forwardFacebookUserInfoSuccess:",
       "-forwardFacebookUserInfoError:", "-forwardFacebookShareComplete:message:"});
  // The information screen's buy row.
  registry.registerClass("OrvaneSDKPublic",
                         {{"-launchInAppPurchase:", [](const std::vector<Json>& args) -> Json {
                             auto facade = OrvaneSDKPublic::sharedUnlessTearingDown();
                             // Arguments of ["gems"] launch the purchase of "gems"; an empty list
                             // or a first argument of 5 is ignored, and further arguments are not
                             // read.
                             if (facade && !args.empty() && args[0].is_string()) {
                               facade->launchInAppPurchase(args[0].get<std::string>());
                             }
                             // JSON null is returned in either case, so the caller cannot tell
                             // from it whether a purchase was launched.
                             return nullptr;
                           }}});
}

}  // namespace orvane::facade
