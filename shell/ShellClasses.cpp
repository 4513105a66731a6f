/*
 * Enters classes into a registry that finds them by name, the lower areas before the shell.
 * registerApplicationClasses runs both steps with the SDK's own facade factory, while
 * registerClasses alone takes whichever factory its caller hands over. That factory is moved into
 * the delegate's creator lambda and called only there, so each delegate created asks for its
 * facade at that moment.
 */
#include "shell/ShellClasses.h"

#include <utility>

#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/ViewControllerClass.h"
#include "platform/ui/WindowSceneDelegate.h"
#include "platform/vendors/VendorClasses.h"
#include "sdk/account/AccountClasses.h"
#include "sdk/ads/AdsClasses.h"
#include "sdk/analytics/AnalyticsClasses.h"
#include "sdk/facade/core/FacadeClasses.h"
#include "sdk/purchases/PurchasesClasses.h"
#include "shell/AppController.h"
#include "shell/AppControllerScript.h"
#include "shell/OrvaneSDKFacade.h"
#include "shell/SceneDelegate.h"

namespace orvane::shell {

void registerClasses(platform::ClassRegistry& registry,
                     std::function<std::shared_ptr<SDKFacade>()> facade) {
  platform::ApplicationDelegateClass::registerClass(
      registry, AppController::kClassName,
      [facade = std::move(facade)]() -> std::shared_ptr<platform::ApplicationDelegate> {
        // Calling an empty std::function throws, so it is tested first. An empty factory and one
        // that returns null end alike in a null delegate, which keeps AppController from being
        // made here with a null facade.
        auto sdk = facade ? facade() : nullptr;
        if (!sdk) return nullptr;
        return std::make_shared<AppController>(std::move(sdk));
      });
  platform::ui::WindowSceneDelegateClass::registerClass<SceneDelegate>(registry,
                                                                       SceneDelegate::kClassName);
  registerAppControllerScript(registry);
  registerServiceClasses(registry);
}

void registerAreaClasses(platform::ClassRegistry& registry) {
  platform::ui::registerClasses(registry);
  platform::vendors::registerClasses(registry);
  analytics::registerClasses(registry);
  account::registerClasses(registry);
  ads::registerClasses(registry);
  purchases::registerClasses(registry);
  facade::registerClasses(registry);
}

void registerApplicationClasses(platform::ClassRegistry& registry) {
  registerAreaClasses(registry);
  registerClasses(registry, &makeOrvaneSDKFacade);
}

void registerServiceClasses(platform::ClassRegistry&) {}

}  // namespace orvane::shell
