#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// The kinds of consent a record keeps.
using OVConsentType = uint64_t;
enum : uint64_t {
  OVConsentTypeATT = 0,
  OVConsentTypeGDPR = 1,
  OVConsentTypeCCPA = 2,
  OVConsentTypeUMP = 3,
  OVConsentTypeCOPPA = 4,
};

// The answer a record keeps for one kind.
using OVConsentStatus = uint64_t;
enum : uint64_t {
  OVConsentStatusUnknown = 0,  // not set
  OVConsentStatusGranted = 1,
  OVConsentStatusDenied = 2,
  OVConsentStatusNotRequired = 3,
};

// The consent manager's working record, with its copy, dictionary, JSON and archive forms and a
// few rule checks. A plain record: the read-only fields (the dates of the record, its version
// and its history) are set by the constructor and by the archive alone.
//
// `attStatus` lives only in the object: the copy, the dictionary, the JSON text and the archive
// leave it out. In the dictionary and JSON forms the dates are ISO-8601 UTC text with
// milliseconds ("2026-01-01T00:00:00.000Z"), so the JSON text can always be written.
class OVUserConsent {
 public:
  // The record's archive lives in the standard defaults store under this key.
  static constexpr const char* kStorageKey = "OVUserConsent";
  static constexpr const char* kVersion = "1.0.0";

  // init: both dates now, version "1.0.0", no history, the permission flags on.
  OVUserConsent();
  // copyWithZone: every field but attStatus, which the copy starts at 0.
  OVUserConsent(const OVUserConsent& other);
  OVUserConsent& operator=(const OVUserConsent& other);
  OVUserConsent(OVUserConsent&&) = default;
  OVUserConsent& operator=(OVUserConsent&&) = default;

  // Read-only fields; dates are wall milliseconds since 1970.
  std::optional<int64_t> createdAt() const { return createdAt_; }
  std::optional<int64_t> updatedAt() const { return updatedAt_; }
  const std::optional<std::string>& version() const { return version_; }
  const Json& consentHistory() const { return consentHistory_; }  // array of dictionaries

  std::optional<std::string> userId;
  OVConsentStatus attStatus = OVConsentStatusUnknown;
  OVConsentStatus gdprStatus = OVConsentStatusUnknown;
  OVConsentStatus ccpaStatus = OVConsentStatusUnknown;
  OVConsentStatus umpStatus = OVConsentStatusUnknown;
  OVConsentStatus coppaStatus = OVConsentStatusUnknown;
  bool canCollectData = true;
  bool canShowPersonalizedAds = true;
  bool canShareData = true;
  bool canCollectAnalytics = true;
  bool canTrackAcrossApps = false;
  bool gdprApplies = false;
  std::optional<std::string> gdprConsentString;
  std::optional<int64_t> gdprConsentDate;
  bool ccpaApplies = false;
  std::optional<int64_t> ccpaOptOutDate;
  std::optional<std::string> countryCode;
  std::optional<std::string> stateCode;
  bool isInGDPRRegion = false;
  bool isInCCPARegion = false;
  std::optional<Json> userAge;  // a number
  bool isChildUser = false;
  bool requiresParentalConsent = false;

  // Types GDPR to COPPA; ATT and unknown types change nothing and read 0.
  void setConsentStatus(OVConsentStatus status, OVConsentType type);  // setConsentStatus:forType:
  OVConsentStatus getConsentStatusForType(OVConsentType type) const;  // getConsentStatusForType:

  // No when in the GDPR region without granted GDPR consent, or in the CCPA region with the CCPA
  // answer unset.
  bool hasRequiredConsents() const;
  bool canShowAds() const { return hasRequiredConsents(); }
  bool canCollectUserData() const { return canCollectData; }

  // A user id and a creation date.
  bool isValid() const;
  // None when valid; else "User ID is required" and "Created date is required", in that order,
  // for what is missing.
  std::optional<std::vector<std::string>> getValidationErrors() const;

  Json toDictionary() const;
  // The dictionary as compact JSON text.
  std::optional<std::string> toJSONString() const;
  // A new record (its own dates, version and history) with the dictionary's other fields:
  // statuses by integer value, flags by boolean value (missing: 0 and NO), strings, dates (ISO
  // text) and the age as stored (missing or of another kind: none). None for a value that is not
  // a dictionary.
  static std::optional<OVUserConsent> fromDictionary(const Json& dictionary);
  // None unless the text parses as a dictionary.
  static std::optional<OVUserConsent> fromJSONString(const std::optional<std::string>& text);

  // The archive form: every field but attStatus, dates and all, under the dictionary's keys.
  std::string archivedData() const;
  // None for data that is not an archive of a record.
  static std::optional<OVUserConsent> unarchive(const std::string& data);

  // Stores the archive under "OVUserConsent"; YES when archiving gave data.
  bool saveToLocalStorage() const;
  // The stored record; none when absent or unreadable.
  static std::optional<OVUserConsent> loadFromLocalStorage();
  static void clearLocalStorage();

  static bool supportsSecureCoding() { return true; }

  // "ATT", "GDPR", "CCPA", "UMP", "COPPA", else "Unknown".
  static std::string stringForConsentType(OVConsentType type);  // stringForConsentType:
  // "Granted", "Denied", "NotRequired", else "Unknown".
  static std::string stringForConsentStatus(OVConsentStatus status);  // stringForConsentStatus:
  // Exact names; any other text is GDPR.
  static OVConsentType consentTypeForString(const std::string& text);  // consentTypeForString:
  // Exact names; any other text is 0.
  static OVConsentStatus consentStatusForString(
      const std::string& text);  // consentStatusForString:

  static OVUserConsent defaultConsent() { return OVUserConsent(); }
  // A new record for the region, with its GDPR and CCPA region flags.
  static OVUserConsent consentForCountry(const std::optional<std::string>& country,
                                         const std::optional<std::string>& state);
  // The 31 EEA and UK codes, in any case.
  static bool isGDPRApplicableForCountry(
      const std::optional<std::string>& country);  // isGDPRApplicableForCountry:
  // The US and the state "CA", in any case.
  static bool isCCPAApplicableForCountry(
      const std::optional<std::string>& country,
      const std::optional<std::string>& state);  // isCCPAApplicableForCountry:state:

  // ISO-8601 UTC text with milliseconds, and back (none for any other text).
  static std::string stringFromDate(int64_t wallMillis);
  static std::optional<int64_t> dateFromString(const std::string& text);

 private:
  // The fields of the dictionary form, save the read-only ones, read into this record.
  void readFields(const Json& dictionary);

  std::optional<int64_t> createdAt_;
  std::optional<int64_t> updatedAt_;
  std::optional<std::string> version_;
  Json consentHistory_ = Json::array();
};

}  // namespace orvane
