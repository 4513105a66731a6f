#include "platform/ui/ViewControllerClass.h"

#include "platform/ui/ApplicationClass.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

void registerClasses(ClassRegistry& registry) {
  ViewControllerClass::registerClass<ViewController>(registry, "UIViewController");
  ViewControllerClass::registerClass<NavigationController>(registry, "UINavigationController");
  ViewControllerClass::registerClass<TabBarController>(registry, "UITabBarController");
  ApplicationClass::registerClass(registry);
  ProgressHUD::registerClasses(registry);
}

}  // namespace orvane::platform::ui
