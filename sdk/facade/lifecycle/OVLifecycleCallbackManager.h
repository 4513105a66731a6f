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
#include "sdk/facade/lifecycle/DeliveryOwner.h"
#include "sdk/facade/lifecycle/OVCallbackResult.h"
#include "sdk/facade/lifecycle/OVCallbackStatistics.h"

namespace orvane {

namespace lifecycle {
struct CallbackManagerTraits;
}  // namespace lifecycle

// Delivers named SDK callbacks to the registry's SDK callback delegates, calling on each the
// method of the callback's name. Callback data is any value; an error travels in its dictionary
// form (Error::toDictionary) and reaches the delegate as the argument its method takes.
// Synchronous deliveries call the delegates one after another on the caller's thread;
// asynchronous ones run on the concurrent queue "com.orvanesdk.callback.manager", counted by a
// group, with their completions on the main queue; statistics and the log live on the serial
// queue "com.orvanesdk.callback.statistics". While paused every callback is queued (result 0) and
// replayed in arrival order on resume. Log lines are written in debug mode only.
class OVLifecycleCallbackManager
    : public std::enable_shared_from_this<OVLifecycleCallbackManager>,
      public platform::SharedInstance<OVLifecycleCallbackManager>,
      public lifecycle::DeliveryOwner<lifecycle::CallbackManagerTraits> {
 public:
  using Completion = std::function<void(OVCallbackResult)>;
  using ErrorHandler =
      std::function<void(const Error&, const std::string& callbackType, const Json& data)>;

  explicit OVLifecycleCallbackManager(Key);
  static OVLifecycleCallbackManager& sharedManager() { return ref(); }
  void didCreate();

  // Settings; any thread. Setters only store.
  bool asyncCallbackEnabled() const;
  void setAsyncCallbackEnabled(bool enabled);
  bool callbackHandlingPaused() const;  // the unqueued read
  double callbackTimeout() const;       // a setting only: nothing waits or times out
  void setCallbackTimeout(double seconds);

  // The named callbacks. Data of each: as given, unless noted.
  OVCallbackResult handleFacebookLoginResult(const Json& data);  // "FacebookLogin"
  void handleFacebookLoginResultAsync(
      const Json& data, Completion completion);  // handleFacebookLoginResultAsync:completion:
  OVCallbackResult handleGetProductsResult(const Json& data);           // "GetProducts"
  OVCallbackResult handleGetPurchasedProductsResult(const Json& data);  // "GetPurchasedProducts"
  // "PurchaseFailure" with {"error", "productId" (empty when none)}.
  OVCallbackResult handlePurchaseFailure(
      const Error& error,
      const std::optional<std::string>& productId);          // handlePurchaseFailure:productId:
  OVCallbackResult handlePurchaseSuccess(const Json& data);  // "PurchaseSuccess"
  // "RatingTriggerFailure" with the error.
  OVCallbackResult handleRatingTriggerFailure(const Error& error);
  // "ShareResult" with {"success", "error" (null when none), "platform" (empty when none)}.
  OVCallbackResult handleShareResult(
      bool success, const std::optional<Error>& error,
      const std::optional<std::string>& platform);            // handleShareResult:error:platform:
  OVCallbackResult handleKRTConfigUpdate(const Json& data);   // "KRTConfigUpdate"
  OVCallbackResult handlePushMessageClick(const Json& data);  // "PushMessageClick"
  // "PushMessageClick" with the id; none or an empty id does nothing.
  void triggerPushMessageClick(const std::optional<std::string>& messageId);
  // "PurchaseSuccess" for code 0, else "PurchaseFailure"; the data as given.
  void triggerPurchaseResult(int64_t code, const Json& data);  // triggerPurchaseResult:data:

  // Any name; one without a method counts every delegate as failing it.
  OVCallbackResult handleGenericCallback(const std::string& callbackType,
                                         const Json& data);  // handleGenericCallback:data:
  void handleGenericCallbackAsync(
      const std::string& callbackType, const Json& data,
      Completion completion);  // handleGenericCallbackAsync:data:completion:
  OVCallbackResult simulateCallback(const std::string& callbackType,
                                    const Json& data);  // simulateCallback:data:

  void pauseCallbackHandling();
  // Replays the queued callbacks in order on the calling thread, outside any queue, before any
  // callback that arrives meanwhile.
  void resumeCallbackHandling();
  bool isCallbackHandlingPaused() const;
  void clearPendingCallbacks();
  uint64_t getPendingCallbackCount() const;
  void queuePendingCallback(const std::string& callbackType, const Json& data,
                            Completion completion);  // queuePendingCallback:data:completion:
  void processPendingCallbacks();

  // Called on the main queue for every delegate that throws.
  void setCallbackErrorHandler(ErrorHandler handler);
  // A copy; none while statistics are off.
  std::optional<OVCallbackStatistics> getCallbackStatistics() const;
  void resetCallbackStatistics();
  Json getPerformanceReport() const;
  // The newest `limit` log items (all for 0), newest first.
  std::vector<OVCallbackLogItem> getCallbackHistory(uint64_t limit) const;
  Json getDebugInfo() const;
  bool validateManagerState() const;
  // The newest `limit` log items (all for 0), oldest first, as pretty JSON.
  std::optional<std::string> exportCallbackLogWithLimit(uint64_t limit) const;

 private:
  OVCallbackResult deliverNow(const std::string& callbackType, const Json& data);
};

}  // namespace orvane
