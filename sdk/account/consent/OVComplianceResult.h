#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "sdk/account/consent/OVUserConsent.h"

namespace orvane {

// What the consent sequence found, in the form the application reads it.
struct OVComplianceStatus {
  int64_t attStatus = 0;
  bool gdprApplies = false;
  bool gdprConsent = false;
  bool ccpaApplies = false;
  bool ccpaOptOut = false;
  std::string region = "US";

  Json toDictionary() const;
};

// The snapshot the consent manager hands to the application's
// ovComplianceManager:didCompleteComplianceCheck:.
struct OVComplianceResult {
  bool isCompliant = false;
  OVComplianceStatus complianceStatus;
  std::optional<OVUserConsent> userConsent;
  std::optional<Error> error;

  // The status and the record in their dictionary forms, each only when present.
  Json toDictionary() const;
};

}  // namespace orvane
