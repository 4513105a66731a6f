#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/foundation/net/KVNetworkConfig.h"
#include "sdk/foundation/net/KVNetworkRequestLog.h"
#include "sdk/foundation/net/KVNetworkResponse.h"
#include "sdk/foundation/net/KVNetworkTask.h"
#include "sdk/foundation/net/QWHTTPSessionManager.h"

namespace orvane {

// Method numbers of the network utilities.
using KVHTTPMethod = int64_t;
enum : int64_t {
  KVHTTPMethodGET = 0,
  KVHTTPMethodPOST = 1,
  KVHTTPMethodPUT = 2,
  KVHTTPMethodDELETE = 3,
  KVHTTPMethodPATCH = 4,
};

// The SDK's one HTTP entry point, as class operations over one shared instance: full URLs from
// the base URL, form-encoded and JSON requests through the session layer, retries of GET and POST
// with back-off, enciphered payment posts, answers wrapped in KVNetworkResponse (both callbacks
// on the main queue), the "SDK_HTTP_ERROR" event on final failures, and reachability.
//
// Settings and session form one immutable snapshot. initWithConfig swaps in a new one; a request
// keeps the snapshot it started with through all its retries, so replacing the settings while
// requests run on other threads never changes a request half-way.
class KVNetworkUtils : public std::enable_shared_from_this<KVNetworkUtils>,
                       public platform::SharedInstance<KVNetworkUtils> {
 public:
  using Callback = std::function<void(const KVNetworkResponse& response)>;
  using StatusCallback = std::function<void(const std::string& status)>;

  // The error of a payment body that could not be enciphered.
  static constexpr const char* kPaymentErrorDomain = "OVNetworkErrorDomain";
  static constexpr int64_t kPaymentEncryptErrorCode = -10003;
  static constexpr double kPaymentTimeoutInterval = 15.0;
  static constexpr double kMaximumRetryDelay = 80.0;
  static constexpr size_t kCollectedLogLines = KVNetworkRequestLog::kCapacity;

  ~KVNetworkUtils();
  explicit KVNetworkUtils(Key);
  static KVNetworkUtils& sharedInstance();

  // Set-up. None installs the default preset. The new session serves the requests made from now
  // on; requests under way finish with the settings they started with.
  static void initWithConfig(const std::optional<KVNetworkConfig>& config);
  static void updateConfig(const std::optional<KVNetworkConfig>& config);
  static KVNetworkConfig currentConfig();

  // Requests. `path` is a path under the base URL or an absolute URL; parameters a dictionary (or
  // null). Each returns the request's task (null when nothing was sent).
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
  static std::shared_ptr<KVNetworkTask> inAppPurchasePOST(
      const std::string& path, const Json& parameters, Callback success,
      Callback failure);  // inAppPurchasePOST:parameters:success:failure:
  // request:URLString:parameters:headers:success:failure: — `headers` a dictionary of strings.
  static std::shared_ptr<KVNetworkTask> request(KVHTTPMethod method, const std::string& URLString,
                                                const Json& parameters, const Json& headers,
                                                Callback success, Callback failure);
  // POSTJSON:parameters:headers:success:failure: — no retry.
  static std::shared_ptr<KVNetworkTask> POSTJSON(const std::string& URLString,
                                                 const Json& parameters, const Json& headers,
                                                 Callback success, Callback failure);
  // postPaymentRequest:parameters:success:failure: — the URL as given; the JSON of the parameters
  // enciphered (AES-128-CBC with the deployment's payment key and IV) and sent as Base64 text
  // through the shared URL session, 15 s, "text/plain". Any answer is a success.
  static std::shared_ptr<KVNetworkTask> postPaymentRequest(const std::string& URLString,
                                                           const Json& parameters, Callback success,
                                                           Callback failure);

  // Network. "Unknown", "NotReachable", "ReachableViaWiFi" or "ReachableViaWWAN".
  static std::string networkStatus();
  static bool isNetworkReachable();
  static bool isWiFiNetwork();
  static void startNetworkMonitoring(StatusCallback callback);
  static void stopNetworkMonitoring();

  // Management.
  static void cancelAllRequests();
  static size_t activeRequestCount();
  static void cancelRequestsWithURL(const std::string& text);
  static Json networkStatistics();
  static void setCachePolicy(int policy);
  static void clearCache();
  static std::string cacheSize();
  static void setVerboseLogging(bool enabled);
  // Writes the lines the utilities logged (the last kCollectedLogLines) to the absolute `path`;
  // true only when the file was written.
  static bool exportNetworkLogs(const std::string& path);
  static std::string methodStringFromEnum(KVHTTPMethod method);
  static bool isAbsoluteURLString(const std::string& text);
  static std::string md5(const std::string& text);
  // Sorted keys, string and number values as key=value joined by "&", the key appended, MD5 into
  // "sign".
  static Json signParameters(const Json& parameters,
                             const std::string& key);  // signParameters:withKey:
  static Json signedParametersFrom(const Json& parameters,
                                   const std::string& key);  // signedParametersFrom:withKey:

  // The back-off of attempt n (from 1) for a base interval, with r in [0, 1] standing for the
  // random factor: max(base, 0.1) × 2^(n-1) × (0.8 + 0.5 r), at most 80 s.
  static double retryDelayForAttempt(int64_t attempt, double baseInterval, double random01);
  // The full URL of a path under the current settings.
  static std::string fullURLString(const std::string& path);

  // The current session manager (tests and benchmarks look at it).
  static std::shared_ptr<QWHTTPSessionManager> sessionManager();

  // The "SDK_HTTP_ERROR" event of a request that failed for good, through the ThinkingData
  // gateway by name when the analytics area is there; a token in the path's query is redacted.
  static void trackHTTPError(const std::string& path, int64_t statusCode,
                             const std::string& message);

 private:
  struct Snapshot;
  struct Request;

  std::shared_ptr<const Snapshot> snapshot() const;
  void install(const KVNetworkConfig& config);
  void replaceConfig(const std::function<void(KVNetworkConfig&)>& change);

  static std::string fullURL(const Snapshot& snapshot, const std::string& path);
  static void attempt(const std::shared_ptr<Request>& request);
  static void attemptFailed(const std::shared_ptr<Request>& request,
                            const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                            const Error& error);
  static void succeeded(const std::shared_ptr<Request>& request,
                        const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                        const std::optional<Json>& object);
  static void failedFinally(const std::shared_ptr<Request>& request,
                            const std::shared_ptr<platform::URLSessionDataTask>& dataTask,
                            const Error& error);
  static bool shouldRetry(const Error& error, int64_t statusCode);

  void registerRequest(const std::shared_ptr<Request>& request);
  void unregisterRequest(const std::string& requestID);
  double nextRandom();

  friend class KVNetworkRequestLog;  // keeps its lines in requestLog_

  mutable std::mutex snapshotMutex_;
  std::shared_ptr<const Snapshot> snapshot_;

  // activeTasks, guarded by its own lock; the request travels with its task so teardown can
  // break the request's ties to its session.
  struct Active {
    std::shared_ptr<KVNetworkTask> task;
    std::shared_ptr<Request> request;
  };
  mutable std::mutex activeTasksMutex_;
  std::map<std::string, Active> activeTasks_;

  std::mutex monitoringMutex_;
  std::optional<std::string> reachabilityCallbackIdentifier_;

  std::mutex randomMutex_;
  std::mt19937 random_;

  KVNetworkRequestLog requestLog_;
};

}  // namespace orvane
