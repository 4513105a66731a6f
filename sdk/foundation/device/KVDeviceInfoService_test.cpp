#include "sdk/foundation/device/KVDeviceInfoService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Locale.h"
#include "platform/base/ProcessInfo.h"
#include "platform/base/UUID.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/system/Device.h"
#include "platform/system/HostInfo.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "testing/HttpTestServer.h"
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

class KVDeviceInfoServiceTest : public test::OrvaneTest {
 protected:
  KVDeviceInfoService& service() { return KVDeviceInfoService::sharedService(); }

  // Drops what was logged so far, once the logger has written it.
  void clearLog() {
    env.runUntilIdle();
    env.log().clear();
  }

  bool logged(const std::string& fragment) {
    env.runUntilIdle();
    return env.log().contains(fragment);
  }

  // Runs an asynchronous operation to its main-queue answer.
  template <class Start>
  std::optional<KVDeviceInfoResult> await(Start start) {
    auto answer = std::make_shared<std::optional<KVDeviceInfoResult>>();
    auto onMain = std::make_shared<bool>(false);
    start([answer, onMain](const KVDeviceInfoResult& result) {
      *answer = result;
      *onMain = platform::dispatch::isMainThread();
    });
    env.runUntil([&] { return answer->has_value(); });
    EXPECT_TRUE(*onMain);
    return *answer;
  }
};

struct IdentifierCase {
  TrackingAuthorizationStatus status;
  UUID advertising;
  bool vendorAvailable;
  std::optional<std::string> idfa;
  std::optional<std::string> idfv;
  std::optional<std::string> gaid;
};

