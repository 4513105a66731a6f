#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/URL.h"
#include "platform/system/UserActivity.h"
#include "sdk/facade/lifecycle/DeliveryOwner.h"
#include "sdk/facade/lifecycle/OVFacebookForwardStatistics.h"

namespace orvane {

namespace lifecycle {
struct FacebookForwarderTraits;
}  // namespace lifecycle

// Passes Facebook results on to the registry's Facebook delegates, by the callback manager's
// design with its own names, result numbering (OVFacebookForwardResult) and limits: work queue
// "com.orvanesdk.facebook.forwarder", statistics queue "com.orvanesdk.facebook.statistics", a log
// of at most 300 items. Errors travel in their dictionary form (Error::toDictionary). While paused
// every forward is queued (result 0) and replayed in arrival order on resume. Log lines are
// written in debug mode only.
class OVFacebookCallbackForwarder
    : public std::enable_shared_from_this<OVFacebookCallbackForwarder>,
      public platform::SharedInstance<OVFacebookCallbackForwarder>,
      public lifecycle::DeliveryOwner<lifecycle::FacebookForwarderTraits> {
 public:
  using Completion = std::function<void(OVFacebookForwardResult)>;
  using ErrorHandler =
      std::function<void(const Error&, const std::string& callbackType, const Json& data)>;
  using RestorationHandler = std::function<void()>;  // called with no objects to restore

  explicit OVFacebookCallbackForwarder(Key);
  static OVFacebookCallbackForwarder& sharedForwarder() { return ref(); }
  void didCreate();

  // Settings; any thread. Setters only store.
  bool asyncForwardEnabled() const;
  void setAsyncForwardEnabled(bool enabled);
  bool forwardingPaused() const;  // the unqueued read
  double forwardTimeout() const;  // a setting only: nothing waits or times out
  void setForwardTimeout(double seconds);

  OVFacebookForwardResult forwardLoginSuccess(const Json& result);  // "FacebookLoginSuccess"
  OVFacebookForwardResult forwardLoginFailure(const Error& error);  // "FacebookLoginFailure"
  OVFacebookForwardResult forwardLoginCancel();                     // "FacebookLoginCancel"
  OVFacebookForwardResult forwardShareSuccess(const Json& result);  // "FacebookShareSuccess"
  OVFacebookForwardResult forwardShareFailure(const Error& error);  // "FacebookShareFailure"
  OVFacebookForwardResult forwardShareCancel();                     // "FacebookShareCancel"
  // "FacebookGraphAPISuccess" with {"result", "request"}.
  OVFacebookForwardResult forwardGraphAPISuccess(
      const Json& result, const Json& request);  // forwardGraphAPISuccess:request:
  // "FacebookGraphAPIFailure" with {"error", "request"}.
  OVFacebookForwardResult forwardGraphAPIFailure(
      const Error& error, const Json& request);  // forwardGraphAPIFailure:request:
  // "FacebookAppEventLogged" with {"eventName", "parameters" (empty when null), "success"}.
  OVFacebookForwardResult forwardAppEventLogged(
      const std::string& eventName, const Json& parameters,
      bool success);  // forwardAppEventLogged:parameters:success:
  // Any name; one without a delegate method counts every delegate as failing it.
  OVFacebookForwardResult forwardGenericCallback(const std::string& callbackType,
                                                 const Json& data);  // forwardGenericCallback:data:

  // Cancelled: the cancel name without data; else an error: the failure name with it; else the
  // success name with the result. Then as forwardGenericCallbackAsync.
  void forwardLoginResultAsync(
      const Json& result, const std::optional<Error>& error, bool cancelled,
      Completion completion);  // forwardLoginResultAsync:error:cancelled:completion:
  void forwardShareResultAsync(
      const Json& result, const std::optional<Error>& error, bool cancelled,
      Completion completion);  // forwardShareResultAsync:error:cancelled:completion:
  void forwardGenericCallbackAsync(
      const std::string& callbackType, const Json& data,
      Completion completion);  // forwardGenericCallbackAsync:data:completion:

  // Forwards "FacebookOpenURL" with {"url", "options" (empty when null)}; true when some
  // delegate handled it.
  bool handleOpenURL(const platform::URL& url, const Json& options);  // handleOpenURL:options:
  // Forwards "FacebookContinueUserActivity" with {"userActivity", "activityType", "webpageURL"
  // (null when none)}, then calls the restoration handler; true when some delegate handled it.
  bool handleContinueUserActivity(
      const platform::UserActivity& userActivity,
      const RestorationHandler&
          restorationHandler);  // handleContinueUserActivity:restorationHandler:

  void pauseForwarding();
  // Replays the queued forwards in order on the calling thread, outside any queue, before any
  // forward that arrives meanwhile.
  void resumeForwarding();
  bool isForwardingPaused() const;
  void clearPendingForwards();
  uint64_t getPendingForwardCount() const;
  void queuePendingForward(const std::string& callbackType, const Json& data,
                           Completion completion);  // queuePendingForward:data:completion:
  void processPendingForwards();

  // Called on the main queue for every delegate that throws.
  void setForwardErrorHandler(ErrorHandler handler);
  // A copy; none while statistics are off.
  std::optional<OVFacebookForwardStatistics> getForwardStatistics() const;
  void resetForwardStatistics();
  Json getPerformanceReport() const;
  // The newest `limit` log items (all for 0), newest first.
  std::vector<OVFacebookForwardLogItem> getForwardHistory(uint64_t limit) const;
  Json getDebugInfo() const;
  bool validateForwarderState() const;
  // The newest `limit` log items (all for 0), oldest first, as pretty JSON.
  std::optional<std::string> exportForwardLogWithLimit(uint64_t limit) const;
  OVFacebookForwardResult simulateCallback(const std::string& callbackType,
                                           const Json& data);  // simulateCallback:data:

 private:
  OVFacebookForwardResult deliverNow(const std::string& callbackType, const Json& data);
  void forwardResultAsync(const char* cancelName, const char* failureName, const char* successName,
                          const Json& result, const std::optional<Error>& error, bool cancelled,
                          Completion completion);
};

}  // namespace orvane
