/*
 * Turns Facebook results into named callbacks with one JSON value as data and offers them to the
 * registered Facebook delegates. The typed forward methods pack their arguments and meet in
 * forwardGenericCallback(), which either lets the paused delivery object hold the callback or
 * passes it to deliverNow(). There kMethods maps the name to a delegate method and unpacks the
 * data again, so the keys used on both sides must agree. Pausing, the pending queue, statistics,
 * the log and the settings live in the shared `delivery_`, shaped by the traits struct.
 * didCreate() has to run before deliveries that go through the registered deliverer.
 */
#include "sdk/facade/lifecycle/OVFacebookCallbackForwarder.h"

#include <array>
#include <utility>

#include "sdk/facade/lifecycle/CallbackArguments.h"
#include "sdk/facade/lifecycle/CallbackDelivery.h"
#include "sdk/facade/lifecycle/LifecycleSupport.h"
#include "sdk/facade/lifecycle/OVLifecycleDelegateRegistry.h"

namespace orvane {

namespace lifecycle {

// Compile-time description of the forwarder for the shared delivery template: its types, limits,
// texts and report keys, plus the few functions that depend on its result and statistics types.
// Everything here is static, so no instance is needed.
struct FacebookForwarderTraits {
  using Result = OVFacebookForwardResult;
  using Statistics = OVFacebookForwardStatistics;
  using LogItem = OVFacebookForwardLogItem;
  using ErrorHandler = OVFacebookCallbackForwarder::ErrorHandler;

  static constexpr const char* kClassName = "OVFacebookCallbackForwarder";
  static constexpr const char* kWorkQueueLabel = "com.orvanesdk.facebook.forwarder";
  static constexpr const char* kStatisticsQueueLabel = "com.orvanesdk.facebook.statistics";
  static constexpr const char* kErrorDomain = "OVFacebookCallbackForwarder";
  // A callback that arrives during a pause is kept for later, which is why
  // forwardGenericCallback() can answer Success for one it has only held.
  static constexpr bool kQueuesWhilePaused = true;
  static constexpr uint64_t kMaxLogCount = 300;
  // In seconds, the unit setForwardTimeout() takes.
  static constexpr double kDefaultTimeout = 5.0;
  // A pointer to member lets shared code reach the receiver count whatever the log item calls it:
  // handlerCount here, listenerCount in OVDispatchLogItem.
  static constexpr auto kReceiverCount = &OVFacebookForwardLogItem::handlerCount;

  // Placeholders are part of the contract with the code that fills them: their number, order and
  // kind must stay. The error text, for instance, takes the callback type first and the error
  // second. Designated initializers must also follow the order in which DeliveryTexts declares its
  // fields.
  static constexpr DeliveryTexts kTexts{
      .paused = "Facebook forwarding paused",
      .resumed = "Facebook forwarding resumed",
      .cleared = "Cleared all pending Facebook forwards",
      .queuing = "Facebook forwarding paused, queuing callback: %@",
      .processed = "Processed %lu pending Facebook forwards",
      .error = "Facebook forward error for type %@: %@",
      .invalidTimeout = "Invalid forward timeout: %f",
      .exportFailed = "Failed to export Facebook forward log as JSON: %@",
  };
  static constexpr ReportKeys kReportKeys{
      .total = "totalForwards",
      .successful = "successfulForwards",
      .failed = "failedForwards",
      .average = "averageForwardTime",
      .totalTime = "totalForwardTime",
      .paused = "forwardingPaused",
      .async = "asyncForwardEnabled",
      .timeout = "forwardTimeout",
  };

  // The array is indexed by the Outcome's value, so its order must follow that enum. One delegate
  // that handles a callback and one that fails it give SomeHandled, index 1, hence PartialFailure.
  static Result resultFor(Outcome outcome) {
    return numberFor<Result>(outcome,
                             {OVFacebookForwardResultSuccess, OVFacebookForwardResultPartialFailure,
                              OVFacebookForwardResultFailure, OVFacebookForwardResultNoHandler});
  }

  // Each call raises exactly one of the two outcome counters along with the total, so the total
  // stays their sum. Time is added for failed forwards too. The last argument is ignored because
  // nothing here counts it.
  static void count(Statistics& statistics, bool successful, double duration, uint64_t) {
    ++statistics.totalForwards;
    statistics.totalForwardTime += duration;
    ++(successful ? statistics.successfulForwards : statistics.failedForwards);
  }

  // The values stand in the order of the first five kReportKeys: total, successful, failed,
  // average, total time. Reordering one side alone would put numbers under the wrong keys.
  static std::array<Json, 5> reportValues(const Statistics& statistics) {
    return {statistics.totalForwards, statistics.successfulForwards, statistics.failedForwards,
            statistics.averageForwardTime(), statistics.totalForwardTime};
  }

