/*
 * Runs the whole consent sequence once on real queues while a second thread reads the shared
 * managers, then checks the outcome, the delegate calls and what was stored. The test thread acts
 * as the main thread: it posts the start, runs the main run loop until the completion or a time
 * limit stops it, and then reads the results that the completion left in locals. The reader thread
 * only counts values that must not appear, and its count is checked after it has been joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/RealScheduler.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/dispatch/Timer.h"
#include "platform/system/Device.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/ump/UMPSandbox.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/account/consent/OVComplianceManager.h"
#include "testing/support/ConsentTestSupport.h"
#include "testing/support/RealSchedulerScope.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
namespace dispatch = platform::dispatch;
using platform::TrackingAuthorization;
using platform::vendors::ump::UMPConsentStatus;
using platform::vendors::ump::UMPSandbox;

class OVComplianceManagerThreadsTest : public test::OrvaneTest {};

// The whole first start on real threads: the consent service answers and the form closes on the
// main queue, the tracking answer comes from a worker and is handled on the tracking queue, and
// the US-state step and the report run there, while another thread keeps reading the manager.
TEST_F(OVComplianceManagerThreadsTest, TheSequenceCrossesItsQueuesSafely) {
  test::RealSchedulerScope scheduler(env);
  platform::Device::Sandbox::setTrackingStatus(
      platform::TrackingAuthorizationStatus::NotDetermined);
  TrackingAuthorization::Sandbox::setAnswer(platform::TrackingAuthorizationStatus::Authorized,
                                            10ms);
  UMPSandbox::setUpdateDelay(5ms);
  UMPSandbox::setStatusAfterUpdate(UMPConsentStatus::Required);
  UMPSandbox::setFormCloseDelay(20ms);
  UMPSandbox::setStatusAfterForm(UMPConsentStatus::Obtained);

  test::ConsentApplication app;
  ASSERT_TRUE(app.launch());
  auto delegate = std::make_shared<test::ConsentDelegate>();
  auto& manager = OVComplianceManager::sharedManager();
  manager.setDelegate(delegate);
  // Fetched here on the main thread, before the reader and the sequence ask for it from other
  // threads.
  OVATTManager::sharedManager();

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  // The checks hold at any moment of the run: 3 (NotRequired) is the highest status, the region is
  // expected to stay "US", and Restricted is not an answer this test sets up.
  std::thread reader([&] {
    while (!stop.load()) {
      const OVUserConsent consent = OVComplianceManager::sharedManager().getCurrentUserConsent();
      const auto result = OVComplianceManager::sharedManager().buildCurrentComplianceStatus();
      if (consent.umpStatus > OVConsentStatusNotRequired) ++torn;
      if (result->complianceStatus.region != "US") ++torn;
      if (OVATTManager::sharedManager().currentATTStatus() == OVATTStatusRestricted) ++torn;
      OVComplianceManager::sharedManager().delegate();
      std::this_thread::yield();
    }
  });

  std::optional<bool> success;
  std::optional<Error> error;
  bool completedOnMain = false;
  // Posted rather than called, so the sequence starts inside the run loop below, with the reader
  // already created. The completion fills the locals before it calls stop(), so they are set once
  // run() returns.
  dispatch::mainQueue().async([&] {
    OVComplianceManager::sharedManager().initializeComplianceWithCompletion(
        [&](bool ok, const std::optional<Error>& failure) {
          success = ok;
          error = failure;
          completedOnMain = dispatch::isMainThread();
          dispatch::RunLoop::main().stop();
        });
  });
  // Bounds the wait: if the completion does not come within 20 seconds the loop still ends,
  // success stays empty and the first assertion below reports it.
  dispatch::Timer limit = dispatch::Timer::oneShot(dispatch::mainQueue(), 20s,
                                                   [] { dispatch::RunLoop::main().stop(); });
  dispatch::RunLoop::main().run();
  limit.cancel();
  // The reader must be joined before the first ASSERT below, which returns on failure: destroying
  // a std::thread that is still joinable terminates the process.
  stop = true;
  reader.join();

  ASSERT_TRUE(success) << "the sequence did not end";
  EXPECT_TRUE(*success);
  EXPECT_FALSE(error);
  EXPECT_TRUE(completedOnMain);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_TRUE(manager.isInitialized());
  EXPECT_EQ(manager.getCurrentUserConsent().umpStatus, OVConsentStatusGranted);
  // The delegate sees attStatus 3, while ov_att_status below holds 2, so the two numbers are not
  // interchangeable.
  EXPECT_EQ(delegate->lines(),
            (std::vector<std::string>{"start", "willRequestATT", "attStatus 3", "complete"}));
  EXPECT_TRUE(delegate->allOnMain());
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  EXPECT_TRUE(defaults.boolForKey("OVComplianceInitialized"));
  EXPECT_EQ(defaults.integerForKey("ov_att_status"), 2);
  EXPECT_EQ(defaults.integerForKey("ov_ccpa_status"), 3);
  EXPECT_EQ(TrackingAuthorization::Sandbox::promptCount(), 1u);
}

}  // namespace
}  // namespace orvane
