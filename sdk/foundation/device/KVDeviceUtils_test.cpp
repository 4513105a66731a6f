#include "sdk/foundation/device/KVDeviceUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/UUID.h"
#include "platform/system/Bundle.h"
#include "platform/system/Device.h"
#include "platform/system/Files.h"
#include "platform/system/UserDefaults.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using platform::Device;
using platform::DeviceProfile;
using platform::TrackingAuthorizationStatus;
using platform::UUID;

const UUID kAdvertising = *UUID::fromString("AAAAAAAA-1111-4111-8111-111111111111");
const UUID kVendor = *UUID::fromString("BBBBBBBB-2222-4222-8222-222222222222");
const UUID kZero = UUID(UUID::Bytes{});

class KVDeviceUtilsTest : public test::OrvaneTest {
 protected:
  static std::optional<std::string> storedUUID() {
    return platform::UserDefaults::standardUserDefaults().stringForKey("KVDeviceUUID");
  }

  void writeInfoPlist(const std::string& entries) {
    auto bundle = env.dataDirectory() / "Game.app";
    ASSERT_TRUE(platform::Files::writeAtomically(
        bundle / "Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
            "</dict></plist>"));
    platform::Bundle::setMainBundlePath(bundle);
  }
};

TEST_F(KVDeviceUtilsTest, ModelTableAndUnknownIdentifiers) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"iPhone10,3", "iPhone X"},
      {"iPhone10,6", "iPhone X"},
      {"iPhone12,8", "iPhone SE 2"},
      {"iPhone14,6", "iPhone SE 3"},
      {"iPhone14,7", "iPhone 14"},
      {"iPhone15,2", "iPhone 14 Pro"},
      {"iPhone15,4", "iPhone 15"},
      {"iPhone15,5", "iPhone 15 Plus"},
      {"iPhone1,1", "iPhone"},
      {"iPad1,1", "iPad"},
      {"iPad5,4", "iPad Air 2"},
      {"x86_64", "iPhone Simulator"},
      {"i386", "iPhone Simulator"},
      {"iPhone16,1", "iPhone16,1"},
      {"iPhone15,6", "iPhone15,6"},
      {"iphone14,7", "iphone14,7"},
      {"", ""},
  };
  for (const auto& [identifier, expected] : cases) {
    Device::Sandbox::update([&, &id = identifier](DeviceProfile& p) { p.modelIdentifier = id; });
    EXPECT_EQ(KVDeviceUtils::deviceModel(), expected) << identifier;
  }
  EXPECT_FALSE(KVDeviceUtils::modelNameForIdentifier("iPhone16,2"));
}

struct IdentityCase {
  const char* name;
  TrackingAuthorizationStatus status;
  std::optional<bool> legacyTracking;
  UUID advertising;
  bool vendorAvailable;
  enum { kAdvertisingId, kVendorId, kStored } expected;
};

TEST_F(KVDeviceUtilsTest, DeviceUUIDUnderEveryTrackingState) {
  const std::vector<IdentityCase> cases = {
      {"authorized",
       TrackingAuthorizationStatus::Authorized,
       {},
       kAdvertising,
       true,
       IdentityCase::kAdvertisingId},
      {"not determined",
       TrackingAuthorizationStatus::NotDetermined,
       {},
       kAdvertising,
       true,
       IdentityCase::kVendorId},
      {"restricted",
       TrackingAuthorizationStatus::Restricted,
       {},
       kAdvertising,
       true,
       IdentityCase::kVendorId},
      {"denied",
       TrackingAuthorizationStatus::Denied,
       {},
       kAdvertising,
       true,
       IdentityCase::kVendorId},
      // The legacy flag alone: the system hands out zeros, so the stored id stands in.
      {"flag without permission", TrackingAuthorizationStatus::Denied, true, kAdvertising, true,
       IdentityCase::kStored},
      {"all-zero advertising id",
       TrackingAuthorizationStatus::Authorized,
       {},
       kZero,
       true,
       IdentityCase::kStored},
      {"no vendor id",
       TrackingAuthorizationStatus::Denied,
       {},
       kAdvertising,
       false,
       IdentityCase::kStored},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.reinstall();
    Device::Sandbox::update([&](DeviceProfile& p) {
      p.trackingStatus = c.status;
      p.advertisingTrackingEnabled = c.legacyTracking;
      p.advertisingIdentifier = c.advertising;
      p.vendorIdentifier = kVendor;
      p.vendorIdentifierAvailable = c.vendorAvailable;
    });
    const std::string uuid = KVDeviceUtils::deviceUUID();
    switch (c.expected) {
      case IdentityCase::kAdvertisingId:
        EXPECT_EQ(uuid, kAdvertising.UUIDString());
        EXPECT_FALSE(storedUUID());
        break;
      case IdentityCase::kVendorId:
        EXPECT_EQ(uuid, kVendor.UUIDString());
        EXPECT_FALSE(storedUUID());
        break;
      case IdentityCase::kStored:
        EXPECT_TRUE(UUID::isValid(uuid)) << uuid;
        EXPECT_NE(uuid, kZero.UUIDString());
        EXPECT_EQ(storedUUID(), uuid);
        break;
    }
  }
}

