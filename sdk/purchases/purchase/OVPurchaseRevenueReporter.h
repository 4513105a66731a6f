#pragma once

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/base/SharedInstance.h"

namespace orvane {

// The revenue of a completed purchase: once per transaction to Adjust, and always the
// "Billing_Revenue" event, the event pipeline's purchase revenue and the player's payment record.
// Main thread only.
class OVPurchaseRevenueReporter : public std::enable_shared_from_this<OVPurchaseRevenueReporter>,
                                  public platform::SharedInstance<OVPurchaseRevenueReporter> {
 public:
  // The transaction ids already reported to Adjust, oldest first; only the newest are kept.
  static constexpr const char* kReportedTransactionsKey = "OVAdjustReportedTransactions";
  static constexpr size_t kMaximumReportedTransactions = 500;

  explicit OVPurchaseRevenueReporter(Key) {}
  static OVPurchaseRevenueReporter& sharedReporter() { return ref(); }
  void didCreate();

  // The Adjust revenue event; true when one was sent. The caller skips it during a restore.
  bool reportAdjustRevenue(const std::string& receiptType, const std::string& productId,
                           const std::string& transactionId);
  // "Billing_Revenue", the pipeline's revenue, and outside a restore the payment record.
  void trackBillingRevenue(const std::string& productId, const std::string& keyId, bool isRestore,
                           const std::string& eventCode);

  bool isReported(const std::string& transactionId) const;
  std::vector<std::string> reportedTransactions() const;

 private:
  void remember(const std::string& transactionId);

  std::deque<std::string> reportedOrder_;
  std::set<std::string> reported_;
};

}  // namespace orvane
