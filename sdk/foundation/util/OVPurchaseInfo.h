#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// A purchase as a record. Two records are equal when they are the same object or carry equal
// product and purchase ids; a record without either id equals only itself.
struct OVPurchaseInfo {
  bool isRestored = false;
  std::optional<std::string> productId;
  std::optional<std::string> purchaseId;
  std::optional<std::string> transactionId;
  int64_t productType = 0;
  double purchaseTime = 0;
  std::optional<std::string> price;
  std::optional<std::string> currencyCode;
  std::vector<uint8_t> receiptData;
  std::optional<std::string> statusDescription;
  Json extraInfo = Json::object();

  bool isEqual(const OVPurchaseInfo& other) const;  // isEqual:
  bool operator==(const OVPurchaseInfo& other) const { return isEqual(other); }
  // The hash of productId XOR that of purchaseId (an absent id hashes as 0).
  size_t hash() const;
  std::string description() const;
};

}  // namespace orvane

template <>
struct std::hash<orvane::OVPurchaseInfo> {
  size_t operator()(const orvane::OVPurchaseInfo& info) const { return info.hash(); }
};
