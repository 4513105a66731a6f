/*
 * Routes SDK callbacks, identified by name, to the SDK callback delegates in the lifecycle
 * registry. The named entries pack their arguments into JSON and go through handleGenericCallback,
 * which holds the callback while handling is paused or else passes it to deliverNow, where the
 * name is matched against kMethods and the delegates are called. Pausing, the pending queue,
 * settings, statistics and the log live in the shared delivery_ object, which
 * CallbackManagerTraits adapts to this manager's types, texts and keys. didCreate has to run
 * before held callbacks can be replayed, because it tells delivery_ how to deliver them.
 */
#include "sdk/facade/lifecycle/OVLifecycleCallbackManager.h"

#include <array>
#include <utility>

#include "sdk/facade/lifecycle/CallbackArguments.h"
#include "sdk/facade/lifecycle/CallbackDelivery.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"

namespace orvane {

namespace lifecycle {

// Compile-time settings through which the shared delivery code works with this manager's own
// types, queue labels, limits and wording. It must be complete before the explicit instantiation
// of DeliveryOwner further down.
struct CallbackManagerTraits {
  using Result = OVCallbackResult;
  using Statistics = OVCallbackStatistics;
  using LogItem = OVCallbackLogItem;
  using ErrorHandler = OVLifecycleCallbackManager::ErrorHandler;

  static constexpr const char* kClassName = "OVLifecycleCallbackManager";
  static constexpr const char* kWorkQueueLabel = "com.orvanesdk.callback.manager";
  static constexpr const char* kStatisticsQueueLabel = "com.orvanesdk.callback.statistics";
  static constexpr const char* kErrorDomain = "OVLifecycleCallbackManager";
  static constexpr bool kQueuesWhilePaused = true;
  static constexpr uint64_t kMaxLogCount = 500;
  static constexpr double kDefaultTimeout = 10.0;
  // A pointer to member, so shared code can reach the delegate count under whatever name the log
  // item type gives it.
  static constexpr auto kReceiverCount = &OVCallbackLogItem::handlerCount;

  // The placeholders are filled by position: in the error text the callback type comes first and
  // the error second. A changed text has to keep their number, order and kind.
  static constexpr DeliveryTexts kTexts{
      .paused = "Callback handling paused",
      .resumed = "Callback handling resumed",
      .cleared = "Cleared all pending callbacks",
      .queuing = "Callback handling paused, queuing callback: %@",
      .processed = "Processed %lu pending callbacks",
      .error = "Callback error for type %@: %@",
      .invalidTimeout = "Invalid callback timeout: %f",
      .exportFailed = "Failed to export callback log as JSON: %@",
  };
  // The first five keys stand in the same order as the values from reportValues: total,
  // successful, failed, average, total time.
  static constexpr ReportKeys kReportKeys{
      .total = "totalCallbacks",
      .successful = "successfulCallbacks",
      .failed = "failedCallbacks",
      .average = "averageProcessTime",
      .totalTime = "totalProcessTime",
      .paused = "callbackHandlingPaused",
      .async = "asyncCallbackEnabled",
      .timeout = "callbackTimeout",
  };

  static Result resultFor(Outcome outcome) { return callbackResultFor(outcome); }

  // Adds the duration for failed callbacks as well as successful ones. A failure that took 0.2 s
  // raises the total and the failed count by one and the time by 0.2. The last parameter is not
  // used by these statistics.
  static void count(Statistics& statistics, bool successful, double duration, uint64_t) {
    ++statistics.totalCallbacks;
    statistics.totalProcessTime += duration;
    // The conditional picks the counter itself, not a copy of its value, so the increment lands in
    // the record.
    ++(successful ? statistics.successfulCallbacks : statistics.failedCallbacks);
  }

  // The order is part of the contract, since the values carry no keys of their own; see
  // kReportKeys.
  static std::array<Json, 5> reportValues(const Statistics& statistics) {
    return {statistics.totalCallbacks, statistics.successfulCallbacks, statistics.failedCallbacks,
            statistics.averageProcessTime(), statistics.totalProcessTime};
  }

