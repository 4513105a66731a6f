#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace orvane::platform {

// Owns every shared instance of the process. An instance is created on first use (a constructor
// may ask for another shared instance), gets didCreate() once after construction when it has
// one, and lives until teardown(), which destroys instances in reverse order of creation. Asking
// for an instance during teardown is an error: it is logged, and a destroyed instance is never
// created again.
class Singletons {
 public:
  template <class T>
  static std::shared_ptr<T> get() {
    std::lock_guard lock(mutex());
    if (auto existing = find(typeid(T))) return std::static_pointer_cast<T>(existing);
    return create<T>();
  }

  // The instance without the lock or a reference count, for hot paths such as a log call's level
  // test: one atomic load once the instance exists. Valid until teardown.
  template <class T>
  static T& ref() {
    if (T* instance = slot<T>().load(std::memory_order_acquire)) return *instance;
    return *get<T>();
  }

  // The instance if it exists, without creating it.
  template <class T>
  static std::shared_ptr<T> existing() {
    std::lock_guard lock(mutex());
    return std::static_pointer_cast<T>(lookup(typeid(T)));
  }

  static void teardown();
  static bool isTearingDown();
  static size_t count();

 private:
  template <class T>
  static std::atomic<T*>& slot() {
    // One pointer per type, owned by the teardown below, which clears every slot first.
    static std::atomic<T*> instance{nullptr};
    return instance;
  }

  template <class T>
  static std::shared_ptr<T> create() {
    beginCreation(typeid(T), typeName<T>());
    std::shared_ptr<T> created;
    try {
      created.reset(new T());
    } catch (...) {
      abandonCreation(typeid(T));
      throw;
    }
    insert(typeid(T), created, [] { slot<T>().store(nullptr, std::memory_order_release); });
    if constexpr (requires(T & t) { t.didCreate(); }) created->didCreate();
    slot<T>().store(created.get(), std::memory_order_release);
    return created;
  }

  template <class T>
  static std::string typeName() {
    return typeid(T).name();
  }
  static std::recursive_mutex& mutex();
  static std::shared_ptr<void> find(std::type_index type);
  static std::shared_ptr<void> lookup(std::type_index type);
  static void beginCreation(std::type_index type, const std::string& name);
  static void abandonCreation(std::type_index type);
  static void insert(std::type_index type, std::shared_ptr<void> instance,
                     std::function<void()> clearSlot);
};

}  // namespace orvane::platform
