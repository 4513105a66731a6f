#include "shell/ShellClasses.h"

#include <utility>

#include "platform/system/ApplicationDelegate.h"
#include "platform/ui/WindowSceneDelegate.h"
#include "shell/AppController.h"
#include "shell/SceneDelegate.h"

namespace orvane::shell {

void registerClasses(platform::ClassRegistry& registry,
                     std::function<std::shared_ptr<SDKFacade>()> facade) {
  platform::ApplicationDelegateClass::registerClass(
      registry, AppController::kClassName,
      [facade = std::move(facade)]() -> std::shared_ptr<platform::ApplicationDelegate> {
        auto sdk = facade ? facade() : nullptr;
        if (!sdk) return nullptr;
        return std::make_shared<AppController>(std::move(sdk));
      });
  platform::ui::WindowSceneDelegateClass::registerClass<SceneDelegate>(registry,
                                                                       SceneDelegate::kClassName);
  registerServiceClasses(registry);
}

void registerServiceClasses(platform::ClassRegistry&) {}

}  // namespace orvane::shell
