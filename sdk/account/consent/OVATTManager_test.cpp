#include "sdk/account/consent/OVATTManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/Application.h"
#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/UserDefaults.h"
#include "testing/support/ConsentTestSupport.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using platform::TrackingAuthorization;
using Status = platform::TrackingAuthorizationStatus;

class OVATTManagerTest : public test::OrvaneTest {
 protected:
  void SetUp() override { observe(); }

  // A new process run, observed again.
  void restart() {
    env.restart();
    observe();
  }

  void observe() {
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        OVATTManager::OVATTManagerDidCompleteNotification, nullptr,
        [this](const platform::Notification& notification) {
          notifications.push_back({notification.object, platform::dispatch::isMainThread()});
        });
  }

  struct Completion {
    bool success = false;
    std::optional<Error> error;
    std::string queue;
    bool inline_ = false;
  };

  // Requests from the main thread, recording where the completion came.
  void request() {
    // Shared: the completion may come long after this call returned.
    auto returned = std::make_shared<bool>(false);
    OVATTManager::sharedManager().requestATTPermissionWithCompletion([this, returned](
                                                                         bool success,
                                                                         const std::optional<Error>&
                                                                             error) {
      completions.push_back({success, error, platform::dispatch::currentQueueLabel(), !*returned});
    });
    *returned = true;
  }

  static int64_t stored() {
    return platform::UserDefaults::standardUserDefaults().integerForKey("ov_att_status");
  }

  struct Posted {
    const void* object;
    bool onMain;
  };
  platform::NotificationCenter::Observer observer;
  std::vector<Posted> notifications;
  std::vector<Completion> completions;
};

TEST_F(OVATTManagerTest, ADecidedStatusIsAnsweredOnTheCallersThreadWithoutAPrompt) {
  struct Case {
    Status system;
    int64_t summary;
  };
  const std::vector<Case> cases = {
      {Status::Authorized, 2}, {Status::Denied, 3}, {Status::Restricted, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.system));
    restart();
    notifications.clear();
    completions.clear();
    env.log().clear();
    platform::Device::Sandbox::setTrackingStatus(c.system);
    auto delegate = std::make_shared<test::ConsentDelegate>();
    auto& manager = OVATTManager::sharedManager();
    manager.setDelegate(delegate);
    const uint64_t syncs = platform::UserDefaults::Sandbox::synchronizeCount();

    request();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].inline_);
    EXPECT_TRUE(completions[0].success);
    EXPECT_FALSE(completions[0].error);
    EXPECT_EQ(manager.currentATTStatus(), c.summary);
    EXPECT_EQ(stored(), c.summary);
    EXPECT_GT(platform::UserDefaults::Sandbox::synchronizeCount(), syncs);
    // On the main thread the delegate hears it at once; the notification waits for the queue.
    EXPECT_EQ(
        delegate->lines(),
        (std::vector<std::string>{"attStatus " + std::to_string(static_cast<int>(c.system))}));
    EXPECT_TRUE(notifications.empty());
    env.runUntilIdle();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].object, &manager);
    EXPECT_TRUE(notifications[0].onMain);
    EXPECT_EQ(delegate->calls()[0].sender, &manager);
    EXPECT_TRUE(delegate->allOnMain());
    EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 0u);
    EXPECT_TRUE(
        env.log().contains("ATT Event: att_request_complete - {\"success\":true,\"status\":" +
                           std::to_string(static_cast<int>(c.system)) + ",\"skipped\":true}"));
  }
}

TEST_F(OVATTManagerTest, APromptsAnswerIsHandledOnTheTrackingQueue) {
  struct Case {
    const char* name;
    Status answer;
    int64_t summary;
  };
  const std::vector<Case> cases = {
      {"allowed", Status::Authorized, 2},
      {"declined", Status::Denied, 3},
      {"left undecided", Status::NotDetermined, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    platform::Device::Sandbox::setTrackingStatus(Status::NotDetermined);
    TrackingAuthorization::Sandbox::reset();
    TrackingAuthorization::Sandbox::setAnswer(c.answer, 2s);
    notifications.clear();
    completions.clear();
    auto delegate = std::make_shared<test::ConsentDelegate>();
    auto& manager = OVATTManager::sharedManager();
    manager.setDelegate(delegate);

    request();
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(delegate->lines(), (std::vector<std::string>{"willRequestATT"}));
    env.runUntilIdle();
    const bool prompted = c.answer != Status::NotDetermined;
    if (prompted) {
      // The player answers two seconds after the prompt appears.
      EXPECT_TRUE(completions.empty());
      env.advance(2s);
    }
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].success);
    EXPECT_FALSE(completions[0].error);
    EXPECT_EQ(completions[0].queue, "com.orvane.att.queue");
    EXPECT_EQ(stored(), c.summary);
    EXPECT_EQ(manager.currentATTStatus(), c.summary);
    EXPECT_EQ(delegate->lines(),
              (std::vector<std::string>{
                  "willRequestATT", "attStatus " + std::to_string(static_cast<int>(c.answer))}));
    EXPECT_TRUE(delegate->allOnMain());
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_TRUE(notifications[0].onMain);
    // Left undecided, the system shows no prompt at all.
    EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), prompted ? 1u : 0u);
  }
}

