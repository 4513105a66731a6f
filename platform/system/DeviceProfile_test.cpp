#include "platform/system/DeviceProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/Device.h"
#include "platform/system/Screen.h"
#include "testing/TestEnvironment.h"

namespace orvane::platform {
namespace {

class DeviceProfileTest : public test::OrvaneTest {
 protected:
  void SetUp() override { Device::Sandbox::reset(); }
  void TearDown() override { Device::Sandbox::reset(); }
};

TEST_F(DeviceProfileTest, DefaultIsACurrentPhoneNotYetAskedForTracking) {
  DeviceProfile profile;
  EXPECT_EQ(profile.modelIdentifier, "iPhone14,7");
  EXPECT_EQ(profile.systemName, "iOS");
  EXPECT_EQ(profile.systemVersion, "17.5");
  EXPECT_EQ(profile.userInterfaceIdiom, UserInterfaceIdiom::Phone);
  EXPECT_EQ(profile.orientation, DeviceOrientation::Portrait);
  EXPECT_EQ(profile.screenWidth, 390);
  EXPECT_EQ(profile.screenHeight, 844);
  EXPECT_EQ(profile.screenScale, 3);
  EXPECT_EQ(profile.trackingStatus, TrackingAuthorizationStatus::NotDetermined);
  EXPECT_FALSE(profile.advertisingIdentifier);
  EXPECT_FALSE(profile.vendorIdentifier);
  EXPECT_TRUE(profile.vendorIdentifierAvailable);
  EXPECT_EQ(Device::Sandbox::profile(), profile);

  // The installation's identifiers stand in for the unset ones.
  EXPECT_NE(profile.resolvedAdvertisingIdentifier(), UUID(UUID::Bytes{}));
  ASSERT_TRUE(profile.resolvedVendorIdentifier());
  EXPECT_NE(*profile.resolvedVendorIdentifier(), profile.resolvedAdvertisingIdentifier());

  Json json = profile.toJson();
  EXPECT_EQ(json["userInterfaceIdiom"], "phone");
  EXPECT_EQ(json["batteryLevel"], 0.8);
  EXPECT_EQ(json["trackingStatus"], "notDetermined");
  EXPECT_FALSE(json.contains("advertisingIdentifier"));
  EXPECT_FALSE(json.contains("vendorIdentifier"));
  EXPECT_EQ(DeviceProfile::fromJson(json), profile);
}

TEST_F(DeviceProfileTest, ReadsEveryMemberAndWritesItBack) {
  Json json = Json::parse(R"({
    "modelIdentifier": "iPad13,4", "systemName": "iPadOS", "systemVersion": "16.1",
    "name": "Test iPad", "userInterfaceIdiom": "pad", "orientation": "landscapeRight",
    "multitaskingSupported": false, "supportsHaptics": false, "screenWidth": 834, "screenHeight": 1194,
    "screenScale": 2, "screenNativeScale": 2.5, "screenBrightness": 0.25,
    "safeAreaInsetsPortrait": {"top": 24, "left": 0, "bottom": 20, "right": 0},
    "safeAreaInsetsLandscape": {"top": 24, "left": 1.5, "bottom": 20, "right": 1.5},
    "batteryLevel": 0.35, "batteryState": "charging",
    "advertisingIdentifier": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f",
    "vendorIdentifier": "11111111-2222-4333-8444-555555555555",
    "trackingStatus": "authorized", "advertisingTrackingEnabled": false
  })");
  DeviceProfile profile = DeviceProfile::fromJson(json);
  EXPECT_EQ(profile.modelIdentifier, "iPad13,4");
  EXPECT_EQ(profile.systemName, "iPadOS");
  EXPECT_EQ(profile.systemVersion, "16.1");
  EXPECT_EQ(profile.name, "Test iPad");
  EXPECT_EQ(profile.userInterfaceIdiom, UserInterfaceIdiom::Pad);
  EXPECT_EQ(profile.orientation, DeviceOrientation::LandscapeRight);
  EXPECT_FALSE(profile.multitaskingSupported);
  EXPECT_FALSE(profile.supportsHaptics);
  EXPECT_EQ(profile.screenWidth, 834);
  EXPECT_EQ(profile.screenHeight, 1194);
  EXPECT_EQ(profile.screenScale, 2);
  EXPECT_EQ(profile.screenNativeScale, 2.5);
  EXPECT_EQ(profile.screenBrightness, 0.25);
  EXPECT_EQ(profile.safeAreaInsetsPortrait, (EdgeInsets{24, 0, 20, 0}));
  EXPECT_EQ(profile.safeAreaInsetsLandscape, (EdgeInsets{24, 1.5, 20, 1.5}));
  EXPECT_EQ(profile.batteryLevel, 0.35f);
  EXPECT_EQ(profile.batteryState, BatteryState::Charging);
  EXPECT_EQ(profile.resolvedAdvertisingIdentifier().UUIDString(),
            "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(profile.resolvedVendorIdentifier()->UUIDString(),
            "11111111-2222-4333-8444-555555555555");
  EXPECT_EQ(profile.trackingStatus, TrackingAuthorizationStatus::Authorized);
  EXPECT_EQ(profile.advertisingTrackingEnabled, false);

