#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"

namespace orvane::platform {

// A class found by name that makes instances, as the original looks a class up and makes an
// instance of it (a class object and +new, or an initialiser with arguments). It is the
// ClassRegistry slice of every class made by name whose instances are used as a T:
//
//   NamedClass<ui::ViewController>::registerClass<RewardViewController>(registry,
//                                                                      "RewardViewController");
//   if (auto vc = NamedClass<ui::ViewController>::makeNamed("RewardViewController")) ...
//
// Args are the initialiser's arguments (none for +new). A name that is not registered, or
// registered without this slice, gives none.
template <class T, class... Args>
class NamedClass {
 public:
  using Factory = std::function<std::shared_ptr<T>(Args...)>;

  // The selector the slice answers unless it is registered with others, for
  // ClassRegistry::responds().
  static constexpr const char* kNewSelector = "+new";

  NamedClass(std::string name, Factory factory)
      : name_(std::move(name)), factory_(std::move(factory)) {}

  const std::string& name() const { return name_; }
  // A new instance; none when the factory gives none.
  std::shared_ptr<T> make(Args... args) const {
    return factory_ ? factory_(std::move(args)...) : nullptr;
  }

  static void registerClass(ClassRegistry& registry, std::string name, Factory factory,
                            std::vector<std::string> selectors = {kNewSelector}) {
    auto named = std::make_shared<NamedClass>(name, std::move(factory));
    registry.registerInstance<NamedClass>(
        name, [named] { return named; }, std::move(selectors));
  }
  template <class U>
  static void registerClass(ClassRegistry& registry, std::string name,
                            std::vector<std::string> selectors = {kNewSelector}) {
    registerClass(
        registry, std::move(name),
        [](Args... args) { return std::make_shared<U>(std::move(args)...); }, std::move(selectors));
  }

  // In the shared registry.
  static std::shared_ptr<NamedClass> named(const std::string& name) {
    return ClassRegistry::instance<NamedClass>(name);
  }
  // named(name)->make(args...), or none.
  static std::shared_ptr<T> makeNamed(const std::string& name, Args... args) {
    auto named = NamedClass::named(name);
    return named ? named->make(std::move(args)...) : nullptr;
  }

 private:
  std::string name_;
  Factory factory_;
};

}  // namespace orvane::platform
