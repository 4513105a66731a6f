#pragma once

// Fakes of the classes the foundation reaches by name, for test::FakeSlice: the account area's
// re-login dialog and tracking-permission manager, and the analytics area's ThinkingData gateway.
// Safe from any thread.

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Json.h"
#include "platform/dispatch/ThreadContext.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/byname/OVATTManagerByName.h"
#include "sdk/foundation/byname/OVThinkingManagerByName.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"

namespace orvane::test {

// The re-login card: counts the cards asked for, notes how the last was asked for, and completes
// the waiting ones when the test says.
class RecordingLoginDialog : public KVLoginDialogManagerByName {
 public:
  using Slice = KVLoginDialogManagerByName;
  static constexpr const char* kClassName = "KVLoginDialogManager";

  void showAsyncLoginDialogWithCompletion(Completion completion) override {
    std::lock_guard lock(mutex_);
    ++shown_;
    onMainThread_ = platform::dispatch::isMainThread();
    hadCompletion_ = static_cast<bool>(completion);
    if (completion) completions_.push_back(std::move(completion));
  }
  int shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  bool lastOnMainThread() const {
    std::lock_guard lock(mutex_);
    return onMainThread_;
  }
  bool lastHadCompletion() const {
    std::lock_guard lock(mutex_);
    return hadCompletion_;
  }
  // Completes every waiting dialog.
  void finish(bool success) {
    std::vector<Completion> waiting;
    {
      std::lock_guard lock(mutex_);
      waiting.swap(completions_);
    }
    for (auto& completion : waiting) completion(success, Json::object(), std::nullopt);
  }

 private:
  mutable std::mutex mutex_;
  int shown_ = 0;
  bool onMainThread_ = false;
  bool hadCompletion_ = false;
  std::vector<Completion> completions_;
};

// The tracking-permission manager: whether its prompt exists and is still unanswered, as the
// test says.
class FakeATTManager : public OVATTManagerByName {
 public:
  using Slice = OVATTManagerByName;
  static constexpr const char* kClassName = "OVATTManager";

  FakeATTManager(bool available, bool notDetermined)
      : available_(available), notDetermined_(notDetermined) {}

  bool isATTAvailable() const override {
    std::lock_guard lock(mutex_);
    return available_;
  }
  bool isATTNotDetermined() const override {
    std::lock_guard lock(mutex_);
    return notDetermined_;
  }
  void answer() {
    std::lock_guard lock(mutex_);
    notDetermined_ = false;
  }

 private:
  mutable std::mutex mutex_;
  bool available_;
  bool notDetermined_;
};

// The ThinkingData gateway: records the events it is given and answers the distinct id it was
// made with.
class RecordingThinkingManager : public OVThinkingManagerByName {
 public:
  using Slice = OVThinkingManagerByName;
  static constexpr const char* kClassName = "OVThinkingManager";

  explicit RecordingThinkingManager(std::optional<std::string> distinctId = std::nullopt)
      : distinctId_(std::move(distinctId)) {}

  void thinkingTrackEventWithKey(const std::string& key, const Json& properties) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(key, properties);
  }
  std::optional<std::string> getDistinctId() const override { return distinctId_; }

  std::vector<std::pair<std::string, Json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  const std::optional<std::string> distinctId_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

// The facade as the ad managers reach it by name: the events it is asked to report.
struct RecordingFacadeSlice : OrvaneSDKPublicByName {
  using Slice = OrvaneSDKPublicByName;
  static constexpr const char* kClassName = "OrvaneSDKPublic";
  void reportEventWithName(const std::string& name, const Json& parameters) override {
    reports.push_back({{"name", name}, {"parameters", parameters}});
  }
  std::vector<Json> reports;
};

}  // namespace orvane::test
