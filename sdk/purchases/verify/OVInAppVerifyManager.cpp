/*
 * Posts acknowledgements of delivered orders to the payment server and asks it for the orders
 * still unacknowledged. A direct acknowledgement is one request whose result goes to the
 * callbacks. A subscription id is first written to user defaults, then sent through the same
 * request, and leaves the list when the server accepts it. A failure schedules another attempt
 * with a growing delay, and a usable network triggers one at once. The in-flight set, the failure
 * counts and the timers live in memory, so a new instance has just the stored list to resume from.
 */
#include "sdk/purchases/verify/OVInAppVerifyManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/api/KVAPIConfig.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/net/QWNetworkReachabilityManager.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;

// The base URL and the path are joined as they are; the paths passed in bring their own leading
// slash.
std::string paymentURL(const char* path) {
  return KVAPIConfig::sharedConfig().inAppPurchaseBaseURL() + path;
}

// The server's "code", or the HTTP status when the answer carries none.
int64_t answerCode(const KVNetworkResponse& response) {
  // A plain-text body with status 502, for example, yields 502, so callers can compare one number
  // whatever the body was.
  if (!response.data || !response.data->is_object()) return response.statusCode;
  return KVJSONUtils::safeIntegerFromDictionary(*response.data, "code", response.statusCode);
}

// A missing body, a body that is not an object and an empty "message" all lead to the fallback.
std::string answerMessage(const KVNetworkResponse& response, const char* fallback) {
  std::string message;
  if (response.data && response.data->is_object()) {
    message = KVJSONUtils::safeStringFromDictionary(*response.data, "message", "").value_or("");
  }
  return message.empty() ? fallback : message;
}

// Sent once per answered or failed request, retries included, so one order can produce several
// failure events before its success. An accepted order passes an empty code and message.
void trackPropsIssued(bool success, const std::string& id, const std::string& code,
                      const std::string& message) {
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey("Billing_props_issued",
                                                               Json{{"w_is_success", success},
                                                                    {"w_purchase_token", id},
                                                                    {"w_error_code", code},
                                                                    {"w_error_msg", message}});
}

}  // namespace

// Stops the waiting retries and unregisters the network callback. The reachability manager is
// looked up with existing(), which can return nothing, and there is then nothing to unregister
// from.
OVInAppVerifyManager::~OVInAppVerifyManager() {
  for (auto& [id, retry] : retries_) retry.cancel();
  if (reachabilityBlock_) {
    if (auto reachability = QWNetworkReachabilityManager::existing()) {
      reachability->removeReachabilityStatusChangeBlockWithIdentifier(reachabilityBlock_);
    }
  }
}

// Registration happens here and not in the constructor, because weak_from_this() yields an empty
// pointer until a shared_ptr owns the object.
void OVInAppVerifyManager::didCreate() {
  std::weak_ptr<OVInAppVerifyManager> weak = weak_from_this();
  reachabilityBlock_ =
      QWNetworkReachabilityManager::sharedManager().addReachabilityStatusChangeBlock(
          [weak](QWReachabilityStatus status) {
            // Losing the network also reports a status change; requests started then would just
            // add to the failure counts and lengthen the delays.
            if (status != QWReachabilityStatusReachableViaWiFi &&
                status != QWReachabilityStatusReachableViaWWAN) {
              return;
            }
            if (auto self = weak.lock()) self->retryPendingAcknowledgements();
          });
}

// Held weakly, so someone else has to keep the delegate alive; delegate() returns null once it is
// gone.
void OVInAppVerifyManager::setDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  delegate_ = std::move(delegate);
}

