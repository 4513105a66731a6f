#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/analytics/events/KVEventAddRequest.h"
#include "sdk/analytics/events/KVEventAddResponse.h"
#include "sdk/analytics/events/KVEventInitResponse.h"
#include "sdk/analytics/events/KVEventReportInitRequest.h"
#include "sdk/foundation/net/KVNetworkResponse.h"
#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

// The client of the maker's event server: the init request, whose answer carries the pipeline's
// batching configuration, and the signed add request of one batch. Both are JSON posts with the
// bearer token (the login access token, else the configured event token). A rejected token (401)
// asks the facade for a silent login; "signed in elsewhere" (5003) shows the re-login dialog once
// however many requests meet it.
//
// An add request is never sent again by this service: the pipeline owns its batches and their
// retries. An init request is sent again after the dialog's successful login.
class KVEventReportService : public std::enable_shared_from_this<KVEventReportService>,
                             public platform::SharedInstance<KVEventReportService> {
 public:
  static constexpr const char* kErrorDomain = "KVEventReportServiceErrorDomain";
  static constexpr const char* kInitPath = "/api/v1/event/init";
  static constexpr const char* kAddPath = "/api/v1/event/add";
  static constexpr const char* kForceSilentLoginNotification = "KVForceSilentLoginNotification";
  enum : int64_t {
    KVEventReportErrorNoInitRequest = -1000,
    KVEventReportErrorInitResponseFormat = -1001,
    KVEventReportErrorNoEvents = -1100,
    KVEventReportErrorNoSignKey = -1101,
    KVEventReportErrorAddResponseFormat = -1102,
    KVEventReportErrorInitWhileRefreshing = -1200,
    KVEventReportErrorAddWhileRefreshing = -1201,
  };

  using InitSuccess = std::function<void(const KVEventInitResponse& response)>;
  using AddSuccess = std::function<void(const KVEventAddResponse& response)>;
  using Failure = std::function<void(const Error& error)>;

  explicit KVEventReportService(Key);
  static KVEventReportService& sharedService();

  // A non-empty value replaces the base URL; an empty one is ignored.
  static void configureWithBaseURL(const std::string& baseURL);  // configureWithBaseURL:
  // The in-memory fallback token, used while no login access token is stored.
  static void setAuthorizationToken(const std::string& token);  // setAuthorizationToken:

  // Each returns the network task, or null when the request was refused (the failure callback
  // then ran on the calling thread). Outcomes arrive on the network utilities' callback queue.
  std::shared_ptr<KVNetworkTask> initializeEventReportingWithAppId(
      const std::string& appId, const std::string& krtId, InitSuccess success,
      Failure failure);  // initializeEventReportingWithAppId:krtId:success:failure:
  std::shared_ptr<KVNetworkTask> initializeEventReportingWithRequest(
      const std::optional<KVEventReportInitRequest>& request, const InitSuccess& success,
      const Failure& failure);  // initializeEventReportingWithRequest:success:failure:
  std::shared_ptr<KVNetworkTask> reportEventsWithRequest(
      const std::optional<KVEventAddRequest>& request, const AddSuccess& success,
      const Failure& failure);  // reportEventsWithRequest:success:failure:

  // The configured base URL, else the deployment's event server, without trailing slashes.
  std::string resolvedBaseURL() const;
  // "Content-Type" and, with a token, "Authorization"; built anew for each request.
  Json authorizationHeaders() const;
  // Trimmed; empty gives none; "Bearer " added unless already there.
  static std::optional<std::string> normalizedAuthorizationValue(const std::string& token);
  static std::string tokenFingerprintForLogging(const std::optional<std::string>& token);

  std::string baseURL() const;
  std::string authorizationToken() const;
  bool isShowing5003Dialog() const { return showing5003Dialog_.load(); }

 private:
  // A 401 or 5003 answer; true when `code` was one of them (the failure is then reported).
  bool handleAuthorizationCode(int64_t code, const std::string& message,
                               std::function<void()> resend, const Failure& failure);
  void show5003Dialog(std::function<void()> resend);
  static Error failureFromTransport(const KVNetworkResponse& response, const char* fallback);

  mutable std::mutex mutex_;  // guards the two texts; the setters may run on any thread
  std::string baseURL_;
  std::string authorizationToken_;
  std::atomic<bool> showing5003Dialog_{false};
};

}  // namespace orvane