  static Json exportItem(const LogItem& item) { return namedExportItem(item); }
};

}  // namespace lifecycle

namespace {

using Delegate = OVSDKCallbackDelegate;
using lifecycle::dataMember;
using lifecycle::errorArgument;
using lifecycle::flagArgument;
using lifecycle::textArgument;

// Each name's delegate method and the arguments it takes from the data.
constexpr lifecycle::NamedMethod<Delegate> kMethods[] = {
    {"FacebookLogin",
     "ovSDKOnFbSuccess:", [](Delegate& d, const Json& data) { d.ovSDKOnFbSuccess(data); }},
    {"GetProducts", "ovSDKOnProductsFetched:",
     [](Delegate& d, const Json& data) { d.ovSDKOnProductsFetched(data); }},
    {"GetPurchasedProducts", "ovSDKOnPurchasedProductsFetched:purchaseList:",
     [](Delegate& d, const Json& data) { d.ovSDKOnPurchasedProductsFetched(0, data); }},
    {"PurchaseFailure", "ovSDKOnPurchaseFail:code:type:message:",
     [](Delegate& d, const Json& data) {
       // The error is rebuilt from its dictionary before the delegate is called. The text names
       // the piece of data for the message given when it holds no error record.
       const Error error = errorArgument(dataMember(data, "error"), "PurchaseFailure's \"error\"");
       // A missing product id reaches the delegate as an empty string, and the type argument is
       // the same for each failure.
       d.ovSDKOnPurchaseFail(textArgument(dataMember(data, "productId")).value_or(""), error.code,
                             "purchase_error", error.localizedDescription());
     }},
    {"PurchaseSuccess", "ovSDKOnPurchaseSuccess:",
     [](Delegate& d, const Json& data) { d.ovSDKOnPurchaseSuccess(data); }},
    {"RatingTriggerFailure", "ovSDKOnReviewTriggerFail:",
     [](Delegate& d, const Json& data) {
       // Here the whole data is the error record, with no "error" key around it, because
       // handleRatingTriggerFailure sends the dictionary itself.
       d.ovSDKOnReviewTriggerFail(
           errorArgument(data, "RatingTriggerFailure's data").localizedDescription());
     }},
    {"ShareResult", "ovSDKOnShareCallBack:message:",
     [](Delegate& d, const Json& data) {
       d.ovSDKOnShareCallBack(flagArgument(dataMember(data, "success")),
                              textArgument(dataMember(data, "message")));
     }},
    {"KRTConfigUpdate", "ovSDKOnKRTConfigCallBack:jsonString:",
     [](Delegate& d, const Json& data) {
       // handleKRTConfigUpdate passes its data on unchanged, so these two keys have to be supplied
       // by its caller.
       d.ovSDKOnKRTConfigCallBack(flagArgument(dataMember(data, "success")),
                                  textArgument(dataMember(data, "jsonString")));
     }},
    {"PushMessageClick", "ovSDKOnPushMessageClick:",
     [](Delegate& d, const Json& data) { d.ovSDKOnPushMessageClick(data); }},
};

}  // namespace

// Compiles the shared base's members for this manager here, where the traits are defined.
template class lifecycle::DeliveryOwner<lifecycle::CallbackManagerTraits>;

OVLifecycleCallbackManager::OVLifecycleCallbackManager(Key) {}

// Kept out of the constructor because weak_from_this yields an empty pointer until a shared_ptr
// owns the object. The reference is weak so that delivery_, which belongs to this object, does not
// keep its owner alive. Replays are bound to deliverNow and not to handleGenericCallback, so a
// replayed callback does not go through the holding step again.
void OVLifecycleCallbackManager::didCreate() {
  delivery_->setDeliverer(weak_from_this(), &OVLifecycleCallbackManager::deliverNow);
}

// Settings.

bool OVLifecycleCallbackManager::asyncCallbackEnabled() const {
  return delivery_->asyncEnabled.load();
}
void OVLifecycleCallbackManager::setAsyncCallbackEnabled(bool enabled) {
  delivery_->asyncEnabled = enabled;
}
bool OVLifecycleCallbackManager::callbackHandlingPaused() const { return delivery_->paused(); }
double OVLifecycleCallbackManager::callbackTimeout() const { return delivery_->timeout.load(); }
// Stores the value unchecked; validateManagerState is where it gets judged.
void OVLifecycleCallbackManager::setCallbackTimeout(double seconds) {
  delivery_->timeout = seconds;
}

// Named callbacks.

OVCallbackResult OVLifecycleCallbackManager::handleFacebookLoginResult(const Json& data) {
  // The name is the sole link to the delegate method, so it must match an entry of kMethods letter
  // for letter.
  return handleGenericCallback("FacebookLogin", data);
}

void OVLifecycleCallbackManager::handleFacebookLoginResultAsync(const Json& data,
                                                                Completion completion) {
  handleGenericCallbackAsync("FacebookLogin", data, std::move(completion));
}

OVCallbackResult OVLifecycleCallbackManager::handleGetProductsResult(const Json& data) {
  return handleGenericCallback("GetProducts", data);
}

OVCallbackResult OVLifecycleCallbackManager::handleGetPurchasedProductsResult(const Json& data) {
  return handleGenericCallback("GetPurchasedProducts", data);
}

OVCallbackResult OVLifecycleCallbackManager::handlePurchaseFailure(
    const Error& error, const std::optional<std::string>& productId) {
  // The error goes as a dictionary so that the callback is plain JSON, which can be held, logged
  // and replayed like the others. An absent product id is sent as an empty string.
  return handleGenericCallback("PurchaseFailure", Json{{"error", error.toDictionary()},
                                                       {"productId", productId.value_or("")}});
}

OVCallbackResult OVLifecycleCallbackManager::handlePurchaseSuccess(const Json& data) {
  return handleGenericCallback("PurchaseSuccess", data);
}

OVCallbackResult OVLifecycleCallbackManager::handleRatingTriggerFailure(const Error& error) {
  return handleGenericCallback("RatingTriggerFailure", error.toDictionary());
}

OVCallbackResult OVLifecycleCallbackManager::handleShareResult(
    bool success, const std::optional<Error>& error, const std::optional<std::string>& platform) {
  return handleGenericCallback("ShareResult",
                               Json{{"success", success},
                                    {"error", error ? error->toDictionary() : Json(nullptr)},
                                    {"platform", platform.value_or("")}});
}

OVCallbackResult OVLifecycleCallbackManager::handleKRTConfigUpdate(const Json& data) {
  return handleGenericCallback("KRTConfigUpdate", data);
}

OVCallbackResult OVLifecycleCallbackManager::handlePushMessageClick(const Json& data) {
  return handleGenericCallback("PushMessageClick", data);
}

void OVLifecycleCallbackManager::triggerPushMessageClick(
    const std::optional<std::string>& messageId) {
  // The null test comes first because the id is dereferenced below. A null or empty id ends here
  // with a debug line, and no delegate is called.
  if (!messageId || messageId->empty()) {
    logDebug("triggerPushMessageClick called with empty messageId");
    return;
  }
  logDebug("Triggering push message click for messageId: %@", *messageId);
  // The data is the bare id string, not an object with a key, and the delegates receive it in that
  // form. The result is dropped.
  handleGenericCallback("PushMessageClick", *messageId);
}

void OVLifecycleCallbackManager::triggerPurchaseResult(int64_t code, const Json& data) {
  logDebug("Triggering purchase result with code: %ld", code);
  // Code 0 means success and all other codes mean failure: 3 or -1 both raise "PurchaseFailure".
  // The code itself is not passed on, so for a failure the data must already hold the error record
  // under "error".
  handleGenericCallback(code == 0 ? "PurchaseSuccess" : "PurchaseFailure", data);
}

// Delivery.

OVCallbackResult OVLifecycleCallbackManager::handleGenericCallback(const std::string& callbackType,
                                                                   const Json& data) {
  // Testing for the pause and storing the callback are one call; with two, a resume in between
  // could leave the callback stranded in the queue. A held callback answers success before a
  // delegate has seen it, so that result does not prove delivery.
  if (delivery_->holdIfPaused(callbackType, data)) return OVCallbackResultSuccess;
  return deliverNow(callbackType, data);
}

// Delivers without looking at the pause state, which is why both the direct path and the replay
// can end here.
OVCallbackResult OVLifecycleCallbackManager::deliverNow(const std::string& callbackType,
                                                        const Json& data) {
  return delivery_->deliverNamed<Delegate>(
      callbackType, data,
      [] { return OVLifecycleDelegateRegistry::sharedRegistry().getAllSDKCallbackDelegates(); },
      kMethods);
}

void OVLifecycleCallbackManager::handleGenericCallbackAsync(const std::string& callbackType,
                                                            const Json& data,
                                                            Completion completion) {
  // Goes through handleGenericCallback and not deliverNow, so the pause is checked when the work
  // runs: a pause set after this call can still hold the callback. The weak reference keeps
  // waiting work from prolonging the manager's life.
  delivery_->runNamedAsync(weak_from_this(), &OVLifecycleCallbackManager::handleGenericCallback,
                           callbackType, data, std::move(completion));
}

OVCallbackResult OVLifecycleCallbackManager::simulateCallback(const std::string& callbackType,
                                                              const Json& data) {
  logDebug("Simulating callback: %@", callbackType);
  // Takes the same path as a real callback: the registered delegates are really called, and a
  // pause holds it.
  return handleGenericCallback(callbackType, data);
}

// Pause and replay.

void OVLifecycleCallbackManager::pauseCallbackHandling() { delivery_->pause(); }
void OVLifecycleCallbackManager::resumeCallbackHandling() { delivery_->resume(); }
bool OVLifecycleCallbackManager::isCallbackHandlingPaused() const { return delivery_->isPaused(); }
void OVLifecycleCallbackManager::clearPendingCallbacks() { delivery_->clearPending(); }
uint64_t OVLifecycleCallbackManager::getPendingCallbackCount() const {
  return delivery_->pendingCount();
}
void OVLifecycleCallbackManager::queuePendingCallback(const std::string& callbackType,
                                                      const Json& data, Completion completion) {
  // There is no pause check here, so a callback can be queued while handling is running; it then
  // waits for a replay or a clear.
  delivery_->queuePending(callbackType, data, std::move(completion));
}
void OVLifecycleCallbackManager::processPendingCallbacks() { delivery_->processPending(); }

// Errors, statistics and reports.

void OVLifecycleCallbackManager::setCallbackErrorHandler(ErrorHandler handler) {
  delivery_->setErrorHandler(std::move(handler));
}

std::optional<OVCallbackStatistics> OVLifecycleCallbackManager::getCallbackStatistics() const {
  return delivery_->statisticsCopy();
}

void OVLifecycleCallbackManager::resetCallbackStatistics() { delivery_->resetStatistics(); }

Json OVLifecycleCallbackManager::getPerformanceReport() const {
  // The pending count is read before the report is built, so it can lag behind the counters when
  // callbacks arrive in between.
  return delivery_->performanceReport("pendingCallbacks", getPendingCallbackCount());
}

std::vector<OVCallbackLogItem> OVLifecycleCallbackManager::getCallbackHistory(
    uint64_t limit) const {
  return delivery_->history(limit);
}

Json OVLifecycleCallbackManager::getDebugInfo() const {
  return delivery_->debugInfo(Json{{"pendingCallbacks", getPendingCallbackCount()}});
}

bool OVLifecycleCallbackManager::validateManagerState() const {
  // The timeout is the one setting examined; pending callbacks and registered delegates play no
  // part in the answer.
  return delivery_->validateTimeout();
}

std::optional<std::string> OVLifecycleCallbackManager::exportCallbackLogWithLimit(
    uint64_t limit) const {
  return delivery_->exportLog(limit);
}

}  // namespace orvane