void OVInAppVerifyManager::acknowledgeInAppPurchaseWithOriginal_transaction_id(
    const std::string& originalTransactionId, const Success& success, const Failure& failure) {
  // The failure callback runs here synchronously, before the method returns, and no event is
  // tracked. For other ids the result arrives through the request's callbacks.
  if (originalTransactionId.empty()) {
    KVLogUtils::error(kTag, "[OVInAppVerifyManager] 原始交易ID为空");
    if (failure) failure(Error::withDescription(kErrorDomain, kEmptyIdCode, "原始交易ID不能为空"));
    return;
  }
  const Json body = {{"app_id", OVConfigReader::sharedInstance().sdkAppId().value_or("")},
                     {"original_transaction_id", originalTransactionId}};
  KVLogUtils::info(kTag, "[OVInAppVerifyManager] 核销订单: %@", originalTransactionId);
  // The manager is needed just to record the id. If it is gone by the time the answer comes, the
  // event is still tracked and the caller's callback still runs.
  std::weak_ptr<OVInAppVerifyManager> weak = weak_from_this();
  KVNetworkUtils::postPaymentRequest(
      paymentURL(kAckPath), body,
      [weak, originalTransactionId, success, failure](const KVNetworkResponse& response) {
        const int64_t code = answerCode(response);
        if (code == 200) {
          trackPropsIssued(true, originalTransactionId, "", "");
          // Recorded before the success callback, so a caller that asks isVerified() from inside
          // it gets true.
          if (auto self = weak.lock()) self->verified_.insert(originalTransactionId);
          KVLogUtils::info(kTag, "[OVInAppVerifyManager] 核销成功: %@", originalTransactionId);
          if (success) success(originalTransactionId);
          return;
        }
        // The server answered but did not accept: the error carries its code and message under
        // this class's own domain.
        const std::string message = answerMessage(response, "核销失败");
        trackPropsIssued(false, originalTransactionId, std::to_string(code), message);
        KVLogUtils::warning(kTag, "[OVInAppVerifyManager] 核销失败: %@ code=%lld %@",
                            originalTransactionId, static_cast<long long>(code), message);
        if (failure) failure(Error::withDescription(kErrorDomain, code, message));
      },
      [originalTransactionId, failure](const KVNetworkResponse& response) {
        // No usable answer came back. The transport's error is passed on with its own domain and
        // code, and one is built from the HTTP status when there is none.
        const Error error = response.error.value_or(
            Error::withDescription(kErrorDomain, response.statusCode, "网络请求失败"));
        // The replacement text goes to the event and the log; the callback receives the error
        // unchanged.
        std::string message = error.message.empty() ? "网络请求失败" : error.localizedDescription();
        trackPropsIssued(false, originalTransactionId, std::to_string(error.code), message);
        KVLogUtils::warning(kTag, "[OVInAppVerifyManager] 核销请求失败: %@ %@",
                            originalTransactionId, message);
        if (failure) failure(error);
      });
}

// Accepts a bare list or an object with "orders", and turns anything else, such as text or null,
// into an empty list, so callers can iterate without checking the shape.
Json OVInAppVerifyManager::ordersFromData(const Json& data) {
  if (data.is_array()) return data;
  if (!data.is_object()) return Json::array();
  const auto found = data.find("orders");
  if (found == data.end() || found->is_null()) return Json::array();
  if (found->is_array()) return *found;
  // A single order given without a list is wrapped: {"orders": {"order_id": "o1"}} becomes a list
  // of one.
  return Json::array({*found});
}

// The callbacks do not capture the manager, so the result is delivered even if it is destroyed in
// the meantime.
void OVInAppVerifyManager::fetchUnacknowledgedOrdersWithSuccess(const OrdersSuccess& success,
                                                                const Failure& failure) {
  const Json body = {{"app_id", OVConfigReader::sharedInstance().sdkAppId().value_or("")},
                     {"uuid", KVKeychainUUIDManager::getOrCreateLoginUUID().value_or("")}};
  KVNetworkUtils::postPaymentRequest(
      paymentURL(kUnAckOrderPath), body,
      [success, failure](const KVNetworkResponse& response) {
        const int64_t code = answerCode(response);
        if (code == 200) {
          // Stays null when the answer has no "data", which ordersFromData() turns into an empty
          // list: an accepted answer without orders is a success, not a failure.
          Json data = Json(nullptr);
          if (response.data && response.data->is_object() && response.data->contains("data")) {
            data = (*response.data)["data"];
          }
          const Json orders = ordersFromData(data);
          KVLogUtils::info(kTag, "[OVInAppVerifyManager] 未核销订单数: %lu",
                           static_cast<unsigned long>(orders.size()));
          if (success) success(orders);
          return;
        }
        const std::string message = answerMessage(response, "查询失败");
        KVLogUtils::warning(kTag, "[OVInAppVerifyManager] 查询未核销订单失败: %@", message);
        if (failure) failure(Error::withDescription(kErrorDomain, code, message));
      },
      [failure](const KVNetworkResponse& response) {
        const Error error = response.error.value_or(
            Error::withDescription(kErrorDomain, response.statusCode, "网络请求失败"));
        KVLogUtils::warning(kTag, "[OVInAppVerifyManager] 查询未核销订单请求失败: %@",
                            error.localizedDescription());
        if (failure) failure(error);
      });
}

// True for ids accepted during the life of this instance, whether directly or through a retry. The
// set is not stored, so it starts empty after a restart.
bool OVInAppVerifyManager::isVerified(const std::string& originalTransactionId) const {
  return verified_.count(originalTransactionId) > 0;
}

