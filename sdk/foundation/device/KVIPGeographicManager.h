#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/foundation/net/KVNetworkResponse.h"
#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

// Asks the maker's IP-geography endpoint where the device's public address lies and gives the
// country code or a region text. Stateless: every call asks the server again. The asynchronous
// forms call back on the network utilities' callback queue (the main queue); the blocking form
// waits on the calling thread, which must not be the one the shared URL session delivers on.
class KVIPGeographicManager : public std::enable_shared_from_this<KVIPGeographicManager>,
                              public platform::SharedInstance<KVIPGeographicManager> {
 public:
  using ResponseCallback = std::function<void(const KVNetworkResponse& response)>;
  using TextCallback = std::function<void(const std::string& text)>;

  static constexpr const char* kPath = "/common/is/ip-geographic-info";
  static constexpr const char* kErrorDomain = "OVNetworkErrorDomain";
  enum : int64_t {
    kErrorEmptyData = -10004,
    kErrorBadFormat = -10005,
  };
  static constexpr double kSynchronousTimeout = 10.0;  // seconds

  explicit KVIPGeographicManager(Key) {}
  static KVIPGeographicManager& sharedInstance();

  // The endpoint's URL: the deployment's base address with the path.
  static std::string endpointURLString();
  // "app_name", "channel", "version", then "ip" only when it is non-empty.
  static Json parametersWith(const std::string& appName, const std::string& channel,
                             const std::string& version, const std::string& ip);

  // getIPGeographicInfoWithAppName:channel:version:ip:success:failure: — the raw answer.
  std::shared_ptr<KVNetworkTask> getIPGeographicInfoWithAppName(
      const std::string& appName, const std::string& channel, const std::string& version,
      const std::string& ip, ResponseCallback success, ResponseCallback failure);
  // getCountryRegionWithAppName:channel:version:ip:success:failure: —
  // "global_nation_province_city_district", missing parts empty.
  std::shared_ptr<KVNetworkTask> getCountryRegionWithAppName(
      const std::string& appName, const std::string& channel, const std::string& version,
      const std::string& ip, TextCallback success, ResponseCallback failure);
  // getCountryCodeWithAppName:channel:version:ip:success:failure: — "nation_name_en_abbr", or
  // the empty text when it is not a text.
  std::shared_ptr<KVNetworkTask> getCountryCodeWithAppName(
      const std::string& appName, const std::string& channel, const std::string& version,
      const std::string& ip, TextCallback success, ResponseCallback failure);
  // getCountryCodeSynchronouslyWithAppName:channel:version:ip: — blocks for at most 10 s; the
  // empty text on any failure, and the request is cancelled when the wait gives up.
  std::string getCountryCodeSynchronouslyWithAppName(const std::string& appName,
                                                     const std::string& channel,
                                                     const std::string& version,
                                                     const std::string& ip);

 private:
  // The "data" object of an answer, or none with `failure` set to the response to report (the
  // region form logs why).
  static std::optional<Json> geographicData(const KVNetworkResponse& response, bool logged,
                                            KVNetworkResponse& failure);
};

}  // namespace orvane
