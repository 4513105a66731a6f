#include "platform/system/AdvertisingIdentifierManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/system/Device.h"
#include "platform/system/Files.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

constexpr const char* kZeros = "00000000-0000-0000-0000-000000000000";

class AdvertisingIdentifierTest : public test::OrvaneTest {
 protected:
  void SetUp() override { Device::Sandbox::reset(); }
  void TearDown() override { Device::Sandbox::reset(); }

  static std::string advertisingId() {
    return AdvertisingIdentifierManager::sharedManager().advertisingIdentifier().UUIDString();
  }
  static std::optional<std::string> vendorId() {
    auto id = Device::currentDevice().identifierForVendor();
    return id ? std::optional(id->UUIDString()) : std::nullopt;
  }
};

TEST_F(AdvertisingIdentifierTest, AdvertisingIdentifierIsZerosUnlessTrackingIsAuthorised) {
  const UUID fixed = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  struct Case {
    TrackingAuthorizationStatus status;
    std::optional<bool> legacyFlag;
    const char* advertising;
    bool trackingEnabled;
  };
  const std::vector<Case> cases = {
      {TrackingAuthorizationStatus::NotDetermined, std::nullopt, kZeros, false},
      {TrackingAuthorizationStatus::Restricted, std::nullopt, kZeros, false},
      {TrackingAuthorizationStatus::Denied, std::nullopt, kZeros, false},
      {TrackingAuthorizationStatus::Authorized, std::nullopt,
       "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
      // An older system's flag says what it says; the identifier still follows the status.
      {TrackingAuthorizationStatus::Denied, true, kZeros, true},
      {TrackingAuthorizationStatus::Authorized, false, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    Device::Sandbox::update([&](DeviceProfile& p) {
      p.advertisingIdentifier = fixed;
      p.trackingStatus = c.status;
      p.advertisingTrackingEnabled = c.legacyFlag;
    });
    EXPECT_EQ(advertisingId(), c.advertising);
    EXPECT_EQ(AdvertisingIdentifierManager::sharedManager().isAdvertisingTrackingEnabled(),
              c.trackingEnabled);
    // The vendor identifier does not depend on tracking.
    EXPECT_TRUE(vendorId());
  }
}

TEST_F(AdvertisingIdentifierTest, VendorIdentifierCanBeMissing) {
  Device::Sandbox::setProfile(DeviceProfile::fromJson({{"vendorIdentifier", nullptr}}));
  EXPECT_FALSE(vendorId());
  EXPECT_EQ(advertisingId(), kZeros);

  Device::Sandbox::update([](DeviceProfile& p) {
    p.vendorIdentifierAvailable = true;
    p.vendorIdentifier = UUID::fromString("11111111-2222-4333-8444-555555555555");
  });
  EXPECT_EQ(vendorId(), "11111111-2222-4333-8444-555555555555");
}

TEST_F(AdvertisingIdentifierTest, InstallationIdentifiersSurviveARestartAndNotAReinstall) {
  Device::Sandbox::setTrackingStatus(TrackingAuthorizationStatus::Authorized);
  const std::string advertising = advertisingId();
  const auto vendor = vendorId();
  ASSERT_TRUE(vendor);
  EXPECT_NE(advertising, kZeros);
  EXPECT_NE(advertising, *vendor);
  EXPECT_TRUE(UUID::isValid(advertising));
  EXPECT_EQ(advertisingId(), advertising);  // stable within the run

  env.restart();
  EXPECT_EQ(advertisingId(), advertising);
  EXPECT_EQ(vendorId(), vendor);

  env.reinstall();
  EXPECT_NE(advertisingId(), advertising);
  EXPECT_NE(vendorId(), vendor);
  const std::string renewed = advertisingId();
  env.restart();
  EXPECT_EQ(advertisingId(), renewed);
}

TEST_F(AdvertisingIdentifierTest, UnreadableStoredIdentifiersAreReplaced) {
  auto path = Files::libraryDirectory() / "Device" / "identifiers.json";
  ASSERT_TRUE(Files::writeAtomically(path, "{\"advertisingIdentifier\": 7"));
  Device::Sandbox::setTrackingStatus(TrackingAuthorizationStatus::Authorized);
  const std::string advertising = advertisingId();
  EXPECT_TRUE(UUID::isValid(advertising));
  EXPECT_NE(advertising, kZeros);

  env.restart();
  EXPECT_EQ(advertisingId(), advertising);
}

TEST_F(AdvertisingIdentifierTest, WithoutADataFolderTheIdentifiersLastForTheRun) {
  Files::setDataDirectory({});
  Device::Sandbox::setTrackingStatus(TrackingAuthorizationStatus::Authorized);
  const std::string advertising = advertisingId();
  EXPECT_TRUE(UUID::isValid(advertising));
  EXPECT_NE(advertising, kZeros);
  EXPECT_EQ(advertisingId(), advertising);
  env.restart();
  EXPECT_NE(advertisingId(), advertising);
  Files::setDataDirectory(env.dataDirectory());
}

}  // namespace
}  // namespace orvane::platform