// Reads user defaults on each call instead of keeping a copy, so the stored list is the single
// source. Entries that are not strings, or are empty, are skipped.
std::vector<std::string> OVInAppVerifyManager::pendingAcknowledgements() const {
  std::vector<std::string> pending;
  const auto stored =
      platform::UserDefaults::standardUserDefaults().arrayForKey(kPendingAcknowledgementsKey);
  if (!stored) return pending;
  for (const auto& entry : *stored) {
    if (entry.is_string() && !entry.get<std::string>().empty()) {
      pending.push_back(entry.get<std::string>());
    }
  }
  return pending;
}

void OVInAppVerifyManager::savePending(const std::vector<std::string>& pending) const {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // An empty list is stored as no key at all, which the reader treats the same way.
  if (pending.empty()) {
    defaults.removeObjectForKey(kPendingAcknowledgementsKey);
  } else {
    defaults.setObject(Json(pending), kPendingAcknowledgementsKey);
  }
  defaults.synchronize();
}

void OVInAppVerifyManager::acknowledgeSubscriptionLater(const std::string& originalTransactionId) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (originalTransactionId.empty()) return;
  auto pending = pendingAcknowledgements();
  // The id is saved before the request goes out, so an app that quits midway still finds it in the
  // list. A repeated id is not added twice, but it is still attempted below.
  if (std::find(pending.begin(), pending.end(), originalTransactionId) == pending.end()) {
    pending.push_back(originalTransactionId);
    savePending(pending);
  }
  attemptPending(originalTransactionId);
}

void OVInAppVerifyManager::retryPendingAcknowledgements() {
  ORVANE_ASSERT_MAIN_THREAD();
  // The loop runs over a copy of the list, so changes to the stored one do not disturb it. A
  // waiting back-off delay is cut short by the attempt.
  for (const auto& id : pendingAcknowledgements()) attemptPending(id);
}

void OVInAppVerifyManager::attemptPending(const std::string& originalTransactionId) {
  // insert() reports false when the id is already under way, which keeps the timer, the network
  // callback and a new call from sending the same id twice at once.
  if (!inFlight_.insert(originalTransactionId).second) return;
  // This attempt replaces the scheduled one, so a leftover timer must not fire after it.
  if (auto retry = retries_.find(originalTransactionId); retry != retries_.end()) {
    retry->second.cancel();
    retries_.erase(retry);
  }
  std::weak_ptr<OVInAppVerifyManager> weak = weak_from_this();
  acknowledgeInAppPurchaseWithOriginal_transaction_id(
      originalTransactionId,
      [weak](const std::string& id) {
        auto self = weak.lock();
        if (!self) return;
        self->inFlight_.erase(id);
        // Dropping the count makes a later failure of the same id start again at the shortest
        // delay.
        self->failures_.erase(id);
        // The list is read again here, because other ids may have been added or removed while the
        // request was under way.
        auto pending = self->pendingAcknowledgements();
        std::erase(pending, id);
        self->savePending(pending);
      },
      [weak, originalTransactionId](const Error&) {
        if (auto self = weak.lock()) self->pendingFailed(originalTransactionId);
      });
}

void OVInAppVerifyManager::pendingFailed(const std::string& originalTransactionId) {
  // Must be cleared before the next attempt, or attemptPending() would take the id for one still
  // under way and return.
  inFlight_.erase(originalTransactionId);
  const int failures = ++failures_[originalTransactionId];
  // The delay doubles with each failure in a row: 5, 10, 20, 40, 80, 160 seconds. The seventh
  // would give 5 * 64 = 320 and is cut to 300, as are later ones. Limiting the exponent to 16
  // keeps the power small however long the failures go on.
  const double seconds = std::min(kMaximumRetrySeconds,
                                  kFirstRetrySeconds * std::pow(2.0, std::min(failures - 1, 16)));
  KVLogUtils::warning(kTag,
                      "[OVInAppVerifyManager] ⚠️ 订阅核销失败，%.0f秒后重试: %@",
                      seconds, originalTransactionId);
  std::weak_ptr<OVInAppVerifyManager> weak = weak_from_this();
  // Keeping the task under its id is what lets attemptPending() and the destructor cancel it.
  retries_[originalTransactionId] = platform::dispatch::mainQueue().after(
      std::chrono::duration_cast<platform::dispatch::Duration>(
          std::chrono::duration<double>(seconds)),
      [weak, originalTransactionId] {
        auto self = weak.lock();
        if (!self) return;
        self->retries_.erase(originalTransactionId);
        self->attemptPending(originalTransactionId);
      });
}

}  // namespace orvane
