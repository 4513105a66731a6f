#pragma once

#include <atomic>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "platform/base/Singletons.h"

namespace orvane::platform {

// The one way a class has a process-wide instance. A class derives from SharedInstance of itself
// and forwards its accessor, under its own name (both spellings where callers use two), to ref();
// no class writes the lookup, a friend declaration or a teardown check by hand:
//
//   class OVDomainManager : public std::enable_shared_from_this<OVDomainManager>,
//                           public platform::SharedInstance<OVDomainManager> {
//    public:
//     explicit OVDomainManager(Key) {}  // only Singletons makes one
//     static OVDomainManager& sharedManager() { return ref(); }
//     static OVDomainManager& sharedInstance() { return sharedManager(); }
//     void didCreate();  // optional and public: the work that needs weak_from_this()
//   };
//
// Callers use the accessor; shared() where they need an owner (a registry getter, a weak token),
// existing() where they must not create the instance, sharedUnlessTearingDown() in work that may
// run late. Singletons owns the instance (see there for creation and teardown). A constructor
// taking Key keeps others from making a second instance; a class without one is
// default-constructed. A class whose instance is its own business (only class operations are
// public) inherits privately.
template <class T>
class SharedInstance {
 public:
  // Proof that the instance is made by Singletons; only SharedInstance<T> can create one.
  class Key {
    friend class SharedInstance;
    Key() = default;
  };

  // The instance, created on first use. During teardown this is an error: it is logged and the
  // instance is answered while it still lives; one already destroyed is not made again (the
  // process stops).
  static std::shared_ptr<T> shared() {
    return std::static_pointer_cast<T>(Singletons::obtain(type(), Singletons::Mode::Shared));
  }

  // shared() without the reference count: one atomic load once the instance is complete, for the
  // class's own accessor and hot paths such as a log call's level test. Valid until teardown.
  static T& ref() {
    if (T* instance = published().load(std::memory_order_acquire)) return *instance;
    return *shared();
  }

  // The instance if it exists, never creating it; null during teardown, and while another thread
  // is still creating it.
  static std::shared_ptr<T> existing() {
    return std::static_pointer_cast<T>(Singletons::obtain(type(), Singletons::Mode::Existing));
  }

  // shared(), but quietly null during teardown: for work that may run while the process goes
  // down (a queued task, a by-name lookup, a stand-in's call) and must neither fail nor create
  // the instance anew.
  static std::shared_ptr<T> sharedUnlessTearingDown() {
    return std::static_pointer_cast<T>(
        Singletons::obtain(type(), Singletons::Mode::UnlessTearingDown));
  }

 protected:
  SharedInstance() = default;
  ~SharedInstance() = default;

 private:
  static std::atomic<T*>& published() {
    // Set once the instance is complete, cleared first thing at teardown.
    static std::atomic<T*> instance{nullptr};
    return instance;
  }

  static std::shared_ptr<void> make() {
    if constexpr (std::is_constructible_v<T, Key>) {
      return std::shared_ptr<T>(new T(Key()));
    } else {
      return std::shared_ptr<T>(new T());
    }
  }

  static void didCreate(void* instance) {
    if constexpr (requires(T & t) { t.didCreate(); }) static_cast<T*>(instance)->didCreate();
  }

  static void publish(void* instance) {
    published().store(static_cast<T*>(instance), std::memory_order_release);
  }

  static Singletons::Type type() {
    return Singletons::Type{typeid(T), typeid(T).name(), &make, &didCreate, &publish};
  }
};

}  // namespace orvane::platform
