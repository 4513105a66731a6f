#pragma once

#include <cstddef>
#include <memory>
#include <typeindex>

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

 private:
  template <class T>
  friend class SharedInstance;

  enum class Mode {
    Shared,             // create on first use; during teardown an error
    Existing,           // never create; null during teardown
    UnlessTearingDown,  // create on first use; quietly null during teardown
  };

  static std::shared_ptr<void> obtain(const Type& type, Mode mode);
};

}  // namespace orvane::platform
