#include "platform/ui/ViewControllerClass.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace orvane::platform::ui {

void ViewControllerClass::registerClass(ClassRegistry& registry, std::string name,
                                        Factory factory) {
  auto vcClass = std::make_shared<ViewControllerClass>(name, std::move(factory));
  registry.registerInstance<ViewControllerClass>(name, [vcClass] { return vcClass; },
                                                 {kNewSelector});
}

std::shared_ptr<ViewControllerClass> ViewControllerClass::named(const std::string& name) {
  return ClassRegistry::instance<ViewControllerClass>(name);
}

std::shared_ptr<ViewController> ViewControllerClass::makeNamed(const std::string& name) {
  auto vcClass = named(name);
  return vcClass ? vcClass->make() : nullptr;
}

void registerClasses(ClassRegistry& registry) {
  ViewControllerClass::registerClass<ViewController>(registry, "UIViewController");
  ViewControllerClass::registerClass<NavigationController>(registry, "UINavigationController");
}

}  // namespace orvane::platform::ui