TEST_F(KVDeviceInfoServiceTest, IdentifiersUnderEveryTrackingStatus) {
  const std::string ad = kAdvertising.UUIDString();
  const std::string vendor = kVendor.UUIDString();
  const std::string zero = kZero.UUIDString();
  const std::vector<IdentifierCase> cases = {
      {TrackingAuthorizationStatus::NotDetermined, kAdvertising, true, {}, vendor, vendor},
      {TrackingAuthorizationStatus::Restricted, kAdvertising, true, {}, vendor, vendor},
      {TrackingAuthorizationStatus::Denied, kAdvertising, true, {}, vendor, vendor},
      {TrackingAuthorizationStatus::Authorized, kAdvertising, true, ad, vendor, ad},
      {TrackingAuthorizationStatus::Authorized, kZero, true, zero, vendor, vendor},
      {TrackingAuthorizationStatus::Authorized, kAdvertising, false, ad, {}, ad},
      {TrackingAuthorizationStatus::Authorized, kZero, false, zero, {}, {}},
      {TrackingAuthorizationStatus::Denied, kAdvertising, false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    const int status = static_cast<int>(c.status);
    SCOPED_TRACE(testing::Message() << "status " << status << " ad " << c.advertising.UUIDString()
                                    << " vendor " << c.vendorAvailable);
    Device::Sandbox::update([&](DeviceProfile& p) {
      p.trackingStatus = c.status;
      p.advertisingIdentifier = c.advertising;
      p.vendorIdentifier = kVendor;
      p.vendorIdentifierAvailable = c.vendorAvailable;
    });
    clearLog();
    EXPECT_EQ(service().getIDFA(), c.idfa);
    EXPECT_EQ(logged("IDFA访问被拒绝，状态: " + std::to_string(status)), !c.idfa.has_value());
    EXPECT_EQ(service().getIDFV(), c.idfv);
    EXPECT_EQ(service().getGAID(), c.gaid);
    EXPECT_EQ(service().isGAIDAvailable(), c.gaid.has_value());

    const Json info = service().getDeviceInfo();
    EXPECT_EQ(info["idfa"], c.idfa.value_or("Not Available"));
    EXPECT_EQ(info["idfv"], c.idfv.value_or("Not Available"));
    EXPECT_EQ(info["gaid"], c.gaid.value_or("Not Available"));

    auto result = await([&](auto done) { service().getGAIDWithCompletion(done); });
    ASSERT_TRUE(result);
    if (c.gaid) {
      EXPECT_TRUE(result->success);
      ASSERT_TRUE(result->stringData());
      EXPECT_EQ(*result->stringData(), *c.gaid);
    } else {
      EXPECT_EQ(result->description(),
                "KVDeviceInfoResult{success=NO, errorCode=-2001, errorMessage=无法获取GAID}");
      EXPECT_TRUE(logged("获取GAID失败：设备标识符不可用"));
    }
  }
}

struct ScreenCase {
  double width, height, scale;
  platform::DeviceOrientation orientation;
  double pixelWidth, pixelHeight;
  bool isShort;
  const char* ratio;
};

TEST_F(KVDeviceInfoServiceTest, ScreenRatioRuleAtItsBoundary) {
  using platform::DeviceOrientation;
  const std::vector<ScreenCase> cases = {
      {390, 844, 3, DeviceOrientation::Portrait, 1170, 2532, false, "0.4621"},
      {768, 1024, 2, DeviceOrientation::Portrait, 1536, 2048, true, "0.7500"},
      {5622, 10000, 1, DeviceOrientation::Portrait, 5622, 10000, false, "0.5622"},  // exactly
      {5623, 10000, 1, DeviceOrientation::Portrait, 5623, 10000, true, "0.5623"},
      {390, 844, 3, DeviceOrientation::LandscapeLeft, 2532, 1170, true, "2.1641"},
      {390, 0, 3, DeviceOrientation::Portrait, 1170, 0, false, "0.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.scale);
    Device::Sandbox::update([&](DeviceProfile& p) {
      p.screenWidth = c.width;
      p.screenHeight = c.height;
      p.screenScale = c.scale;
      p.orientation = c.orientation;
    });
    const KVDeviceScreenInfo info = service().getScreenInfo();
    EXPECT_EQ(info.screenWidth, c.pixelWidth);
    EXPECT_EQ(info.screenHeight, c.pixelHeight);
    EXPECT_EQ(info.isShortDevice, c.isShort);
    EXPECT_EQ(service().isShortDevice(), c.isShort);
    EXPECT_EQ(info.deviceTypeDescription, c.isShort ? "短屏设备" : "长屏设备");
    EXPECT_NE(info.description().find(std::string("aspectRatio=") + c.ratio), std::string::npos)
        << info.description();
  }
  EXPECT_EQ(KVDeviceScreenInfo::infoWithWidth(1170, 2532).description(),
            "KVDeviceScreenInfo{width=1170, height=2532, aspectRatio=0.4621, isShortDevice=NO, "
            "type=长屏设备}");
}

TEST_F(KVDeviceInfoServiceTest, AViewControllerIsMeasuredByItsView) {
  Device::Sandbox::update([](DeviceProfile& p) { p.screenScale = 2; });
  auto controller = std::make_shared<platform::ui::ViewController>();
  controller->setView(std::make_shared<platform::ui::View>(platform::Rect{{5, 5}, {300, 400}}));

  const KVDeviceScreenInfo viewInfo = service().getScreenInfoForViewController(controller);
  EXPECT_EQ(viewInfo.screenWidth, 600);
  EXPECT_EQ(viewInfo.screenHeight, 800);
  EXPECT_TRUE(service().isShortDeviceForViewController(controller)) << "0.75 is short";
  EXPECT_TRUE(logged("获取视图控制器屏幕信息: KVDeviceScreenInfo{width=600, height=800"));

  // The view's own content scale, not the screen's.
  controller->view()->setContentScaleFactor(3);
  EXPECT_EQ(service().getScreenInfoForViewController(controller).screenWidth, 900);

  // A controller whose view is not loaded yet gets its view: the main screen's size.
  auto fresh = std::make_shared<platform::ui::ViewController>();
  const KVDeviceScreenInfo freshInfo = service().getScreenInfoForViewController(fresh);
  EXPECT_TRUE(fresh->isViewLoaded());
  EXPECT_EQ(freshInfo.screenWidth, 780);
  EXPECT_EQ(freshInfo.screenHeight, 1688);
  EXPECT_FALSE(service().isShortDeviceForViewController(fresh));
}

TEST_F(KVDeviceInfoServiceTest, WithoutAViewControllerTheMainScreenAnswers) {
  clearLog();
  const KVDeviceScreenInfo info = service().getScreenInfoForViewController(nullptr);
  EXPECT_EQ(info.screenWidth, 1170);
  EXPECT_EQ(info.screenHeight, 2532);
  EXPECT_FALSE(service().isShortDeviceForViewController(nullptr));
  EXPECT_TRUE(logged("获取屏幕信息: KVDeviceScreenInfo{width=1170, height=2532"));
  EXPECT_FALSE(logged("获取视图控制器屏幕信息"));
}

struct CountryCase {
  const char* locale;
  const char* zone;
  KVCountryInfo expected;
  const char* logLine;
};

TEST_F(KVDeviceInfoServiceTest, CountryFallbacks) {
  const std::vector<CountryCase> cases = {
      {"en_US", "Asia/Shanghai", {"US", "United States", "Locale"}, "获取国家信息成功（Locale）"},
      {"en_gb", "Asia/Shanghai", {"GB", "United Kingdom", "Locale"}, "获取国家信息成功（Locale）"},
      {"en", "Asia/Tokyo", {"JP", std::nullopt, "TimeZone"}, "获取国家信息成功（TimeZone）"},
      {"es_419", "Europe/Paris", {"FR", std::nullopt, "TimeZone"}, "获取国家信息成功（TimeZone）"},
      {"en", "Pacific/Auckland", {"US", "United States", "Default"}, "使用默认国家信息"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.zone);
    env.restart();
    clearLog();
    platform::Locale::setCurrent(platform::Locale(c.locale, c.zone));
    EXPECT_EQ(service().getCountryInfo(), c.expected);
    EXPECT_EQ(service().getCountryCode(), c.expected.countryCode);
    EXPECT_TRUE(logged(std::string(c.logLine) + ": " + c.expected.description()));
  }
  EXPECT_EQ(KVCountryInfo::infoWithCountryCode("JP", std::nullopt, "TimeZone").description(),
            "KVCountryInfo{countryCode=JP, countryName=Unknown, source=TimeZone}");
}

TEST_F(KVDeviceInfoServiceTest, CountryIsWorkedOutOnceAndKeptForTheProcess) {
  const KVCountryInfo first = service().getCountryInfo();
  EXPECT_EQ(first.source, "Locale");
  clearLog();

  platform::Locale::setCurrent(platform::Locale("en_JP", "Asia/Tokyo"));
  EXPECT_EQ(service().getCountryInfo(), first);
  auto result = await([&](auto done) { service().getCountryInfoWithCompletion(done); });
  ASSERT_TRUE(result && result->countryData());
  EXPECT_TRUE(result->success);
  EXPECT_EQ(*result->countryData(), first);
  EXPECT_FALSE(logged("获取国家信息成功"));

  // First calls from several threads agree.
  env.restart();
  std::vector<KVCountryInfo> seen(6);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&] { slot = service().getCountryInfo(); });
  for (auto& thread : threads) thread.join();
  for (const auto& info : seen) EXPECT_EQ(info, (KVCountryInfo{"JP", "Japan", "Locale"}));
}

