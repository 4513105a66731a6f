#include "sdk/account/consent/ConsentClasses.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/ClassRegistry.h"
#include "platform/system/Device.h"
#include "sdk/account/AccountClasses.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/account/consent/OVComplianceManager.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"
#include "sdk/foundation/byname/OVATTManagerByName.h"
#include "testing/support/ConsentTestSupport.h"

namespace orvane {
namespace {

using platform::ClassRegistry;

class ConsentClassesTest : public test::OrvaneTest {};

TEST_F(ConsentClassesTest, TheManagersAreFoundByTheirNames) {
  EXPECT_FALSE(ClassRegistry::instance<OVAdDelegateReceiverByName>("OVComplianceManager"));
  account::registerClasses(ClassRegistry::shared());

  // The facade's fan-out reaches the consent manager, which keeps the delegate weakly.
  auto receiver = ClassRegistry::instance<OVAdDelegateReceiverByName>("OVComplianceManager");
  ASSERT_TRUE(receiver);
  EXPECT_EQ(receiver.get(),
            static_cast<OVAdDelegateReceiverByName*>(&OVComplianceManager::sharedManager()));
  auto delegate = std::make_shared<test::ConsentDelegate>();
  receiver->setDelegate(delegate);
  EXPECT_EQ(OVComplianceManager::sharedManager().delegate().lock(), delegate);
  delegate.reset();
  EXPECT_TRUE(OVComplianceManager::sharedManager().delegate().expired());
  EXPECT_TRUE(ClassRegistry::shared().responds("OVComplianceManager", "-setDelegate:"));

  // The version notice's reads of the tracking permission.
  auto tracking = ClassRegistry::instance<OVATTManagerByName>("OVATTManager");
  ASSERT_TRUE(tracking);
  EXPECT_EQ(tracking.get(), static_cast<OVATTManagerByName*>(&OVATTManager::sharedManager()));
  EXPECT_TRUE(tracking->isATTAvailable());
  platform::Device::Sandbox::setTrackingStatus(
      platform::TrackingAuthorizationStatus::NotDetermined);
  EXPECT_TRUE(tracking->isATTNotDetermined());
  platform::Device::Sandbox::setTrackingStatus(platform::TrackingAuthorizationStatus::Denied);
  EXPECT_FALSE(tracking->isATTNotDetermined());
  EXPECT_TRUE(ClassRegistry::shared().responds("OVATTManager", "-isATTNotDetermined"));
  EXPECT_TRUE(ClassRegistry::shared().responds("OVATTManager", "-isATTAvailable"));
  // Typed slices only: nothing else answers by these names.
  EXPECT_FALSE(ClassRegistry::instance<OVAdDelegateReceiverByName>("OVATTManager"));
}

}  // namespace
}  // namespace orvane