TEST_F(OVATTManagerTest, ASecondRequestAfterADecisionRepeatsTheAnswerWithoutAPrompt) {
  TrackingAuthorization::Sandbox::setAnswer(Status::Authorized);
  request();
  env.runUntilIdle();
  request();
  env.runUntilIdle();
  ASSERT_EQ(completions.size(), 2u);
  EXPECT_EQ(completions[1].queue, "com.apple.main-thread");
  EXPECT_EQ(notifications.size(), 2u);
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
  EXPECT_EQ(stored(), 2);

  // From another queue the completion stays on it; the delegate still hears on the main queue.
  auto delegate = std::make_shared<test::ConsentDelegate>();
  OVATTManager::sharedManager().setDelegate(delegate);
  platform::dispatch::globalQueue().async([this] { request(); });
  env.runUntilIdle();
  ASSERT_EQ(completions.size(), 3u);
  EXPECT_TRUE(completions[2].inline_);
  EXPECT_EQ(completions[2].queue, "com.apple.root.default-qos");
  EXPECT_EQ(delegate->lines(), (std::vector<std::string>{"attStatus 3"}));
  EXPECT_TRUE(delegate->allOnMain());
}

TEST_F(OVATTManagerTest, ADelegateWithoutTheMethodsOrNoneAndNoCompletionChangeNothingElse) {
  auto silent = std::make_shared<test::ConsentDelegate>(false);
  auto& manager = OVATTManager::sharedManager();
  manager.setDelegate(silent);
  manager.requestATTPermissionWithCompletion(nullptr);
  env.runUntilIdle();
  EXPECT_TRUE(silent->calls().empty());
  EXPECT_EQ(stored(), 2);
  EXPECT_EQ(notifications.size(), 1u);

  // A delegate gone before the answer hears nothing either.
  platform::Device::Sandbox::setTrackingStatus(Status::NotDetermined);
  TrackingAuthorization::Sandbox::setAnswer(Status::Denied, 1s);
  auto gone = std::make_shared<test::ConsentDelegate>();
  manager.setDelegate(gone);
  request();
  EXPECT_EQ(gone->lines(), (std::vector<std::string>{"willRequestATT"}));
  std::weak_ptr<test::ConsentDelegate> weak = gone;
  gone.reset();
  env.advance(1s);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(completions.size(), 1u);
  EXPECT_EQ(stored(), 3);
}

TEST_F(OVATTManagerTest, TheSummaryStartsFromTheStoreAndTheChecksAskTheSystem) {
  EXPECT_EQ(OVATTManager::sharedManager().currentATTStatus(), 0);
  platform::UserDefaults::standardUserDefaults().setInteger(3, "ov_att_status");
  env.restart();
  auto& manager = OVATTManager::sharedManager();
  EXPECT_EQ(manager.currentATTStatus(), 3);
  EXPECT_TRUE(manager.isATTAvailable());
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("OVATTManager initialized"));

  struct Case {
    Status system;
    bool authorized, denied, notDetermined;
  };
  for (const Case& c : std::vector<Case>{{Status::NotDetermined, false, false, true},
                                         {Status::Restricted, false, true, false},
                                         {Status::Denied, false, true, false},
                                         {Status::Authorized, true, false, false}}) {
    platform::Device::Sandbox::setTrackingStatus(c.system);
    EXPECT_EQ(manager.getCurrentATTStatus(), static_cast<int64_t>(c.system));
    EXPECT_EQ(manager.isATTAuthorized(), c.authorized);
    EXPECT_EQ(manager.isATTDenied(), c.denied);
    EXPECT_EQ(manager.isATTNotDetermined(), c.notDetermined);
  }
}

TEST_F(OVATTManagerTest, DelegateCallsFromAnotherQueueAreQueuedToMain) {
  auto& manager = OVATTManager::sharedManager();
  std::vector<bool> ran;
  manager.notifyDelegateOnMainQueue([&] { ran.push_back(platform::dispatch::isMainThread()); });
  EXPECT_EQ(ran, (std::vector<bool>{true}));  // at once on the main thread
  manager.attQueue().async([&] {
    manager.notifyDelegateOnMainQueue([&] { ran.push_back(platform::dispatch::isMainThread()); });
    EXPECT_EQ(ran.size(), 1u);
  });
  manager.notifyDelegateOnMainQueue(nullptr);
  env.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<bool>{true, true}));

  manager.trackATTEvent("probe", std::nullopt);
  env.runUntilIdle();
  EXPECT_TRUE(env.log().contains("ATT Event: probe - no params"));
}

}  // namespace
}  // namespace orvane