struct NetworkCase {
  QWReachabilityStatus status;
  const char* text;
  bool available;
  const char* connection;
};

// Reachability 0 is "NotReachable".
TEST_F(KVDeviceInfoServiceTest, NetworkInfoFollowsReachability) {
  platform::HostInfo::Sandbox::setInterfaceAddresses({
      {"lo", "127.0.0.1", true, true, true},
      {"en0", "192.168.1.20", false, false, false},
      {"pdp_ip0", "10.20.30.40", true, true, false},
      {"en2", "172.16.0.2", true, true, false},
  });
  const std::vector<NetworkCase> cases = {
      {QWReachabilityStatusNotReachable, "NotReachable", false, "None"},
      {QWReachabilityStatusReachableViaWiFi, "ReachableViaWiFi", true, "WiFi"},
      {QWReachabilityStatusReachableViaWWAN, "ReachableViaWWAN", true, "Cellular"},
      {QWReachabilityStatusUnknown, "Unknown", false, "None"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QWNetworkReachabilityManager::sharedManager().setNetworkReachabilityStatus(c.status);
    const Json info = service().getNetworkInfo();
    EXPECT_EQ(info["network_status"], c.text);
    EXPECT_EQ(info["network_available"], c.available);
    EXPECT_EQ(info["connection_type"], c.connection);
    EXPECT_EQ(info["wifi_ssid"], "Not Available");
    // With Wi-Fi down, the first other interface that is up answers.
    EXPECT_EQ(info["ip_address"], "10.20.30.40");
    EXPECT_EQ(info["check_timestamp"], 1767225600.0);
  }

  platform::HostInfo::Sandbox::setInterfaceAddresses({
      {"pdp_ip0", "10.20.30.40", true, true, false},
      {"en0", "192.168.1.20", true, true, false},
  });
  EXPECT_EQ(service().getIPAddress(), "192.168.1.20");
  platform::HostInfo::Sandbox::failInterfaceListing();
  EXPECT_FALSE(service().getNetworkInfo().contains("ip_address"));
  EXPECT_TRUE(logged("无法获取设备IP地址"));
}

struct IPCountryCase {
  test::Response answer;
  bool success;
  int64_t code;
  std::optional<std::string> country;
};

TEST_F(KVDeviceInfoServiceTest, CountryByIPFromThePublicService) {
  test::HttpTestServer server;
  ASSERT_TRUE(server.start());
  platform::ProcessInfo::setEnvironment({{"ORVANE_PUBLIC_GEO_URL", server.baseURL() + "/"}});
  const std::vector<IPCountryCase> cases = {
      {test::Response::json({{"countryCode", "gb"}}), true, 0, "GB"},
      {test::Response::json({{"countryCode", "GBR"}}), false, -2003, {}},
      {test::Response::json({{"countryCode", 44}}), false, -2003, {}},
      {test::Response::json(Json::array({"GB"})), false, -2003, {}},
      {test::Response::text("not json"), false, -2003, {}},
      {test::Response::dropped(), false, -2002, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    server.on("GET", "/json/", c.answer);
    auto result = await([&](auto done) { service().getCountryCodeByIPWithCompletion(done); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->success, c.success);
    EXPECT_EQ(result->errorCode, c.code);
    if (c.country) {
      ASSERT_TRUE(result->countryData());
      EXPECT_EQ(*result->countryData(), (KVCountryInfo{*c.country, std::nullopt, "IP"}));
    }
  }
  ASSERT_FALSE(server.requestsTo("/json/").empty());
  EXPECT_EQ(server.requestsTo("/json/").front().query, "fields=countryCode");
  // Asking by IP leaves the cached country alone.
  EXPECT_EQ(service().getCountryInfo().source, "Locale");
  server.stop();
}

}  // namespace
}  // namespace orvane
