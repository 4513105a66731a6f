#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace orvane::platform {

template <class T>
class SharedInstance;

// Owns every shared instance of the process, each as a std::shared_ptr. Classes reach theirs
// through SharedInstance<T>, never through this class.
//
// - An instance is created on first use and gets didCreate() once after construction when it has
//   one. Creation is per type: no process-wide lock is held while a constructor or didCreate()
//   runs, so a didCreate() that waits for another thread which asks for another shared instance
//   does not deadlock. A second thread asking for a type being created waits for that type only.
// - Recursive creation works: a constructor may ask for other instances, and didCreate() (and
//   whatever it calls on its own thread) already sees its own instance. A constructor asking for
//   its own instance, directly or through a cycle of threads, stops the process with a message.
// - teardown() destroys instances in reverse order of creation. Asking for an instance during
//   teardown is an error: it is logged, and a destroyed instance is never created again.
class Singletons {
 public:
  static void teardown();
  static bool isTearingDown();
  static size_t count();

  // What the non-template part needs to know of a type; SharedInstance<T> describes its own.
  struct Type {
    std::type_index id;
    const char* name;
    std::shared_ptr<void> (*make)();
    void (*didCreate)(void* instance);
    // Publishes the instance for SharedInstance<T>::ref(); null withdraws it.
    void (*publish)(void* instance);
  };

  // The accessors of the classes that do not use SharedInstance<T> yet.
  template <class T>
  static std::shared_ptr<T> get() {
    return std::static_pointer_cast<T>(obtain(typeOf<T>(), Mode::Shared));
  }
  template <class T>
  static T& ref() {
    if (T* instance = slot<T>().load(std::memory_order_acquire)) return *instance;
    return *get<T>();
  }
  template <class T>
  static std::shared_ptr<T> existing() {
    return std::static_pointer_cast<T>(obtain(typeOf<T>(), Mode::Existing));
  }

 private:
  template <class T>
  friend class SharedInstance;

  template <class T>
  static std::atomic<T*>& slot() {
    static std::atomic<T*> instance{nullptr};
    return instance;
  }
  template <class T>
  static std::shared_ptr<void> make() {
    return std::shared_ptr<T>(new T());
  }
  template <class T>
  static void didCreate(void* instance) {
    if constexpr (requires(T& t) { t.didCreate(); }) static_cast<T*>(instance)->didCreate();
  }
  template <class T>
  static void publish(void* instance) {
    slot<T>().store(static_cast<T*>(instance), std::memory_order_release);
  }
  template <class T>
  static Type typeOf() {
    return Type{typeid(T), typeid(T).name(), &make<T>, &didCreate<T>, &publish<T>};
  }

  enum class Mode {
    Shared,             // create on first use; during teardown an error
    Existing,           // never create; null during teardown
    UnlessTearingDown,  // create on first use; quietly null during teardown
  };

  static std::shared_ptr<void> obtain(const Type& type, Mode mode);
};

}  // namespace orvane::platform
