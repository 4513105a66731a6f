/*
 * Turns the outcome of a consent check into JSON, the result nesting the forms of its status,
 * record and error.
 */
#include "sdk/account/consent/OVComplianceResult.h"

namespace orvane {

Json OVComplianceStatus::toDictionary() const {
  return Json{{"attStatus", attStatus},     {"gdprApplies", gdprApplies},
              {"gdprConsent", gdprConsent}, {"ccpaApplies", ccpaApplies},
              {"ccpaOptOut", ccpaOptOut},   {"region", region}};
}

Json OVComplianceResult::toDictionary() const {
  Json dictionary = Json::object();
  dictionary["isCompliant"] = isCompliant;
  dictionary["complianceStatus"] = complianceStatus.toDictionary();
  // An empty optional leaves its key out instead of writing null, so readers must test for the
  // key.
  if (userConsent) dictionary["userConsent"] = userConsent->toDictionary();
  if (error) dictionary["error"] = error->toDictionary();
  return dictionary;
}

}  // namespace orvane
