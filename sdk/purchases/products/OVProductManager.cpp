/*
 * Serves the product list from a cache and from the store. A request first hands any fresh cached
 * list to the delegate, then asks the store; the answer is moved to the main thread, matched with
 * the pending request, saved and passed on. The cache is JSON text plus a timestamp in the user
 * defaults, written together and read together. The subscription offer text is built separately,
 * from the shared catalogue list or, when that is empty, from this cache.
 */
#include "sdk/purchases/products/OVProductManager.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"
#include "sdk/purchases/catalogue/OVInAppPurchaseHandleManager.h"

namespace orvane {
namespace {

constexpr KVLogTag kTag = KVLogTagIAP;

// The amount is in millionths of the currency unit: 2.99 gives 2990000. It is rounded because the
// product of a binary fraction may land just below the whole number, and a plain cast would then
// lose one.
Json pricingPhase(const std::string& formattedPrice, double price) {
  return Json{{"formattedPrice", formattedPrice},
              {"priceAmountMicros", static_cast<int64_t>(std::llround(price * 1000000))}};
}

}  // namespace

void OVProductManager::setDelegate(std::weak_ptr<OVAdDelegate> delegate) {
  // Held weakly, so the caller must keep the delegate alive. Each use goes through delegate() and
  // checks that it still exists.
  delegate_ = std::move(delegate);
}

Json OVProductManager::productRecord(const platform::StoreProduct& product) {
  Json record = {{"productId", product.productIdentifier},
                 {"title", product.localizedTitle},
                 {"description", product.localizedDescription},
                 {"price", product.price}};
  // Written only when set, so that reading the record back can tell "no introductory price" from a
  // price of 0.
  if (product.introductoryPrice) record["introductoryPrice"] = *product.introductoryPrice;
  if (product.currencyCode) record["currencyCode"] = *product.currencyCode;
  record["locale"] = product.priceLocale;
  return record;
}

// Only the id is required. Other members fall back to empty text, 0 or unset, so a record with an
// unreadable price is kept at price 0, while one without an id is dropped.
std::optional<platform::StoreProduct> OVProductManager::productFromRecord(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto id = KVJSONUtils::safeStringFromDictionary(record, "productId");
  if (!id || id->empty()) return std::nullopt;
  platform::StoreProduct product;
  product.productIdentifier = *id;
  product.localizedTitle = KVJSONUtils::safeStringFromDictionary(record, "title", "").value_or("");
  product.localizedDescription =
      KVJSONUtils::safeStringFromDictionary(record, "description", "").value_or("");
  product.price = KVJSONUtils::safeDoubleFromDictionary(record, "price", 0);
  if (auto intro = KVJSONUtils::safeNumberFromDictionary(record, "introductoryPrice")) {
    // A value that is not a number leaves the introductory price unset. 0 must survive, because it
    // stands for a free offer further down.
    if (intro->is_number()) product.introductoryPrice = intro->get<double>();
  }
  product.currencyCode = KVJSONUtils::safeStringFromDictionary(record, "currencyCode");
  product.priceLocale = KVJSONUtils::safeStringFromDictionary(record, "locale", "").value_or("");
  return product;
}

std::vector<platform::StoreProduct> OVProductManager::cachedProducts() const {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  const double stamp = defaults.doubleForKey(kCacheTimestampKey);
  const auto stored = defaults.stringForKey(kCacheKey);
  std::vector<platform::StoreProduct> products;
  // Text and timestamp must both be there; a stamp of 0 or less counts as no cache.
  if (!stored || stamp <= 0) return products;
  // An age of exactly 86400 seconds still counts as fresh; 86401 does not.
  if (platform::Clock::nowSeconds() - stamp > kCacheLifetimeSeconds) return products;
  const auto list = KVJSONUtils::objectFromJSONString(*stored);
  if (!list || !list->is_array()) return products;
  for (const auto& record : *list) {
    // A bad record is skipped by itself and does not spoil the rest of the list.
    if (auto product = productFromRecord(record)) products.push_back(std::move(*product));
  }
  return products;
}

void OVProductManager::saveCache(const std::vector<platform::StoreProduct>& products) const {
  Json list = Json::array();
  for (const auto& product : products) list.push_back(productRecord(product));
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // Invalid UTF-8 in a store text is replaced, since dump would otherwise throw.
  defaults.setString(list.dump(-1, ' ', false, Json::error_handler_t::replace), kCacheKey);
  // Stamped in whole seconds, so the cache can run out a fraction early: saved at 100.7 it is
  // stamped 100, and at 86500.2 its age reads as 86400.2 and is too old, though 86399.5 seconds
  // have passed.
  defaults.setDouble(std::floor(platform::Clock::nowSeconds()), kCacheTimestampKey);
  defaults.synchronize();
}

void OVProductManager::requestProductsWithIdentifiers(
    const std::vector<std::string>& productIdentifiers) {
  ORVANE_ASSERT_MAIN_THREAD();
  const auto cached = cachedProducts();
  if (!cached.empty()) {
    KVLogUtils::info(kTag, "[OVProductManager] 使用缓存商品: %lu个",
                     static_cast<unsigned long>(cached.size()));
    // The delegate is called from inside this method, before the store request exists, so it hears
    // the cached list first.
    if (auto target = delegate()) target->didReceiveProductList(nullptr, cached);
  }
  // The set drops repeated ids.
  auto request = std::make_shared<platform::ProductsRequest>(
      std::set<std::string>(productIdentifiers.begin(), productIdentifiers.end()));
  request->setDelegate(weak_from_this());
  // Stored before the start, because an answer is accepted only for a request found in this list.
  // The entry also keeps the request alive while it waits.
  requests_.push_back(request);
  request->start();
}

void OVProductManager::answered(const platform::ProductsResponse& response) {
  if (response.products.empty()) {
    KVLogUtils::warning(kTag, "[OVProductManager] 未获取到任何商品信息");
    if (auto target = delegate()) {
      target->didFailToReceiveProductList(
          nullptr, Error::withDescription(kErrorDomain, -1, "未获取到任何商品信息"));
    }
    // The old cache stays as it was; an empty answer does not overwrite it.
    return;
  }
  KVLogUtils::info(kTag, "[OVProductManager] 获取商品成功: %lu个",
                   static_cast<unsigned long>(response.products.size()));
  // Saved before the delegate is told, so a delegate that reads the cache during the call finds
  // the new list.
  saveCache(response.products);
  if (auto target = delegate()) target->didReceiveProductList(nullptr, response.products);
}

void OVProductManager::didReceiveResponse(platform::ProductsRequest& request,
                                          const platform::ProductsResponse& response) {
  if (!platform::dispatch::isMainThread()) {
    platform::dispatch::mainQueue().async(
        [weak = weak_from_this(), request = request.shared_from_this(), response] {
          if (auto self = weak.lock()) self->didReceiveResponse(*request, response);
        });
    return;
  }
  const auto found = std::find_if(requests_.begin(), requests_.end(),
                                  [&request](const auto& held) { return held.get() == &request; });
  // An answer for a request no longer held, such as a second answer to the same one, is ignored.
  if (found == requests_.end()) return;
  // Keeps the request alive past the erase, which may drop the last other reference. The entry
  // goes before the delegate is called, since the delegate may start a new request and change the
  // list.
  auto keep = *found;
  requests_.erase(found);
  answered(response);
}

void OVProductManager::didFailWithError(platform::ProductsRequest& request, const Error& error) {
  if (!platform::dispatch::isMainThread()) {
    platform::dispatch::mainQueue().async(
        [weak = weak_from_this(), request = request.shared_from_this(), error] {
          if (auto self = weak.lock()) self->didFailWithError(*request, error);
        });
    return;
  }
  // Removed without checking for a match, since nothing but a log line follows.
  std::erase_if(requests_, [&request](const auto& held) { return held.get() == &request; });
  // A failed list request reports nothing; the cached list, if any, was already given.
  KVLogUtils::warning(kTag, "[OVProductManager] 商品列表请求失败: %@",
                      error.localizedDescription());
}

// Goes through the configured subscriptions in their order, so the configuration decides which
// products appear and the product list only supplies prices. Products without a match are left
// out.
std::string OVProductManager::prefetchedSubscriptionProductsJSON() const {
  auto products = OVInAppPurchaseHandleManager::shareInAppPurchaseHandleManager().productIds();
  if (products.empty()) products = cachedProducts();
  Json result = Json::array();
  std::set<std::string> seen;
  for (const auto& config : OVConfigReader::sharedInstance().subscriptionProducts()) {
    // insert reports false for an id already seen, so a subscription configured twice gives one
    // entry.
    if (!seen.insert(config.productId).second) continue;
    const auto product =
        std::find_if(products.begin(), products.end(), [&config](const auto& candidate) {
          return candidate.productIdentifier == config.productId;
        });
    if (product == products.end()) continue;
    Json offers = Json::array();
    // Only an introductory price of exactly 0 makes a free offer, placed ahead of the normal one.
    // Any other introductory price is not shown.
    if (product->introductoryPrice && *product->introductoryPrice == 0) {
      offers.push_back(Json{{"offerTags", "[free]"}, {"pricingPhases", {pricingPhase("Free", 0)}}});
    }
    offers.push_back(
        Json{{"offerTags", "[normal]"},
             {"pricingPhases", {pricingPhase(product->localizedPriceString(), product->price)}}});
    result.push_back(Json{
        {"productId", config.productId},
        {"subscriptionOfferJson", offers.dump(-1, ' ', false, Json::error_handler_t::replace)}});
  }
  return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orvane
