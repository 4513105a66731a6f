#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"

namespace orvane {

// Settings of the maker's API server: base URLs, time-out, retries, default headers, versions.
// The payment requests take their base from inAppPurchaseBaseURL(). The shared record is read
// and written from several threads, so every field is behind the record's lock; a caller may
// also make a record of its own and hand it to KVAPIManager::configureWithConfig().
class KVAPIConfig : public std::enable_shared_from_this<KVAPIConfig>,
                    public platform::SharedInstance<KVAPIConfig> {
 public:
  // Every field at once, consistent with each other.
  struct Values {
    bool isDebugMode = false;
    std::string baseURL;
    std::optional<std::string> debugBaseURL;
    double defaultTimeoutInterval = 30.0;
    int64_t defaultRetryCount = 2;
    double retryInterval = 1.0;
    Json defaultHeaders = Json::object();
    std::optional<std::string> appID;
    std::string sdkVersion;
    std::string appVersion;
  };

  static constexpr const char* kSDKVersion = "1.0.0";

  // The API server of the deployment, production mode, the default headers and the bundle's
  // short version string.
  KVAPIConfig();

  static KVAPIConfig& sharedConfig();
  // Logs the shared record's start-up lines.
  void didCreate();

  Values values() const;

  bool isDebugMode() const;
  void setDebugMode(bool debugMode);
  std::string baseURL() const;
  void setBaseURL(const std::string& url);
  std::optional<std::string> debugBaseURL() const;
  void setDebugBaseURL(const std::optional<std::string>& url);
  double defaultTimeoutInterval() const;
  void setDefaultTimeoutInterval(double seconds);
  int64_t defaultRetryCount() const;
  void setDefaultRetryCount(int64_t count);
  double retryInterval() const;
  void setRetryInterval(double seconds);
  Json defaultHeaders() const;
  void setDefaultHeaders(const Json& headers);  // a dictionary of strings; others are dropped
  std::optional<std::string> appID() const;
  void setAppID(const std::optional<std::string>& appID);
  std::string sdkVersion() const { return kSDKVersion; }
  std::string appVersion() const;
  void setAppVersion(const std::string& version);

  // The debug URL in debug mode when it is non-empty, else the production URL.
  std::string currentBaseURL() const;
  static std::string currentBaseURL(const Values& values);
  std::string inAppPurchaseBaseURL() const { return currentBaseURL(); }
  std::string loginEndpoint() const { return "/api/v1/auth/login"; }

  // Stores the URL and the app id, and adds "X-App-ID" to the default headers when there is an
  // app id.
  void configureProductionWithBaseURL(
      const std::string& baseURL,
      const std::optional<std::string>& appID);  // configureProductionWithBaseURL:appID:
  void configureDebugWithBaseURL(
      const std::string& baseURL,
      const std::optional<std::string>& appID);  // configureDebugWithBaseURL:appID:
  void switchToProduction();
  void switchToDebug();

 private:
  void addAppIDHeader(const std::optional<std::string>& appID);

  mutable std::mutex mutex_;
  Values values_;
};

}  // namespace orvane
