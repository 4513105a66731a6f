/*
 * Reports what a purchase earned, by two independent routes that share one reading of the
 * product's price. The Adjust route is guarded: it skips sandbox receipts, missing tokens,
 * products without a price and transactions it has already reported. Those transactions are held
 * in memory as a set and an ordered list, loaded at creation and written back to the user defaults
 * with each addition. The billing route has no such memory and sends an event on each call, so its
 * callers must avoid repeats.
 */
#include "sdk/purchases/purchase/OVPurchaseRevenueReporter.h"

#include <cmath>
#include <optional>

#include "platform/base/format.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/AdjustEvent.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVAdjustManager.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;

// A finite number read from a text, or none.
std::optional<double> numberFrom(const std::string& text) {
  if (text.empty()) return std::nullopt;
  try {
    size_t used = 0;
    const double value = std::stod(text, &used);
    // std::stod stops at the first character it cannot use, so "4.99 USD" gives 4 used characters
    // out of 8 and is refused. It also accepts "inf" and "nan", which the second test refuses.
    if (used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

// What the configuration and the store say of a product's price.
struct PriceFacts {
  std::string usdText = "0.00";  // the configured "dollar_price", or "0.00"
  // Without a configured price this holds 0, read from the default text; it is empty only if the
  // configured text is not a number.
  std::optional<double> configuredUSD;
  std::string currency = "USD";
  // In the store's currency; 0 stands for no usable price.
  double localPrice = 0;
  std::string title;
  // The configured price or a store price in USD; 0 if neither is there.
  double usdAmount = 0;
};

PriceFacts priceFacts(const std::string& productId) {
  PriceFacts facts;
  if (auto config = OVConfigReader::sharedInstance().productConfigForId(productId)) {
    if (!config->dollar_price.empty()) facts.usdText = config->dollar_price;
  }
  facts.configuredUSD = numberFrom(facts.usdText);
  // The store may not know the product; currency, local price and title then keep their defaults.
  if (auto info = OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().skproductInfo(
          productId)) {
    const std::string currency = (*info)["currency"].get<std::string>();
    if (!currency.empty()) facts.currency = currency;
    facts.localPrice = numberFrom((*info)["price"].get<std::string>()).value_or(0);
    facts.title = (*info)["title"].get<std::string>();
  }
  // No currency is converted. With 4.99 configured and a store price of 35 in CNY the amount is
  // 4.99; without the configured price it stays 0, whereas a store price of 3.99 in USD would be
  // taken as it is.
  if (facts.configuredUSD && *facts.configuredUSD > 0) {
    facts.usdAmount = *facts.configuredUSD;
  } else if (facts.localPrice > 0 && facts.currency == "USD") {
    facts.usdAmount = facts.localPrice;
  }
  return facts;
}

}  // namespace

// Rebuilds set and list from the stored array, oldest first. Entries that are not text and
// duplicates are skipped, so both hold the same ids.
void OVPurchaseRevenueReporter::didCreate() {
  const auto stored =
      platform::UserDefaults::standardUserDefaults().arrayForKey(kReportedTransactionsKey);
  if (!stored) return;
  for (const auto& entry : *stored) {
    if (entry.is_string() && reported_.insert(entry.get<std::string>()).second) {
      reportedOrder_.push_back(entry.get<std::string>());
    }
  }
  // A stored list over the limit loses its oldest ids, in memory at first; the shorter list is
  // stored with the next remember.
  while (reportedOrder_.size() > kMaximumReportedTransactions) {
    reported_.erase(reportedOrder_.front());
    reportedOrder_.pop_front();
  }
}

bool OVPurchaseRevenueReporter::isReported(const std::string& transactionId) const {
  return reported_.count(transactionId) > 0;
}

std::vector<std::string> OVPurchaseRevenueReporter::reportedTransactions() const {
  return {reportedOrder_.begin(), reportedOrder_.end()};
}

void OVPurchaseRevenueReporter::remember(const std::string& transactionId) {
  if (!reported_.insert(transactionId).second) return;
  reportedOrder_.push_back(transactionId);
  // At the limit, a new id pushes out the oldest, which from then on counts as unreported.
  while (reportedOrder_.size() > kMaximumReportedTransactions) {
    reported_.erase(reportedOrder_.front());
    reportedOrder_.pop_front();
  }
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // The whole list is written, in order, so that the next run can drop the oldest first as well.
  defaults.setObject(Json(reportedTransactions()), kReportedTransactionsKey);
  defaults.synchronize();
}

// Returns true only if an event was handed to Adjust. Each refusal before the call to remember
// leaves the transaction unrecorded, so a missing token or price does not use up its one report.
bool OVPurchaseRevenueReporter::reportAdjustRevenue(const std::string& receiptType,
                                                    const std::string& productId,
                                                    const std::string& transactionId) {
  if (productId.empty() || transactionId.empty()) return false;
  if (receiptType == "SANDBOX") {
    KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 沙盒收据，跳过Adjust收入上报: %@", productId);
    return false;
  }
  std::string token;
  if (auto adjust = OVConfigReader::sharedInstance().adjustConfig()) {
    token = adjust->sdk_iap_revenue_token.value_or("");
  }
  if (token.empty()) {
    KVLogUtils::warning(kTag, "[OVInAppPurchaseManager] 未配置内购收入事件token，跳过Adjust上报");
    return false;
  }
  const PriceFacts facts = priceFacts(productId);
  double revenue = 0;
  std::string currency;
  // The store's price is preferred, as it is in the currency the player was charged in. Amount and
  // currency are chosen together, so a USD amount cannot be paired with a local currency.
  if (facts.localPrice > 0 && !facts.currency.empty()) {
    revenue = facts.localPrice;
    currency = facts.currency;
  } else if (facts.usdAmount > 0) {
    revenue = facts.usdAmount;
    currency = "USD";
  } else {
    KVLogUtils::warning(
        kTag, "[OVInAppPurchaseManager] ⚠️ 无有效价格，跳过Adjust收入上报: %@",
        productId);
    return false;
  }
  if (isReported(transactionId)) {
    KVLogUtils::info(kTag, "[OVInAppPurchaseManager] 交易已上报过Adjust收入: %@", transactionId);
    return false;
  }
  // Stored before sending: if the run ends in between, the report is lost and not sent twice.
  remember(transactionId);

  platform::vendors::adjust::AdjustEvent event(token);
  event.setRevenue(revenue, currency);
  // Adjust gets the id as well, as a second guard besides the stored list.
  event.setDeduplicationId(transactionId);
  const std::string name = !facts.title.empty() ? format("purchase %@", facts.title)
                           : !productId.empty() ? format("purchase %@", productId)
                                                : std::string("unknown");
  event.addCallbackParameter("event_name", name);
  event.addCallbackParameter("order_id", transactionId);
  event.addCallbackParameter("order_p_id", transactionId);
  event.addCallbackParameter("product_id", productId);
  event.addCallbackParameter("product_name", facts.title);
  // The configured text is sent as written if it is a number. With nothing configured and a store
  // price of 3.99 in USD, this is "0.00" while revenue_usd is "3.99".
  event.addCallbackParameter("product_usd",
                             facts.configuredUSD ? facts.usdText : format("%.2f", facts.usdAmount));
  event.addCallbackParameter("currency_local", facts.currency);
  event.addCallbackParameter("revenue_local", format("%.2f", facts.localPrice));
  event.addCallbackParameter("currency", facts.currency);
  event.addCallbackParameter("revenue_usd", format("%.2f", facts.usdAmount));
  OVAdjustManager::sharedManager().adjustEvent(event);
  KVLogUtils::info(kTag, "[OVInAppPurchaseManager] Adjust收入上报: %@ %.2f %@", productId, revenue,
                   currency);
  return true;
}

// Sends the billing event for purchases and restores alike, even with a price of 0. Receipt type
// and earlier reports are not looked at.
void OVPurchaseRevenueReporter::trackBillingRevenue(const std::string& productId,
                                                    const std::string& keyId, bool isRestore,
                                                    const std::string& eventCode) {
  if (productId.empty()) return;
  const PriceFacts facts = priceFacts(productId);
  // Only the configured price counts here; usdAmount, used for the second report, may also come
  // from the store.
  const double usd = facts.configuredUSD && *facts.configuredUSD > 0 ? *facts.configuredUSD : 0;
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(
      "Billing_Revenue", Json{{"w_order_id", keyId},
                              {"w_type", eventCode},
                              {"w_order_p_id", keyId},
                              {"w_product_id", productId},
                              {"w_product_name", facts.title},
                              {"w_transaction_id", keyId},
                              {"w_is_restore", isRestore ? 1 : 0},
                              {"w_currency", facts.currency},
                              {"w_revenue", facts.localPrice},
                              {"w_n_d_revenue", usd},
                              {"w_isRenewal", false},
                              {"w_renewal_times", 0}});
  KVEventReportManager::sharedManager().trackIAPRevenueWithOrderId(
      keyId, keyId, eventCode, productId, facts.title, facts.usdAmount, facts.localPrice,
      facts.currency, facts.usdAmount);
  // A restore brings in no new money, so it is not added to the user's payments.
  if (!isRestore) {
    OVUserProfileManager::sharedManager().recordPaymentWithCurrency(
        facts.currency, facts.localPrice, facts.usdAmount);
  }
}

}  // namespace orvane
