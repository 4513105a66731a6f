#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/DelayedTask.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// Tells the maker's payment API that an order was delivered, and lists the orders it still waits
// for. Both go enciphered through KVNetworkUtils::postPaymentRequest; callbacks on the main queue.
//
// Subscriptions are delivered before their acknowledgement: their original transaction ids wait in
// a stored list until the server accepts them, retried with back-off, at start and whenever the
// network becomes reachable, so a failed acknowledgement never loses a paid subscription.
// Main thread only.
class OVInAppVerifyManager : public std::enable_shared_from_this<OVInAppVerifyManager>,
                             public platform::SharedInstance<OVInAppVerifyManager>,
                             public OVAdDelegateReceiverByName {
 public:
  using Success = std::function<void(const std::string& originalTransactionId)>;
  using Failure = std::function<void(const Error& error)>;
  using OrdersSuccess = std::function<void(const Json& orders)>;

  static constexpr const char* kErrorDomain = "OVInAppPurchaseError";
  static constexpr int64_t kEmptyIdCode = -1001;
  static constexpr const char* kAckPath = "/api/inappios/ack";
  static constexpr const char* kUnAckOrderPath = "/api/inappios/unAckOrder";
  // The stored list of subscription acknowledgements still owed to the server.
  static constexpr const char* kPendingAcknowledgementsKey =
      "OVPendingSubscriptionAcknowledgements";
  static constexpr double kFirstRetrySeconds = 5;
  static constexpr double kMaximumRetrySeconds = 300;

  explicit OVInAppVerifyManager(Key) {}
  ~OVInAppVerifyManager() override;
  static OVInAppVerifyManager& sharedManager() { return ref(); }
  void didCreate();

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override;  // setDelegate:
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }

  // acknowledgeInAppPurchaseWithOriginal_transaction_id:successCallback:failureCallback:
  void acknowledgeInAppPurchaseWithOriginal_transaction_id(const std::string& originalTransactionId,
                                                           const Success& success,
                                                           const Failure& failure);
  // fetchUnacknowledgedOrdersWithSuccess:failure:
  void fetchUnacknowledgedOrdersWithSuccess(const OrdersSuccess& success, const Failure& failure);

  bool isVerified(const std::string& originalTransactionId) const;

  // Keeps the id in the pending list and acknowledges it now.
  void acknowledgeSubscriptionLater(const std::string& originalTransactionId);
  // Tries every pending acknowledgement that is not under way now.
  void retryPendingAcknowledgements();
  std::vector<std::string> pendingAcknowledgements() const;

  // The order list of an unAckOrder answer's "data".
  static Json ordersFromData(const Json& data);

 private:
  void attemptPending(const std::string& originalTransactionId);
  void pendingFailed(const std::string& originalTransactionId);
  void savePending(const std::vector<std::string>& pending) const;

  std::weak_ptr<OVAdDelegate> delegate_;
  std::set<std::string> verified_;
  std::set<std::string> inFlight_;
  std::map<std::string, int> failures_;
  std::map<std::string, platform::dispatch::DelayedTask> retries_;
  std::optional<std::string> reachabilityBlock_;
};

}  // namespace orvane