TEST_F(KVDeviceUtilsTest, StoredUUIDIsMadeOnceAndReadBackAfterRestart) {
  Device::Sandbox::update([](DeviceProfile& p) { p.vendorIdentifierAvailable = false; });
  const size_t syncsBefore = platform::UserDefaults::Sandbox::synchronizeCount();
  const std::string first = KVDeviceUtils::deviceUUID();
  EXPECT_EQ(storedUUID(), first);
  EXPECT_GT(platform::UserDefaults::Sandbox::synchronizeCount(), syncsBefore);
  EXPECT_EQ(KVDeviceUtils::deviceUUID(), first);

  // Once worked out, the id stays for the process even when the vendor id turns up.
  Device::Sandbox::update([](DeviceProfile& p) { p.vendorIdentifierAvailable = true; });
  EXPECT_EQ(KVDeviceUtils::deviceUUID(), first);

  Device::Sandbox::update([](DeviceProfile& p) { p.vendorIdentifierAvailable = false; });
  env.restart();
  EXPECT_EQ(KVDeviceUtils::deviceUUID(), first);
  EXPECT_EQ(storedUUID(), first);
}

TEST_F(KVDeviceUtilsTest, StoredValueThatIsNoTextIsReplaced) {
  Device::Sandbox::update([](DeviceProfile& p) { p.vendorIdentifierAvailable = false; });
  platform::UserDefaults::standardUserDefaults().setObject(Json::array({1, 2}), "KVDeviceUUID");
  const std::string uuid = KVDeviceUtils::deviceUUID();
  EXPECT_TRUE(UUID::isValid(uuid));
  EXPECT_EQ(storedUUID(), uuid);
}

TEST_F(KVDeviceUtilsTest, ConcurrentFirstCallsAgreeOnOneStoredId) {
  Device::Sandbox::update([](DeviceProfile& p) { p.vendorIdentifierAvailable = false; });
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = KVDeviceUtils::deviceUUID(); });
  for (auto& thread : threads) thread.join();
  for (const auto& uuid : seen) EXPECT_EQ(uuid, seen.front());
  EXPECT_EQ(storedUUID(), seen.front());
}

TEST_F(KVDeviceUtilsTest, VersionsAndDictionary) {
  EXPECT_EQ(KVDeviceUtils::appVersion(), "1.0(1)");

  writeInfoPlist(
      "<key>CFBundleShortVersionString</key><string>2.3</string>"
      "<key>CFBundleVersion</key><integer>45</integer>");
  EXPECT_EQ(KVDeviceUtils::appVersion(), "2.3(45)");

  Device::Sandbox::update([](DeviceProfile& p) {
    p.vendorIdentifier = kVendor;
    p.trackingStatus = TrackingAuthorizationStatus::Denied;
  });
  const Json info = KVDeviceUtils::deviceInfo();
  std::vector<std::string> keys;
  for (const auto& [key, value] : info.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"uuid", "model", "system_version", "app_version",
                                      "screen_size", "is_pad", "total_memory", "available_memory",
                                      "language", "country", "timezone", "idfv"}));
  EXPECT_EQ(info["uuid"], kVendor.UUIDString());
  EXPECT_EQ(info["model"], "iPhone 14");
  EXPECT_EQ(info["app_version"], "2.3(45)");
  EXPECT_EQ(info["screen_size"], (Json{{"width", 390.0}, {"height", 844.0}}));
  EXPECT_EQ(info["is_pad"], false);
  EXPECT_EQ(info["language"], "en-US");
  EXPECT_EQ(info["country"], "US");
  EXPECT_EQ(info["timezone"], "Asia/Shanghai");
}

}  // namespace
}  // namespace orvane
