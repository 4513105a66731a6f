#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace orvane::platform {

namespace {

template <class A, class B>
bool sameOwner(const A& a, const B& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() { return ref(); }

NotificationCenter::Observer NotificationCenter::addObserver(std::string name, const void* object,
                                                             Block block) {
  auto entry = std::make_shared<Entry>();
  entry->name = std::move(name);
  entry->object = object;
  entry->block = std::move(block);
  return add(std::move(entry));
}

NotificationCenter::Observer NotificationCenter::addObserver(std::weak_ptr<void> owner,
                                                             std::string name, const void* object,
                                                             Block block) {
  auto entry = std::make_shared<Entry>();
  entry->name = std::move(name);
  entry->object = object;
  entry->block = std::move(block);
  entry->hasOwner = true;
  entry->owner = std::move(owner);
  return add(std::move(entry));
}

NotificationCenter::Observer NotificationCenter::add(std::shared_ptr<Entry> entry) {
  Observer observer(entry);
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
  return observer;
}

void NotificationCenter::removeObserver(const Observer& observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
    if (!sameOwner(entry, observer.key_)) return false;
    entry->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const std::weak_ptr<void>& owner) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
    if (!entry->hasOwner || !sameOwner(entry->owner, owner)) return false;
    entry->removed = true;
    return true;
  });
}

void NotificationCenter::post(std::string_view name, const void* object, const Json& userInfo) {
  std::vector<std::shared_ptr<Entry>> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
      if (!entry->name.empty() && entry->name != name) continue;
      if (entry->object && entry->object != object) continue;
      matching.push_back(entry);
    }
  }
  if (matching.empty()) return;
  Notification notification{std::string(name), object, userInfo};
  bool ownerGone = false;
  for (const auto& entry : matching) {
    if (entry->removed) continue;
    std::shared_ptr<void> owner;  // keeps the owner alive through its call
    if (entry->hasOwner) {
      owner = entry->owner.lock();
      if (!owner) {
        entry->removed = true;
        ownerGone = true;
        continue;
      }
    }
    if (entry->block) entry->block(notification);
  }
  if (ownerGone) dropRemoved();
}

void NotificationCenter::dropRemoved() {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_,
                [](const std::shared_ptr<Entry>& entry) { return entry->removed.load(); });
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->removed && !(e->hasOwner && e->owner.expired());
  }));
}

}  // namespace orvane::platform
