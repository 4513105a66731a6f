#pragma once

// Shared pieces of the facade's tests: managers that receive the application's delegate by name,
// a by-name instance method that counts its calls, and the bundle's configuration file.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Json.h"
#include "platform/system/Bundle.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane::test {

// A manager registered under `name` that keeps the delegate it is given and notes, in a list it
// shares with others, the order in which the managers heard of it.
class RecordingDelegateReceiver : public OVAdDelegateReceiverByName {
 public:
  using Order = std::shared_ptr<std::vector<std::string>>;

  RecordingDelegateReceiver(std::string name, Order order)
      : name_(std::move(name)), order_(std::move(order)) {}

  // Registers a new receiver in the shared registry.
  static std::shared_ptr<RecordingDelegateReceiver> install(const std::string& name,
                                                            const Order& order) {
    auto receiver = std::make_shared<RecordingDelegateReceiver>(name, order);
    platform::ClassRegistry::shared().registerInstance<OVAdDelegateReceiverByName>(
        name, [receiver] { return receiver; }, {"-setDelegate:"});
    return receiver;
  }

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    ++calls_;
    if (order_) order_->push_back(name_);
  }
  std::shared_ptr<OVAdDelegate> delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
  }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  const std::string name_;
  const Order order_;
  mutable std::mutex mutex_;
  std::weak_ptr<OVAdDelegate> delegate_;
  int calls_ = 0;
};

// An instance method `selector` of the class `name`, found by name, that counts its calls and
// runs `onCall` on each.
class CountedMethod {
 public:
  CountedMethod(const std::string& name, const std::string& selector,
                std::function<void()> onCall = nullptr)
      : count_(std::make_shared<std::atomic<int>>(0)) {
    auto count = count_;
    platform::ClassRegistry::shared().registerClass(
        name, {{"-" + selector, [count, onCall](const std::vector<Json>&) {
                  ++*count;
                  if (onCall) onCall();
                  return Json(nullptr);
                }}});
  }
  int calls() const { return count_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> count_;
};

// Writes `document` as the bundle's "sdk_config_mediation.json" in `folder`, which becomes the
// main bundle.
inline void writeBundleConfig(const std::filesystem::path& folder, const Json& document) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sdk_config_mediation.json", std::ios::trunc) << document.dump();
  platform::Bundle::setMainBundlePath(folder);
}

}  // namespace orvane::test
