#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"

namespace orvane::platform {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender's identity, never dereferenced
  Json userInfo = Json::object();
};

// Notifications by name, delivered synchronously on the posting thread to the observers that
// match, in the order they were added. Observers may add and remove observers (themselves
// included) while being called: one added during a post first hears the next post, one removed
// is not called again. Safe to use from any thread; no lock is held while an observer runs, so a
// removal from another thread cannot stop a call already under way.
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter>,
                           public SharedInstance<NotificationCenter> {
 public:
  using Block = std::function<void(const Notification&)>;

  // Names one registration; compares by identity. Holds nothing of the observer alive.
  class Observer {
   public:
    Observer() = default;
    // False once removed (or for a default-made token).
    bool isRegistered() const { return !key_.expired(); }

   private:
    friend class NotificationCenter;
    explicit Observer(std::weak_ptr<const void> key) : key_(std::move(key)) {}
    std::weak_ptr<const void> key_;
  };

  static NotificationCenter& defaultCenter();

  // An empty name observes every notification; a null object, every sender.
  Observer addObserver(std::string name, const void* object,
                       Block block);  // addObserverForName:object:queue:usingBlock:
  // Observes while `owner` lives: once it is gone the observer is skipped and dropped.
  Observer addObserver(std::weak_ptr<void> owner, std::string name, const void* object,
                       Block block);  // addObserver:selector:name:object:
  void removeObserver(const Observer& observer);
  // Every registration made with `owner`; also works from the owner's destructor.
  void removeObserver(const std::weak_ptr<void>& owner);

  void post(std::string_view name, const void* object = nullptr,
            const Json& userInfo = Json::object());  // postNotificationName:object:userInfo:

  size_t observerCount() const;

 private:
  struct Entry {
    std::string name;
    const void* object = nullptr;
    Block block;
    bool hasOwner = false;
    std::weak_ptr<void> owner;
    std::atomic<bool> removed{false};
  };

  Observer add(std::shared_ptr<Entry> entry);
  void dropRemoved();

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;  // in order of registration
};

}  // namespace orvane::platform
