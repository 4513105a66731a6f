#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/PaymentQueue.h"
#include "platform/system/ProductsRequest.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// Sells, delivers and restores in-app products over the store: classifies product ids by the
// configuration, prefetches the configured products, checks and requests a product and adds its
// payment, turns each transaction of the payment queue into delivery (records, analytics, revenue,
// the delegate) and finishes it, and runs restores with their refusals.
//
// Observes the default payment queue from its creation. The store may call back on any thread;
// everything runs on the main thread. Delegate calls pass no sender.
class OVInAppPurchaseManager : public std::enable_shared_from_this<OVInAppPurchaseManager>,
                               public platform::SharedInstance<OVInAppPurchaseManager>,
                               public OVAdDelegateReceiverByName,
                               public platform::ProductsRequestDelegate,
                               public platform::PaymentTransactionObserver {
 public:
  static constexpr const char* kErrorDomain = "OVInAppPurchase";
  enum : int64_t {
    kPaymentsNotAllowed = -1,
    kRestoreRunning = -2,
    kAlreadyRestored = -3,
    kRestoredInThisInstallation = -4,
    kOwnedByPurchase = -5,
    kPurchaseDeferred = -6,
    kNoProduct = -7,
    kAlreadyPurchased = -8,
    kProductInfoFailed = -9,
  };
  static constexpr const char* kPurchasedProductsKey = "PurchasedProducts";
  static constexpr const char* kRestoredProductsKey = "RestoredProducts";

  // Product types.
  enum : int64_t { kConsumable = 0, kNonConsumable = 1, kSubscription = 2 };

  explicit OVInAppPurchaseManager(Key) {}
  ~OVInAppPurchaseManager() override;
  static OVInAppPurchaseManager& shareInAppPurchaseManager() { return ref(); }
  void didCreate();

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override;  // setDelegate:
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }

  // Catalogue.
  int64_t getProductType(const std::string& productId);                   // getProductType:
  bool isSubscriptionProduct(const std::string& productId);               // isSubscriptionProduct:
  static std::string getProductTypeString(int64_t type);                  // getProductTypeString:
  std::string eventCodeForProduct(const std::string& productId);          // "1", "2" or "3"
  std::optional<Json> skproductInfo(const std::string& productId) const;  // skproductInfo:
  void prefetchIAPProductInfoIfNeeded();
  bool isPrefetching() const { return prefetchRequest_ != nullptr; }

  // Buying and restoring.
  void launchInAppPurchase(const std::string& productId);  // launchInAppPurchase:
  // None or empty: everything.
  void restoreInAppPurchase(const std::optional<std::string>& productId);  // restoreInAppPurchase:

  // The stored records of non-consumables.
  void savePurchaseRecord(const std::string& productId);        // savePurchaseRecord:
  void saveRestoredRecord(const std::string& productId);        // saveRestoredRecord:
  void clearPurchaseRecord(const std::string& productId);       // clearPurchaseRecord:
  void clearRestoredRecord(const std::string& productId);       // clearRestoredRecord:
  bool isProductPurchased(const std::string& productId) const;  // isProductPurchased:
  bool isProductRestored(const std::string& productId) const;   // isProductRestored:

  // The store's callbacks.
  void didReceiveResponse(platform::ProductsRequest& request,
                          const platform::ProductsResponse& response) override;
  void didFailWithError(platform::ProductsRequest& request, const Error& error) override;
  void updatedTransactions(platform::PaymentQueue& queue,
                           const std::vector<platform::PaymentTransaction>& transactions) override;
  void restoreCompletedTransactionsFinished(platform::PaymentQueue& queue) override;
  void restoreCompletedTransactionsFailedWithError(platform::PaymentQueue& queue,
                                                   const Error& error) override;

  // "SANDBOX" when the receipt path names the sandbox receipt, else "AppStore".
  static std::string receiptType();
  // The original transaction's id when non-empty, else the transaction's own ("" when none).
  static std::string keyIdOf(const platform::PaymentTransaction& transaction);

 private:
  // Buying.
  void purchaseAnswered(const platform::ProductsResponse& response);
  void prefetchAnswered(const platform::ProductsResponse& response);
  void trackOrderCreateStatus(bool success, const std::string& code, const std::string& message);
  void failPurchase(const std::string& productId, int64_t code, const std::string& message,
                    Json userInfo = Json::object());

  // Transactions.
  void processTransaction(const platform::PaymentTransaction& transaction);
  void handlePurchased(const platform::PaymentTransaction& transaction);
  void handleFailed(const platform::PaymentTransaction& transaction);
  void handleDeferred(const platform::PaymentTransaction& transaction);
  void handleRestored(const platform::PaymentTransaction& transaction);
  void deliverSubscription(const platform::PaymentTransaction& transaction, bool isRestore);
  // completeTransactionWithTransactionId:productId:receiptType:
  void completeTransactionWithTransactionId(const std::string& keyId, const std::string& productId,
                                            const std::string& receipt);
  bool isRestoreCompletionForTransactionId(const std::string& keyId) const;
  void reportRevenue(const std::string& receipt, const std::string& productId,
                     const std::string& keyId);
  void trackIapSuccess(const std::string& productId, const std::string& keyId,
                       const std::string& receipt);
  void trackPurchaseSuccessOnce(std::set<std::string>& onceSet, const std::string& productId,
                                const std::string& keyId, bool isRestore);
  void notifySuccess(const std::string& productId, const std::string& transactionId,
                     bool isRestore);
  static void finishQueued(const std::string& keyId);
  static void finish(const platform::PaymentTransaction& transaction);

  // Restore.
  void failRestore(const std::string& productId, int64_t code, const std::string& message);
  void notifyRestored(const std::string& productId, const std::string& transactionId);

  std::weak_ptr<OVAdDelegate> delegate_;
  std::map<std::string, int64_t> productTypeCache_;
  std::shared_ptr<platform::ProductsRequest> prefetchRequest_;
  std::vector<std::shared_ptr<platform::ProductsRequest>> purchaseRequests_;

  int64_t isResume_ = 0;
  std::string productId_;
  bool isGetList_ = false;
  bool isReuse_ = false;
  bool didReceiveRestoreTransaction_ = false;
  bool singleRestoreRunning_ = false;
  bool fullRestoreRunning_ = false;
  bool restoreSuccessNotified_ = false;
  std::set<std::string> activePurchaseProductIds_;
  std::set<std::string> restoredProductIds_;
  std::vector<std::string> restoredProductOrder_;  // restoredProductIds_ in order of arrival
  std::set<std::string> processedRestoreTransactionIds_;
  std::set<std::string> pendingRestoreTransactionIds_;
  std::set<std::string> processedSubscriptionTransactionKeys_;
  std::set<std::string> notifiedRestoreProductIds_;
  // Once-sets of key ids.
  std::set<std::string> paymentSuccessSent_;
  std::set<std::string> purchaseSuccessQueued_;
  std::set<std::string> purchaseSuccessUnqueued_;
  std::set<std::string> purchaseSuccessSubscription_;
  std::set<std::string> purchaseSuccessRestoredSubscription_;

  void addRestoredProduct(const std::string& productId);
};

}  // namespace orvane
