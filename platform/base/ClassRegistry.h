#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/base/Json.h"

namespace orvane::platform {

// Classes looked up by name at run time. Two forms share one namespace of class names:
//  - dynamic: entries keyed by the exact selector with its kind, "+sel:" for a class method and
//    "-sel:" for an instance method, each taking and giving plain values;
//  - typed: a getter for the slice of the class that a caller uses, an abstract
//    `<ClassName>ByName` struct, found again by that slice's type.
// A missing class, selector or slice is an answer (none, null, false), never an error. Areas
// register explicitly through their registerClasses(ClassRegistry&). Safe from any thread; no
// lock is held while a method or getter runs.
class ClassRegistry {
 public:
  using Method = std::function<Json(const std::vector<Json>&)>;
  using Entries = std::map<std::string, Method>;
  using Getter = std::function<std::shared_ptr<void>()>;
  // Names one registration of a slice, so that it alone can be taken out again.
  using Registration = uint64_t;

  // The process's registry; it outlives every shared instance. Tests clear it.
  static ClassRegistry& shared();

  // Adds to the class's entries; an entry already there under the same key is replaced.
  void registerClass(const std::string& name, const Entries& entries);

  // `selectors` are the "+sel:" / "-sel:" keys the slice answers, for responds(). A slice of the
  // same type already there under the name is replaced.
  template <class Slice>
  Registration registerInstance(const std::string& name,
                                std::function<std::shared_ptr<Slice>()> getter,
                                std::vector<std::string> selectors = {}) {
    return addSlice(name, typeid(Slice), erase(std::move(getter)), std::move(selectors));
  }

  // Takes that registration out, unless another has replaced it since; a class left with no
  // method and no slice is forgotten, and with its last slice go the selectors slices declared.
  template <class Slice>
  void unregisterInstance(const std::string& name, Registration registration) {
    removeSlice(name, typeid(Slice), registration);
  }

  // The registered slice of that type in the shared registry; null when the class is missing,
  // was registered with another slice, or its getter gives none.
  template <class Slice>
  static std::shared_ptr<Slice> instance(const std::string& name) {
    return shared().lookup<Slice>(name);
  }

  // The same in this registry.
  template <class Slice>
  std::shared_ptr<Slice> lookup(const std::string& name) const {
    return std::static_pointer_cast<Slice>(sliceOf(name, typeid(Slice)));
  }

  // None when the class or the entry is missing, or when the method fails; a method that gives
  // nothing gives null.
  std::optional<Json> call(const std::string& className, const std::string& selectorKey,
                           const std::vector<Json>& args = {}) const;

  // The dynamic entry itself, for a caller that calls it often (the script bridge); null when it
  // is missing. Call it with invoke(), which fails the call as call() does.
  std::shared_ptr<const Method> method(std::string_view className,
                                       std::string_view selectorKey) const;
  static std::optional<Json> invoke(const Method& method, std::string_view className,
                                    std::string_view selectorKey, const std::vector<Json>& args);
  // Changes with every registration and removal, so that a caller keeping entries knows when to
  // look them up again.
  uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

  // For a dynamic entry under the key, or a typed slice that declared it.
  bool responds(const std::string& className, const std::string& selectorKey) const;
  bool hasClass(const std::string& className) const;
  std::vector<std::string> classNames() const;

  void clear();

 private:
  struct Slice {
    Getter getter;
    Registration registration = 0;
  };
  struct Class {
    // Shared, so that a caller's copy at each call is cheap.
    std::map<std::string, std::shared_ptr<const Method>, std::less<>> methods;
    std::map<std::type_index, Slice> slices;
    std::vector<std::string> sliceSelectors;
  };

  template <class Slice>
  static Getter erase(std::function<std::shared_ptr<Slice>()> getter) {
    if (!getter) return nullptr;
    return [getter = std::move(getter)]() -> std::shared_ptr<void> { return getter(); };
  }

  Registration addSlice(const std::string& name, std::type_index type, Getter getter,
                        std::vector<std::string> selectors);
  void removeSlice(const std::string& name, std::type_index type, Registration registration);
  std::shared_ptr<void> sliceOf(const std::string& name, std::type_index type) const;

  mutable std::mutex mutex_;
  std::map<std::string, Class, std::less<>> classes_;
  Registration lastRegistration_ = 0;
  std::atomic<uint64_t> generation_{0};
};

}  // namespace orvane::platform