  static Json exportItem(const LogItem& item) { return namedExportItem(item); }
};

}  // namespace lifecycle

namespace {

using Delegate = OVFacebookCallbackDelegate;
using lifecycle::dataMember;
using lifecycle::errorArgument;
using lifecycle::flagArgument;
using lifecycle::textArgument;

// Each name's delegate method and the arguments it takes from the data. "FacebookOpenURL",
// "FacebookContinueUserActivity" and the generic names have none.
constexpr lifecycle::NamedMethod<Delegate> kMethods[] = {
    {"FacebookLoginSuccess", "onFacebookLoginSuccess:",
     [](Delegate& d, const Json& data) { d.onFacebookLoginSuccess(data); }},
    {"FacebookLoginFailure", "onFacebookLoginError:",
     [](Delegate& d, const Json& data) {
       // The data is the dictionary forwardLoginFailure() made from the Error, turned back into
       // one here; the text says which data it came from.
       d.onFacebookLoginError(errorArgument(data, "FacebookLoginFailure's data"));
     }},
    {"FacebookLoginCancel", "onFacebookLoginCancel",
     [](Delegate& d, const Json&) { d.onFacebookLoginCancel(); }},
    {"FacebookShareSuccess", "onFacebookShareSuccess:",
     [](Delegate& d, const Json& data) { d.onFacebookShareSuccess(data); }},
    {"FacebookShareFailure", "onFacebookShareFailure:",
     [](Delegate& d, const Json& data) {
       d.onFacebookShareFailure(errorArgument(data, "FacebookShareFailure's data"));
     }},
    {"FacebookShareCancel", "onFacebookShareCancel",
     [](Delegate& d, const Json&) { d.onFacebookShareCancel(); }},
    {"FacebookGraphAPISuccess", "onFacebookGraphAPISuccess:request:",
     [](Delegate& d, const Json& data) {
       // Takes apart the object that forwardGraphAPISuccess() builds, so both keys must be spelled
       // as they are there.
       d.onFacebookGraphAPISuccess(dataMember(data, "result"), dataMember(data, "request"));
     }},
    {"FacebookGraphAPIFailure", "onFacebookGraphAPIFailure:request:",
     [](Delegate& d, const Json& data) {
       // Here the error sits one level down, under "error", because the request travels beside it
       // in the same object.
       d.onFacebookGraphAPIFailure(
           errorArgument(dataMember(data, "error"), "FacebookGraphAPIFailure's \"error\""),
           dataMember(data, "request"));
     }},
    {"FacebookAppEventLogged", "onFacebookAppEventLogged:parameters:success:",
     [](Delegate& d, const Json& data) {
       // simulateCallback() accepts data of any shape, so the arguments are extracted rather than
       // assumed: when no text comes out of "eventName", the delegate gets an empty string.
       d.onFacebookAppEventLogged(textArgument(dataMember(data, "eventName")).value_or(""),
                                  dataMember(data, "parameters"),
                                  flagArgument(dataMember(data, "success")));
     }},
};

// Handled by some delegate, or queued while paused.
bool answered(OVFacebookForwardResult result) {
  // PartialFailure counts as a yes because at least one delegate handled the callback; Failure and
  // NoHandler are a no.
  return result == OVFacebookForwardResultSuccess ||
         result == OVFacebookForwardResultPartialFailure;
}

// Replaces only null: null becomes {}, while any other value, even one that is not an object,
// passes unchanged.
Json orEmptyDictionary(const Json& value) { return value.is_null() ? Json::object() : value; }

}  // namespace

// The traits struct is defined in this source file, so the template's members are instantiated
// here, after that definition, for other files to link against.
template class lifecycle::DeliveryOwner<lifecycle::FacebookForwarderTraits>;

OVFacebookCallbackForwarder::OVFacebookCallbackForwarder(Key) {}

void OVFacebookCallbackForwarder::didCreate() {
  // weak_from_this() is empty until a shared_ptr owns the object, so this cannot move into the
  // constructor. The weak pointer keeps `delivery_` from holding its own owner alive. The method
  // registered is deliverNow(), which has no pause check, so a callback delivered this way is not
  // held a second time.
  delivery_->setDeliverer(weak_from_this(), &OVFacebookCallbackForwarder::deliverNow);
}

// Settings.

bool OVFacebookCallbackForwarder::asyncForwardEnabled() const {
  // An atomic load, so the flag can be read while other threads deliver or change it.
  return delivery_->asyncEnabled.load();
}
void OVFacebookCallbackForwarder::setAsyncForwardEnabled(bool enabled) {
  delivery_->asyncEnabled = enabled;
}
bool OVFacebookCallbackForwarder::forwardingPaused() const { return delivery_->paused(); }
double OVFacebookCallbackForwarder::forwardTimeout() const { return delivery_->timeout.load(); }
void OVFacebookCallbackForwarder::setForwardTimeout(double seconds) {
  // Stored as given, with no range check at this point; validateForwarderState() is the call that
  // judges the timeout.
  delivery_->timeout = seconds;
}

// Facebook results.

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardLoginSuccess(const Json& result) {
  return forwardGenericCallback("FacebookLoginSuccess", result);
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardLoginFailure(const Error& error) {
  // An Error travels as its dictionary because callback data is a single Json, which is also the
  // form a pending callback keeps.
  return forwardGenericCallback("FacebookLoginFailure", error.toDictionary());
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardLoginCancel() {
  return forwardGenericCallback("FacebookLoginCancel", Json());
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardShareSuccess(const Json& result) {
  return forwardGenericCallback("FacebookShareSuccess", result);
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardShareFailure(const Error& error) {
  return forwardGenericCallback("FacebookShareFailure", error.toDictionary());
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardShareCancel() {
  return forwardGenericCallback("FacebookShareCancel", Json());
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardGraphAPISuccess(const Json& result,
                                                                            const Json& request) {
  // Two arguments share one data value, so they are packed under the keys that the kMethods row
  // for this name reads.
  return forwardGenericCallback("FacebookGraphAPISuccess",
                                Json{{"result", result}, {"request", request}});
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardGraphAPIFailure(const Error& error,
                                                                            const Json& request) {
  return forwardGenericCallback("FacebookGraphAPIFailure",
                                Json{{"error", error.toDictionary()}, {"request", request}});
}

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardAppEventLogged(
    const std::string& eventName, const Json& parameters, bool success) {
  // Null parameters are sent as {}, so a delegate that walks them finds an object.
  return forwardGenericCallback("FacebookAppEventLogged",
                                Json{{"eventName", eventName},
                                     {"parameters", orEmptyDictionary(parameters)},
                                     {"success", success}});
}

void OVFacebookCallbackForwarder::forwardLoginResultAsync(const Json& result,
                                                          const std::optional<Error>& error,
                                                          bool cancelled, Completion completion) {
  forwardResultAsync("FacebookLoginCancel", "FacebookLoginFailure", "FacebookLoginSuccess", result,
                     error, cancelled, std::move(completion));
}

void OVFacebookCallbackForwarder::forwardShareResultAsync(const Json& result,
                                                          const std::optional<Error>& error,
                                                          bool cancelled, Completion completion) {
  forwardResultAsync("FacebookShareCancel", "FacebookShareFailure", "FacebookShareSuccess", result,
                     error, cancelled, std::move(completion));
}

// Picks one of three names and sends a single callback, for login and share alike. Cancellation
// outranks an error, and an error outranks the result: with `cancelled` true and an error present,
// the cancel callback goes out with null data and the error is dropped.
void OVFacebookCallbackForwarder::forwardResultAsync(const char* cancelName,
                                                     const char* failureName,
                                                     const char* successName, const Json& result,
                                                     const std::optional<Error>& error,
                                                     bool cancelled, Completion completion) {
  if (cancelled) {
    forwardGenericCallbackAsync(cancelName, Json(), std::move(completion));
  } else if (error) {
    forwardGenericCallbackAsync(failureName, error->toDictionary(), std::move(completion));
  } else {
    forwardGenericCallbackAsync(successName, result, std::move(completion));
  }
}

bool OVFacebookCallbackForwarder::handleOpenURL(const platform::URL& url, const Json& options) {
  // The debug line gets the shortened URL, since the query and fragment can carry tokens; the
  // callback data below holds the full one.
  logDebug("Handling Facebook open URL: %@", lifecycle::loggableURL(url));
  // While forwarding is paused this answers true, because a held callback reports Success before
  // any delegate has seen it.
  return answered(forwardGenericCallback(
      "FacebookOpenURL",
      Json{{"url", url.absoluteString()}, {"options", orEmptyDictionary(options)}}));
}

bool OVFacebookCallbackForwarder::handleContinueUserActivity(
    const platform::UserActivity& userActivity, const RestorationHandler& restorationHandler) {
  logDebug("Handling Facebook continue user activity: %@", userActivity.activityType);
  // A missing page URL becomes JSON null instead of a missing key, so the data has the same shape
  // either way. The value is used twice below, inside "userActivity" and beside it.
  const Json webpageURL =
      userActivity.webpageURL ? Json(userActivity.webpageURL->absoluteString()) : Json(nullptr);
  const OVFacebookForwardResult result = forwardGenericCallback(
      "FacebookContinueUserActivity", Json{{"userActivity",
                                            {{"activityType", userActivity.activityType},
                                             {"webpageURL", webpageURL},
                                             {"userInfo", userActivity.userInfo}}},
                                           {"activityType", userActivity.activityType},
                                           {"webpageURL", webpageURL}});
  // Runs after the forward call returns and whatever its result, so also when the callback was
  // only held or nobody handled it. An empty handler is skipped.
  if (restorationHandler) restorationHandler();
  return answered(result);
}

// Delivery.

OVFacebookForwardResult OVFacebookCallbackForwarder::forwardGenericCallback(
    const std::string& callbackType, const Json& data) {
  // The one pause check on this path. Success here means accepted for later; the outcome of the
  // eventual delivery does not reach this caller.
  if (delivery_->holdIfPaused(callbackType, data)) return OVFacebookForwardResultSuccess;
  return deliverNow(callbackType, data);
}

// Delivers without asking about a pause. The registry is consulted anew for each delivery, so a
// held callback goes to the delegates registered when it is replayed, not to those present when it
// was queued.
OVFacebookForwardResult OVFacebookCallbackForwarder::deliverNow(const std::string& callbackType,
                                                                const Json& data) {
  return delivery_->deliverNamed<Delegate>(
      callbackType, data,
      [] { return OVLifecycleDelegateRegistry::sharedRegistry().getAllFacebookDelegates(); },
      kMethods);
}

void OVFacebookCallbackForwarder::forwardGenericCallbackAsync(const std::string& callbackType,
                                                              const Json& data,
                                                              Completion completion) {
  // Passes forwardGenericCallback() rather than deliverNow(), so the pause is tested when the work
  // runs: a callback requested before a pause may still be held by it. The weak pointer means
  // pending work does not keep the forwarder alive.
  delivery_->runNamedAsync(weak_from_this(), &OVFacebookCallbackForwarder::forwardGenericCallback,
                           callbackType, data, std::move(completion));
}

OVFacebookForwardResult OVFacebookCallbackForwarder::simulateCallback(
    const std::string& callbackType, const Json& data) {
  logDebug("Simulating Facebook callback: %@", callbackType);
  // Takes the same path as a real callback, so a simulated one reaches the real delegates and is
  // held during a pause.
  return forwardGenericCallback(callbackType, data);
}

// Pause and replay.

void OVFacebookCallbackForwarder::pauseForwarding() { delivery_->pause(); }
void OVFacebookCallbackForwarder::resumeForwarding() { delivery_->resume(); }
bool OVFacebookCallbackForwarder::isForwardingPaused() const { return delivery_->isPaused(); }
void OVFacebookCallbackForwarder::clearPendingForwards() { delivery_->clearPending(); }
uint64_t OVFacebookCallbackForwarder::getPendingForwardCount() const {
  return delivery_->pendingCount();
}
void OVFacebookCallbackForwarder::queuePendingForward(const std::string& callbackType,
                                                      const Json& data, Completion completion) {
  // Goes straight to the queue with no pause check here, and unlike the hold in
  // forwardGenericCallback() it passes a completion along.
  delivery_->queuePending(callbackType, data, std::move(completion));
}
void OVFacebookCallbackForwarder::processPendingForwards() { delivery_->processPending(); }

// Errors, statistics and reports.

void OVFacebookCallbackForwarder::setForwardErrorHandler(ErrorHandler handler) {
  delivery_->setErrorHandler(std::move(handler));
}

std::optional<OVFacebookForwardStatistics> OVFacebookCallbackForwarder::getForwardStatistics()
    const {
  // The result is optional, so callers must test it before reading counters.
  return delivery_->statisticsCopy();
}

void OVFacebookCallbackForwarder::resetForwardStatistics() { delivery_->resetStatistics(); }

Json OVFacebookCallbackForwarder::getPerformanceReport() const {
  // The pending count is read before the report is built, so while other threads forward it can be
  // slightly older than the other figures.
  return delivery_->performanceReport("pendingForwards", getPendingForwardCount());
}

std::vector<OVFacebookForwardLogItem> OVFacebookCallbackForwarder::getForwardHistory(
    uint64_t limit) const {
  return delivery_->history(limit);
}

Json OVFacebookCallbackForwarder::getDebugInfo() const {
  return delivery_->debugInfo(Json{{"pendingForwards", getPendingForwardCount()}});
}

bool OVFacebookCallbackForwarder::validateForwarderState() const {
  // Passes on the timeout check alone; the pause state and the queue play no part in the answer.
  return delivery_->validateTimeout();
}

std::optional<std::string> OVFacebookCallbackForwarder::exportForwardLogWithLimit(
    uint64_t limit) const {
  return delivery_->exportLog(limit);
}

}  // namespace orvane
