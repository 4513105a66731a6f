#include "platform/ui/ViewControllerClass.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

void registerClasses(ClassRegistry& registry) {
  ViewControllerClass::registerClass<ViewController>(registry, "UIViewController");
  ViewControllerClass::registerClass<NavigationController>(registry, "UINavigationController");
}

}  // namespace orvane::platform::ui
