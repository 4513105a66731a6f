#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/system/ProductsRequest.h"
#include "sdk/facade/OVAdDelegateReceiverByName.h"

namespace orvane {

// The game's product list: the cached list at once (while it is at most a day old), then always a
// fresh store answer, which replaces the cache. Also the subscription offer text. The cache holds
// plain product records as JSON. Main thread only; the store may answer on any thread.
class OVProductManager : public std::enable_shared_from_this<OVProductManager>,
                         public platform::SharedInstance<OVProductManager>,
                         public OVAdDelegateReceiverByName,
                         public platform::ProductsRequestDelegate {
 public:
  static constexpr const char* kErrorDomain = "OVProductManager";
  static constexpr const char* kCacheKey = "OVProductCacheKey";
  static constexpr const char* kCacheTimestampKey = "OVProductCacheTimestamp";
  static constexpr double kCacheLifetimeSeconds = 86400;

  explicit OVProductManager(Key) {}
  static OVProductManager& sharedManager() { return ref(); }

  void setDelegate(std::weak_ptr<OVAdDelegate> delegate) override;  // setDelegate:
  std::shared_ptr<OVAdDelegate> delegate() const { return delegate_.lock(); }

  // requestProductsWithIdentifiers:
  void requestProductsWithIdentifiers(const std::vector<std::string>& productIdentifiers);
  // The cached products while the cache counts; else none.
  std::vector<platform::StoreProduct> cachedProducts() const;
  // [{"productId", "subscriptionOfferJson"}] as JSON text; "[]" when there is nothing.
  std::string prefetchedSubscriptionProductsJSON() const;

  // One cached record: {"productId", "title", "description", "price", "introductoryPrice",
  // "currencyCode", "locale"}; absent optional members are left out.
  static Json productRecord(const platform::StoreProduct& product);
  static std::optional<platform::StoreProduct> productFromRecord(const Json& record);

  void didReceiveResponse(platform::ProductsRequest& request,
                          const platform::ProductsResponse& response) override;
  void didFailWithError(platform::ProductsRequest& request, const Error& error) override;

 private:
  void answered(const platform::ProductsResponse& response);
  void saveCache(const std::vector<platform::StoreProduct>& products) const;

  std::weak_ptr<OVAdDelegate> delegate_;
  std::vector<std::shared_ptr<platform::ProductsRequest>> requests_;
};

}  // namespace orvane
