#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/ClassRegistry.h"

namespace orvane::platform::ui {

class ViewController;

// A view-controller class found by name, as the original looks one up and makes an instance of
// it (a class object and +new). It is the ClassRegistry slice for every view-controller class:
//
//   ViewControllerClass::registerClass<RewardViewController>(registry, "RewardViewController");
//   if (auto vcClass = ViewControllerClass::named("RewardViewController")) vc = vcClass->make();
//
// A name that is not registered, or registered without this slice, gives none.
class ViewControllerClass {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;

  // The selector the slice answers, for ClassRegistry::responds().
  static constexpr const char* kNewSelector = "+new";

  ViewControllerClass(std::string name, Factory factory)
      : name_(std::move(name)), factory_(std::move(factory)) {}

  const std::string& name() const { return name_; }
  // A new instance; none when the factory gives none.
  std::shared_ptr<ViewController> make() const { return factory_ ? factory_() : nullptr; }

  static void registerClass(ClassRegistry& registry, std::string name, Factory factory);
  template <class T>
  static void registerClass(ClassRegistry& registry, std::string name) {
    registerClass(registry, std::move(name), [] { return std::make_shared<T>(); });
  }

  // In the shared registry.
  static std::shared_ptr<ViewControllerClass> named(const std::string& name);
  // named(name)->make(), or none.
  static std::shared_ptr<ViewController> makeNamed(const std::string& name);

 private:
  std::string name_;
  Factory factory_;
};

// The UI model's own classes: "UIViewController" and "UINavigationController" (made empty).
void registerClasses(ClassRegistry& registry);

}  // namespace orvane::platform::ui
