#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "sdk/facade/lifecycle/OVDelegateWrapper.h"

// The two kinds of list the delegate registry keeps, each behind a serial queue of its own:
// changes are queued and return at once, reads wait for the queue, so a read made after a change
// has returned sees it. Lists hold their objects weakly; a queued change holds its object until
// it has run. Queued tasks share the list's contents, so a list may go before its tasks run.
namespace orvane::lifecycle {

// Objects ordered by priority, each listed once. A released object stays as an empty entry:
// reads skip it, count() counts it until the next remove() on the list.
template <class T>
class OrderedDelegateList {
 public:
  explicit OrderedDelegateList(std::string label)
      : queue_(platform::dispatch::Queue::serial(std::move(label))),
        contents_(std::make_shared<Contents>()) {}

  // Files the object, or gives it the new priority when it is listed already.
  void add(const std::shared_ptr<T>& object, int64_t priority) {
    if (!object) return;
    queue_.async([contents = contents_, object, priority] {
      auto& wrappers = contents->wrappers;
      auto listed = std::find_if(wrappers.begin(), wrappers.end(), [&](const auto& wrapper) {
        return wrapper.delegate.lock() == object;
      });
      if (listed != wrappers.end()) {
        listed->priority = priority;
      } else {
        wrappers.push_back(OVDelegateWrapper<T>::wrapperWithDelegate(object, priority));
      }
      sortByPriority(wrappers);
    });
  }

  // Removes the object and every entry whose object is gone.
  void remove(const std::shared_ptr<T>& object) {
    if (!object) return;
    queue_.async([contents = contents_, object] {
      std::erase_if(contents->wrappers, [&](const auto& wrapper) {
        auto listed = wrapper.delegate.lock();
        return !listed || listed == object;
      });
    });
  }

  std::vector<std::shared_ptr<T>> all() const {
    return read([](const auto&) { return true; });
  }

  std::vector<std::shared_ptr<T>> withPriority(int64_t priority) const {
    return read([priority](const auto& wrapper) { return wrapper.priority == priority; });
  }

  uint64_t count() const {
    uint64_t count = 0;
    queue_.sync([&] { count = contents_->wrappers.size(); });
    return count;
  }

  void removeAll() {
    queue_.async([contents = contents_] { contents->wrappers.clear(); });
  }

 private:
  struct Contents {
    std::vector<OVDelegateWrapper<T>> wrappers;  // sorted
  };

  template <class Keep>
  std::vector<std::shared_ptr<T>> read(Keep&& keep) const {
    std::vector<std::shared_ptr<T>> live;
    queue_.sync([&] { live = liveDelegates(contents_->wrappers, keep); });
    return live;
  }

  platform::dispatch::Queue queue_;
  std::shared_ptr<Contents> contents_;
};

// A set of objects in no defined order: adding one twice keeps one entry, and an object that is
// gone leaves the set.
template <class T>
class WeakDelegateSet {
 public:
  explicit WeakDelegateSet(std::string label)
      : queue_(platform::dispatch::Queue::serial(std::move(label))),
        contents_(std::make_shared<Contents>()) {}

  void add(const std::shared_ptr<T>& object) {
    if (!object) return;
    queue_.async([contents = contents_, object] {
      contents->dropReleased();
      for (const auto& member : contents->members) {
        if (member.lock() == object) return;
      }
      contents->members.push_back(object);
    });
  }

  void remove(const std::shared_ptr<T>& object) {
    if (!object) return;
    queue_.async([contents = contents_, object] {
      std::erase_if(contents->members, [&](const auto& member) {
        auto listed = member.lock();
        return !listed || listed == object;
      });
    });
  }

  std::vector<std::shared_ptr<T>> all() const {
    std::vector<std::shared_ptr<T>> live;
    queue_.sync([&] {
      for (const auto& member : contents_->members) {
        if (auto object = member.lock()) live.push_back(std::move(object));
      }
    });
    return live;
  }

  uint64_t count() const {
    uint64_t count = 0;
    queue_.sync([&] {
      contents_->dropReleased();
      count = contents_->members.size();
    });
    return count;
  }

  void removeAll() {
    queue_.async([contents = contents_] { contents->members.clear(); });
  }

 private:
  struct Contents {
    std::vector<std::weak_ptr<T>> members;
    void dropReleased() {
      std::erase_if(members, [](const auto& member) { return member.expired(); });
    }
  };

  platform::dispatch::Queue queue_;
  std::shared_ptr<Contents> contents_;
};

}  // namespace orvane::lifecycle