  Json written = profile.toJson();
  json["advertisingIdentifier"] = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  EXPECT_TRUE(sameJson(written, json)) << written.dump();
  EXPECT_EQ(DeviceProfile::fromJson(written), profile);
}

TEST_F(DeviceProfileTest, EnumerationsReadByNameInAnyCaseOrByNumber) {
  struct Case {
    Json value;
    DeviceOrientation orientation;
    BatteryState battery;
    TrackingAuthorizationStatus tracking;
  };
  const std::vector<Case> cases = {
      {"faceUp", DeviceOrientation::FaceUp, BatteryState::Unplugged,
       TrackingAuthorizationStatus::NotDetermined},
      {"FULL", DeviceOrientation::Portrait, BatteryState::Full,
       TrackingAuthorizationStatus::NotDetermined},
      {"Denied", DeviceOrientation::Portrait, BatteryState::Unplugged,
       TrackingAuthorizationStatus::Denied},
      {2, DeviceOrientation::PortraitUpsideDown, BatteryState::Charging,
       TrackingAuthorizationStatus::Denied},
      {0, DeviceOrientation::Unknown, BatteryState::Unknown,
       TrackingAuthorizationStatus::NotDetermined},
      {6, DeviceOrientation::FaceDown, BatteryState::Unplugged,
       TrackingAuthorizationStatus::NotDetermined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    auto profile = DeviceProfile::fromJson(
        {{"orientation", c.value}, {"batteryState", c.value}, {"trackingStatus", c.value}});
    EXPECT_EQ(profile.orientation, c.orientation);
    EXPECT_EQ(profile.batteryState, c.battery);
    EXPECT_EQ(profile.trackingStatus, c.tracking);
  }
}

TEST_F(DeviceProfileTest, WrongMembersKeepTheDefault) {
  const std::vector<Json> members = {
      {{"modelIdentifier", 15}},
      {{"modelIdentifier", ""}},
      {{"systemVersion", std::string(10000, '9')}},
      {{"name", nullptr}},
      {{"userInterfaceIdiom", "watch"}},
      {{"userInterfaceIdiom", 1.5}},
      {{"orientation", 7}},
      {{"orientation", -1}},
      {{"multitaskingSupported", 1}},
      {{"supportsHaptics", "no"}},
      {{"screenWidth", "390"}},
      {{"screenWidth", 0}},
      {{"screenHeight", -844}},
      {{"screenHeight", 1e300}},
      {{"screenScale", 100}},
      {{"screenBrightness", 1.5}},
      {{"batteryLevel", -0.5}},
      {{"batteryLevel", true}},
      {{"batteryState", 4}},
      {{"advertisingIdentifier", "not-a-uuid"}},
      {{"advertisingIdentifier", nullptr}},
      {{"vendorIdentifier", 42}},
      {{"trackingStatus", 4}},
      {{"trackingStatus", 18446744073709551615u}},
      {{"advertisingTrackingEnabled", "yes"}},
      {{"safeAreaInsetsPortrait", 47}},
      {{"safeAreaInsetsPortrait", {{"top", -1}}}},
      {{"safeAreaInsetsLandscape", {{"left", "47"}, {"bottom", 1e9}}}},
      {{"profile", "watch"}},
      {{"profile", 2}},
      Json::array({1, 2}),
      Json("device"),
      Json(nullptr),
  };
  for (const auto& json : members) {
    SCOPED_TRACE(json.dump());
    EXPECT_EQ(DeviceProfile::fromJson(json), DeviceProfile{});
  }
}

TEST_F(DeviceProfileTest, NullVendorIdentifierMeansTheDeviceHasNone) {
  auto profile = DeviceProfile::fromJson({{"vendorIdentifier", nullptr}, {"batteryLevel", -1}});
  EXPECT_FALSE(profile.vendorIdentifierAvailable);
  EXPECT_FALSE(profile.resolvedVendorIdentifier());
  EXPECT_EQ(profile.batteryLevel, -1);
  Json json = profile.toJson();
  ASSERT_TRUE(json.contains("vendorIdentifier"));
  EXPECT_TRUE(json["vendorIdentifier"].is_null());
  EXPECT_EQ(DeviceProfile::fromJson(json), profile);
}

TEST_F(DeviceProfileTest, NamedProfilesAreReadAsTheBaseOfTheOtherMembers) {
  auto shortPhone = DeviceProfile::shortPhone();
  EXPECT_LT(shortPhone.screenHeight, 667);
  EXPECT_EQ(shortPhone.userInterfaceIdiom, UserInterfaceIdiom::Phone);
  auto pad = DeviceProfile::pad();
  EXPECT_EQ(pad.userInterfaceIdiom, UserInterfaceIdiom::Pad);
  EXPECT_EQ(DeviceProfile::phone(), DeviceProfile{});

  auto read = DeviceProfile::fromJson({{"profile", "PAD"}, {"systemVersion", "16.4"}});
  pad.systemVersion = "16.4";
  EXPECT_EQ(read, pad);
  EXPECT_EQ(DeviceProfile::fromJson({{"profile", "shortPhone"}}), shortPhone);
  // The name is not written: the members say everything.
  EXPECT_FALSE(pad.toJson().contains("profile"));
  EXPECT_EQ(DeviceProfile::fromJson(pad.toJson()), pad);

  // One member of the insets keeps the others.
  auto insets = DeviceProfile::fromJson({{"safeAreaInsetsPortrait", {{"bottom", 0}}}});
  EXPECT_EQ(insets.safeAreaInsetsPortrait, (EdgeInsets{47, 0, 0, 0}));
}

TEST_F(DeviceProfileTest, TheScreensSafeAreaFollowsTheOrientation) {
  struct Case {
    DeviceProfile profile;
    DeviceOrientation orientation;
    EdgeInsets expected;
  };
  const std::vector<Case> cases = {
      {DeviceProfile::phone(), DeviceOrientation::Portrait, {47, 0, 34, 0}},
      {DeviceProfile::phone(), DeviceOrientation::PortraitUpsideDown, {34, 0, 47, 0}},
      {DeviceProfile::phone(), DeviceOrientation::LandscapeLeft, {0, 47, 21, 47}},
      {DeviceProfile::phone(), DeviceOrientation::LandscapeRight, {0, 47, 21, 47}},
      {DeviceProfile::phone(), DeviceOrientation::FaceUp, {47, 0, 34, 0}},
      {DeviceProfile::shortPhone(), DeviceOrientation::Portrait, {20, 0, 0, 0}},
      {DeviceProfile::shortPhone(), DeviceOrientation::LandscapeLeft, {0, 0, 0, 0}},
      {DeviceProfile::pad(), DeviceOrientation::Portrait, {24, 0, 20, 0}},
      {DeviceProfile::pad(), DeviceOrientation::LandscapeRight, {24, 0, 20, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile.modelIdentifier + " " + std::to_string(static_cast<int>(c.orientation)));
    Device::Sandbox::setProfile(c.profile);
    Device::Sandbox::setOrientation(c.orientation);
    EXPECT_EQ(Screen::mainScreen().safeAreaInsets(), c.expected);
  }
}

}  // namespace
}  // namespace orvane::platform
