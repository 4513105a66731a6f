#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/device/KVDeviceInfoRecords.h"

namespace orvane {

namespace platform {
namespace ui {
class ViewController;
}
}  // namespace platform

// The shared service that answers questions about the device: advertising identifiers and the
// combined GAID, the country, the screen and its short-or-long class, model and OS, and the
// device, detailed device and network dictionaries. Synchronous operations run on the caller's
// thread and may be called from any thread; the asynchronous ones work on "com.orvanesdk.device"
// (the IP lookup on a global queue) and call back on the main queue.
class KVDeviceInfoService : public std::enable_shared_from_this<KVDeviceInfoService>,
                            public platform::SharedInstance<KVDeviceInfoService> {
 public:
  using Completion = std::function<void(const KVDeviceInfoResult& result)>;

  static constexpr const char* kQueueLabel = "com.orvanesdk.device";
  static constexpr const char* kNotAvailable = "Not Available";
  enum : int64_t {
    kErrorNoGAID = -2001,
    kErrorIPTransport = -2002,
    kErrorIPInvalidData = -2003,
    kErrorIPNoResponse = -2005,
  };
  static constexpr double kIPLookupTimeout = 10.0;  // seconds

  explicit KVDeviceInfoService(Key);
  static KVDeviceInfoService& sharedService();

  // Identifiers. The IDFA only while tracking is authorised; the GAID is the IDFA unless it is
  // missing or all zeros, else the IDFV.
  std::optional<std::string> getIDFA() const;
  std::optional<std::string> getIDFV() const;
  std::optional<std::string> getGAID() const;
  // -2001 "无法获取GAID" without one.
  void getGAIDWithCompletion(Completion completion);  // getGAIDWithCompletion:
  bool isGAIDAvailable() const;

  // Country: the locale's region, else the time-zone table, else US. Worked out on the first call
  // and kept for the process.
  KVCountryInfo getCountryInfo();
  std::string getCountryCode();
  void getCountryInfoWithCompletion(Completion completion);  // getCountryInfoWithCompletion:
  // Asks the public IP-geolocation service; not cached. Failures -2002 (transport), -2003 (no
  // two-letter "countryCode"), -2005 (no body).
  void getCountryCodeByIPWithCompletion(
      Completion completion);  // getCountryCodeByIPWithCompletion:

  // Screens in pixels. The view-controller form measures the controller's view (its bounds
  // times its content scale, loading the view if need be; main thread); without a controller the
  // main screen answers.
  KVDeviceScreenInfo getScreenInfo() const;
  KVDeviceScreenInfo getScreenInfoForViewController(
      const std::shared_ptr<platform::ui::ViewController>& viewController)
      const;  // getScreenInfoForViewController:
  bool isShortDevice() const;
  bool isShortDeviceForViewController(const std::shared_ptr<platform::ui::ViewController>&
                                          viewController) const;  // isShortDeviceForViewController:

  // The kernel's machine identifier ("iPhone14,7") and the OS version.
  std::string getDeviceModel() const;
  std::string getSystemVersion() const;

  Json getDeviceInfo();
  Json getDetailedDeviceInfo();
  Json getNetworkInfo() const;
  // The first IPv4 address of "en0", else of any other interface that is up and not loopback.
  std::optional<std::string> getIPAddress() const;

  const platform::dispatch::Queue& deviceQueue() const { return deviceQueue_; }

 private:
  KVCountryInfo computeCountryInfo() const;
  static void deliver(Completion completion, KVDeviceInfoResult result);
  static KVDeviceInfoResult resultOfIPLookup(const std::optional<std::string>& data,
                                             const std::optional<Error>& error);

  const platform::dispatch::Queue deviceQueue_;
  // Written once by the first lookup; a lock, since first calls may come from several threads.
  std::mutex countryMutex_;
  std::optional<KVCountryInfo> cachedCountryInfo_;
};

}  // namespace orvane
