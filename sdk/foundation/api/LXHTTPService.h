#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/foundation/api/LXHTTPServiceConfig.h"
#include "sdk/foundation/net/KVNetworkUtils.h"

namespace orvane {

// The signed client of the maker's API server. Each request gets the common parameters and the
// MD5 signature, the stored access token as the "access_token" header, and travels through the
// network utilities (retries, decoding, main-queue callbacks). Answers whose "code" says the
// login is no longer valid (401, 5003) also bring up the account area's re-login dialog, found by
// name; the caller still gets the answer and decides by "code" itself.
//
// Class operations over one shared instance; callable from any thread.
class LXHTTPService : public std::enable_shared_from_this<LXHTTPService>,
                      public platform::SharedInstance<LXHTTPService> {
 public:
  using Callback = KVNetworkUtils::Callback;

  static constexpr const char* kErrorDomain = "LXHTTPServiceError";
  static constexpr int64_t kNotConfiguredErrorCode = -1001;

  explicit LXHTTPService(Key) {}
  static LXHTTPService& sharedService();

  // configureWithProductionURL:testURL:signKey:gameVersion:sdkVersion:
  static void configureWithProductionURL(const std::optional<std::string>& productionURL,
                                         const std::optional<std::string>& testURL,
                                         const std::optional<std::string>& signKey,
                                         const std::optional<std::string>& gameVersion,
                                         const std::optional<std::string>& sdkVersion);
  static void switchToProduction();
  static void switchToTest();
  static LXHTTPServiceConfig& currentConfig();
  static std::string currentEnvironmentDescription();
  static bool isConfigured();
  // Hands the current base URL, time-out, logging switch and retry count to the network
  // utilities.
  static void setupNetworkUtils();

  // Each returns the network task, or none when nothing was sent. Before configuration the
  // failure callback is called at once on the calling thread with "LXHTTPServiceError" -1001.
  static std::shared_ptr<KVNetworkTask> GET(const std::string& path, const Json& parameters,
                                            Callback success,
                                            Callback failure);  // GET:parameters:success:failure:
  static std::shared_ptr<KVNetworkTask> POST(const std::string& path, const Json& parameters,
                                             Callback success,
                                             Callback failure);  // POST:parameters:success:failure:
  static std::shared_ptr<KVNetworkTask> PUT(const std::string& path, const Json& parameters,
                                            Callback success,
                                            Callback failure);  // PUT:parameters:success:failure:
  static std::shared_ptr<KVNetworkTask> DELETE(
      const std::string& path, const Json& parameters, Callback success,
      Callback failure);  // DELETE:parameters:success:failure:
  // requestWithMethod:path:parameters:success:failure:
  static std::shared_ptr<KVNetworkTask> requestWithMethod(KVHTTPMethod method,
                                                          const std::string& path,
                                                          const Json& parameters, Callback success,
                                                          Callback failure);

  bool isInitialized() const { return initialized_.load(); }

 private:
  // The caller's success callback, after a look at "code" for a login that is no longer valid.
  static Callback watchingLoginValidity(Callback success, bool logging);
  static void showReloginDialog();

  std::atomic<bool> initialized_{false};
};

}  // namespace orvane
