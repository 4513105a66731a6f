#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/foundation/api/KVAPIConfig.h"

namespace orvane {

// The player's login state with the maker's API server, for everyone but the login flow that
// writes it: the current user, the access token of the last login (in the keychain) and the
// login-token refresh gate that holds event uploads back while a new token is being obtained.
// Also a self-contained configure-and-login path over KVAPIConfig and the network utilities.
//
// Callable from any thread: the gate and the initialised flag are atomic, the settings record is
// swapped under a lock, and the stored state lives in the thread-safe stores.
class KVAPIManager : public std::enable_shared_from_this<KVAPIManager>,
                     public platform::SharedInstance<KVAPIManager> {
 public:
  static constexpr const char* kErrorDomain = "KVAPIManager";
  enum : int64_t {
    KVAPIManagerErrorNotLoggedIn = -2001,
    KVAPIManagerErrorNotInitialized = -3001,
    // The keychain cannot give the login identity now; ask again later.
    KVAPIManagerErrorIdentityUnavailable = -3002,
    // No login service is registered under "KVLoginService".
    KVAPIManagerErrorNoLoginService = -3003,
    // Refreshing a login is not something this manager does.
    KVAPIManagerErrorRefreshUnsupported = -3004,
  };

  static constexpr const char* kLoginStatusDidChangeNotification =
      "KVLoginStatusDidChangeNotification";

  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;
  using LoginSuccess = std::function<void(const Json& result)>;
  using LoginFailure = std::function<void(const Error& error)>;

  explicit KVAPIManager(Key);
  static KVAPIManager& sharedManager();
  static KVAPIManager& sharedInstance() { return sharedManager(); }

  // Stored state.
  // "userUUID" when non-empty, else the keychain login identity; never creates one.
  std::optional<std::string> getCurrentUserUUID() const;
  std::optional<std::string> getUserRegisterTimestamp() const;
  std::optional<std::string> getAccessToken() const;
  bool isUserLoggedIn() const;
  std::string getLoginStatusDescription() const;
  Json getUserLoginInfo() const;  // empty when not logged in
  Json getEnvironmentInfo() const;
  std::string description() const;

  // The refresh gate: one flag, not a counter.
  bool isRefreshingLoginToken() const { return refreshingLoginToken_.load(); }
  void setIsRefreshingLoginToken(bool refreshing) { refreshingLoginToken_.store(refreshing); }
  void beginRefreshingLoginTokenWithSource(
      const std::optional<std::string>& source);  // beginRefreshingLoginTokenWithSource:
  void endRefreshingLoginTokenWithSource(
      const std::optional<std::string>& source);  // endRefreshingLoginTokenWithSource:

  // Clears the stored login (the keychain identity, "loginRegisterTimestamp" and
  // "loginDeviceUuid" stay) and announces it.
  void logout();
  void clearLoginInfo();
  // "KVLoginStatusDidChangeNotification", synchronously on the calling thread.
  void postLoginStatusChangeNotification(
      bool loggedIn,
      const std::optional<Error>& error);  // postLoginStatusChangeNotification:error:

  // Refreshing is not supported: the completion always gets an error (-2001 when nobody is
  // logged in, -3004 otherwise), synchronously.
  void checkAndRefreshLoginWithCompletion(
      const Completion& completion);  // checkAndRefreshLoginWithCompletion:

  std::string sdkVersion() const;
  static std::string getSDKVersion() { return KVAPIConfig::kSDKVersion; }
  bool isNetworkAvailable() const;

  // Configuration.
  std::shared_ptr<KVAPIConfig> currentConfig() const;
  bool isConfigured() const;
  bool isInitialized() const { return initialized_.load(); }
  void configureWithBaseURL(const std::string& baseURL,
                            const std::string& appID);  // configureWithBaseURL:appID:
  // configureWithBaseURL:debugBaseURL:appID:isDebugMode:
  void configureWithBaseURL(const std::optional<std::string>& baseURL,
                            const std::optional<std::string>& debugBaseURL,
                            const std::optional<std::string>& appID, bool isDebugMode);
  void configureWithConfig(const std::shared_ptr<KVAPIConfig>& config);  // configureWithConfig:
  void configureNetworkUtils();
  void switchToProduction();
  void switchToDebug();
  void setRequestTimeout(double seconds);       // setRequestTimeout:
  void setMaxRetryCount(int64_t count);         // setMaxRetryCount:
  void setDefaultHeaders(const Json& headers);  // setDefaultHeaders:

  // Guest login through the login service with the keychain identity (the given device id is not
  // used). Failures before the request are reported synchronously; answers on the main queue.
  void loginWithAppId(const std::string& appId, const std::string& iosUuid,
                      const std::string& countryCode, const LoginSuccess& success,
                      LoginFailure failure);  // loginWithAppId:iosUuid:countryCode:success:failure:
  // Stores the login data of a successful login (a dictionary with "uuid", "reg_ts", "reg_time",
  // "access_token", "device_uuid").
  void saveLoginInfo(const Json& data);  // saveLoginInfo:

 private:
  std::shared_ptr<KVAPIConfig> config() const;
  void switchEnvironment(bool debug);
  void handleLoginResponse(const Json& response, const LoginSuccess& success,
                           const LoginFailure& failure);

  std::atomic<bool> initialized_{false};
  std::atomic<bool> refreshingLoginToken_{false};

  // A record handed to configureWithConfig(); none means the shared KVAPIConfig.
  mutable std::mutex configMutex_;
  std::shared_ptr<KVAPIConfig> apiConfig_;
};

}  // namespace orvane
