#include "sdk/foundation/util/OVPurchaseInfo.h"

#include "platform/base/format.h"

namespace orvane {

namespace {

size_t hashOf(const std::optional<std::string>& text) {
  return text ? std::hash<std::string>()(*text) : 0;
}

}  // namespace

bool OVPurchaseInfo::isEqual(const OVPurchaseInfo& other) const {
  if (this == &other) return true;
  if (!productId || !purchaseId || !other.productId || !other.purchaseId) return false;
  return *productId == *other.productId && *purchaseId == *other.purchaseId;
}

size_t OVPurchaseInfo::hash() const { return hashOf(productId) ^ hashOf(purchaseId); }

std::string OVPurchaseInfo::description() const {
  return format("<OVPurchaseInfo: %p> productId=%@, purchaseId=%@, productType=%ld, isRestored=%@",
                static_cast<const void*>(this), productId, purchaseId, productType,
                isRestored ? "YES" : "NO");
}

}  // namespace orvane
