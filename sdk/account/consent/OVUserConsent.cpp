/*
 * Creates, copies, checks, converts and stores consent records. toDictionary is the one writer
 * behind both the JSON text and the archive, and readFields is the one reader behind
 * fromDictionary, fromJSONString and unarchive. The two directions differ on the read-only fields:
 * a dictionary gives a new record with its own dates, version and history, while an archive
 * restores the stored ones. A new field therefore has to be added to operator=, toDictionary and
 * readFields together, or it is lost on one of those paths. The record holds no lock, so callers
 * that share one between threads must guard it.
 */
#include "sdk/account/consent/OVUserConsent.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/base/AsciiText.h"
#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/system/UserDefaults.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

// The archive is the dictionary form under this class marker, which unarchiving requires.
constexpr const char* kArchiveClassKey = "$class";
// unarchive compares this text exactly, so changing it makes archives that are already stored read
// as none.
constexpr const char* kArchiveClassName = "OVUserConsent";

// Upper-case codes, matched whole by isGDPRApplicableForCountry. The array size must equal the
// number of codes: with fewer codes than 31, the remaining elements would be empty views and an
// empty country would count as a match.
constexpr std::array<std::string_view, 31> kGDPRCountries = {
    "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
    "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB", "IS", "LI", "NO"};

// Writing and reading share this one pattern, so any text it writes can be read back. The Z is a
// quoted literal and not a parsed zone, which is right only because the zone is fixed to UTC. The
// fixed locale keeps the text independent of the user's regional settings.
platform::DateFormat isoFormat() {
  return platform::DateFormat("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "UTC", "en_US_POSIX");
}

// A status read from outside data: negative values, which no status has, read as unset.
OVConsentStatus statusFrom(const Json& dictionary, std::string_view key) {
  const int64_t value = KVJSONUtils::safeIntegerFromDictionary(dictionary, key);
  // The status type is unsigned, so without this test a stored -1 would turn into
  // 18446744073709551615 instead of 0.
  return value < 0 ? OVConsentStatusUnknown : static_cast<OVConsentStatus>(value);
}

// A missing key, a value that is not text and text in another format all come back as none, so a
// caller cannot tell them apart.
std::optional<int64_t> dateFrom(const Json& dictionary, std::string_view key) {
  auto text = KVJSONUtils::stringMember(dictionary, key);
  return text ? OVUserConsent::dateFromString(*text) : std::nullopt;
}

// An absent value writes no key at all; readFields then finds nothing under that key and gives
// none again.
void putString(Json& dictionary, const char* key, const std::optional<std::string>& value) {
  if (value) dictionary[key] = *value;
}

void putDate(Json& dictionary, const char* key, const std::optional<int64_t>& value) {
  if (value) dictionary[key] = OVUserConsent::stringFromDate(*value);
}

}  // namespace

// The clock is read once for each date, so on a running clock the two may differ by a millisecond
// and code should not count on their being equal.
OVUserConsent::OVUserConsent()
    : createdAt_(platform::Clock::nowMillis()),
      updatedAt_(platform::Clock::nowMillis()),
      version_(kVersion) {}

// The members first take their in-class defaults, then the assignment overwrites them. This way
// the rule about attStatus is written in one place for both kinds of copy.
OVUserConsent::OVUserConsent(const OVUserConsent& other) { *this = other; }

OVUserConsent& OVUserConsent::operator=(const OVUserConsent& other) {
  // Needed for more than speed: without it, assigning a record to itself would clear its
  // attStatus. Moves are defaulted and do keep attStatus, so a record returned by value from a
  // function does not lose it.
  if (this == &other) return *this;
  createdAt_ = other.createdAt_;
  updatedAt_ = other.updatedAt_;
  version_ = other.version_;
  consentHistory_ = other.consentHistory_;
  userId = other.userId;
  attStatus = OVConsentStatusUnknown;  // lives only in the object it was set on
  gdprStatus = other.gdprStatus;
  ccpaStatus = other.ccpaStatus;
  umpStatus = other.umpStatus;
  coppaStatus = other.coppaStatus;
  canCollectData = other.canCollectData;
  canShowPersonalizedAds = other.canShowPersonalizedAds;
  canShareData = other.canShareData;
  canCollectAnalytics = other.canCollectAnalytics;
  canTrackAcrossApps = other.canTrackAcrossApps;
  gdprApplies = other.gdprApplies;
  gdprConsentString = other.gdprConsentString;
  gdprConsentDate = other.gdprConsentDate;
  ccpaApplies = other.ccpaApplies;
  ccpaOptOutDate = other.ccpaOptOutDate;
  countryCode = other.countryCode;
  stateCode = other.stateCode;
  isInGDPRRegion = other.isInGDPRRegion;
  isInCCPARegion = other.isInCCPARegion;
  userAge = other.userAge;
  isChildUser = other.isChildUser;
  requiresParentalConsent = other.requiresParentalConsent;
  return *this;
}

void OVUserConsent::setConsentStatus(OVConsentStatus status, OVConsentType type) {
  switch (type) {
    case OVConsentTypeGDPR:
      gdprStatus = status;
      break;
    case OVConsentTypeCCPA:
      ccpaStatus = status;
      break;
    case OVConsentTypeUMP:
      umpStatus = status;
      break;
    case OVConsentTypeCOPPA:
      coppaStatus = status;
      break;
    default:
      break;
  }
}

OVConsentStatus OVUserConsent::getConsentStatusForType(OVConsentType type) const {
  switch (type) {
    case OVConsentTypeGDPR:
      return gdprStatus;
    case OVConsentTypeCCPA:
      return ccpaStatus;
    case OVConsentTypeUMP:
      return umpStatus;
    case OVConsentTypeCOPPA:
      return coppaStatus;
    default:
      return OVConsentStatusUnknown;
  }
}

// The two regions ask for different things. GDPR needs a grant, so Denied, NotRequired and Unknown
// all fail; CCPA needs only some answer, so Denied passes. A record outside both regions passes
// with nothing set, and one inside both must meet both rules.
bool OVUserConsent::hasRequiredConsents() const {
  if (isInGDPRRegion && gdprStatus != OVConsentStatusGranted) return false;
  if (isInCCPARegion && ccpaStatus == OVConsentStatusUnknown) return false;
  return true;
}

bool OVUserConsent::isValid() const { return userId.has_value() && createdAt_.has_value(); }

// A returned list is never empty: the record is invalid only when at least one of the two fields
// is missing, and each missing field adds its own line.
std::optional<std::vector<std::string>> OVUserConsent::getValidationErrors() const {
  if (isValid()) return std::nullopt;
  std::vector<std::string> errors;
  if (!userId) errors.emplace_back("User ID is required");
  if (!createdAt_) errors.emplace_back("Created date is required");
  return errors;
}

// Statuses and flags are written even at their defaults, while optional fields appear only when
// set. A new record thus gives 19 keys and a full one 26. attStatus is left out on purpose, and
// the key names here must match those in readFields and unarchive.
Json OVUserConsent::toDictionary() const {
  Json dictionary = Json::object();
  putString(dictionary, "userId", userId);
  putDate(dictionary, "createdAt", createdAt_);
  putDate(dictionary, "updatedAt", updatedAt_);
  putString(dictionary, "version", version_);
  dictionary["gdprStatus"] = gdprStatus;
  dictionary["ccpaStatus"] = ccpaStatus;
  dictionary["umpStatus"] = umpStatus;
  dictionary["coppaStatus"] = coppaStatus;
  dictionary["canCollectData"] = canCollectData;
  dictionary["canShowPersonalizedAds"] = canShowPersonalizedAds;
  dictionary["canShareData"] = canShareData;
  dictionary["canCollectAnalytics"] = canCollectAnalytics;
  dictionary["canTrackAcrossApps"] = canTrackAcrossApps;
  dictionary["gdprApplies"] = gdprApplies;
  putString(dictionary, "gdprConsentString", gdprConsentString);
  putDate(dictionary, "gdprConsentDate", gdprConsentDate);
  dictionary["ccpaApplies"] = ccpaApplies;
  putDate(dictionary, "ccpaOptOutDate", ccpaOptOutDate);
  putString(dictionary, "countryCode", countryCode);
  putString(dictionary, "stateCode", stateCode);
  dictionary["isInGDPRRegion"] = isInGDPRRegion;
  dictionary["isInCCPARegion"] = isInCCPARegion;
  if (userAge) dictionary["userAge"] = *userAge;
  dictionary["isChildUser"] = isChildUser;
  dictionary["requiresParentalConsent"] = requiresParentalConsent;
  dictionary["consentHistory"] = consentHistory_;
  return dictionary;
}

std::optional<std::string> OVUserConsent::toJSONString() const {
  return KVJSONUtils::jsonStringFromObject(toDictionary());
}

// Overwrites each field it covers, so a missing key does not keep the earlier value:
// canCollectData starts true in a new record but reads false from an empty dictionary. createdAt,
// updatedAt, version and the history are not touched here, which lets unarchive set them
// beforehand.
void OVUserConsent::readFields(const Json& dictionary) {
  userId = KVJSONUtils::stringMember(dictionary, "userId");
  gdprStatus = statusFrom(dictionary, "gdprStatus");
  ccpaStatus = statusFrom(dictionary, "ccpaStatus");
  umpStatus = statusFrom(dictionary, "umpStatus");
  coppaStatus = statusFrom(dictionary, "coppaStatus");
  canCollectData = KVJSONUtils::safeBoolFromDictionary(dictionary, "canCollectData");
  canShowPersonalizedAds =
      KVJSONUtils::safeBoolFromDictionary(dictionary, "canShowPersonalizedAds");
  canShareData = KVJSONUtils::safeBoolFromDictionary(dictionary, "canShareData");
  canCollectAnalytics = KVJSONUtils::safeBoolFromDictionary(dictionary, "canCollectAnalytics");
  canTrackAcrossApps = KVJSONUtils::safeBoolFromDictionary(dictionary, "canTrackAcrossApps");
  gdprApplies = KVJSONUtils::safeBoolFromDictionary(dictionary, "gdprApplies");
  gdprConsentString = KVJSONUtils::stringMember(dictionary, "gdprConsentString");
  gdprConsentDate = dateFrom(dictionary, "gdprConsentDate");
  ccpaApplies = KVJSONUtils::safeBoolFromDictionary(dictionary, "ccpaApplies");
  ccpaOptOutDate = dateFrom(dictionary, "ccpaOptOutDate");
  countryCode = KVJSONUtils::stringMember(dictionary, "countryCode");
  stateCode = KVJSONUtils::stringMember(dictionary, "stateCode");
  isInGDPRRegion = KVJSONUtils::safeBoolFromDictionary(dictionary, "isInGDPRRegion");
  isInCCPARegion = KVJSONUtils::safeBoolFromDictionary(dictionary, "isInCCPARegion");
  // Cleared first because the branch below has no else: an age that is missing or is text such as
  // "15" must end as none.
  userAge.reset();
  if (const Json* age = KVJSONUtils::member(dictionary, "userAge");
      age && age->is_number() && !age->is_boolean()) {
    userAge = *age;
  }
  isChildUser = KVJSONUtils::safeBoolFromDictionary(dictionary, "isChildUser");
  requiresParentalConsent =
      KVJSONUtils::safeBoolFromDictionary(dictionary, "requiresParentalConsent");
}

std::optional<OVUserConsent> OVUserConsent::fromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  // The constructor stamps the current time and version, and these stay: a createdAt or
  // consentHistory in the dictionary is ignored.
  OVUserConsent consent;
  consent.readFields(dictionary);
  return consent;
}

std::optional<OVUserConsent> OVUserConsent::fromJSONString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = KVJSONUtils::objectFromJSONString(*text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return fromDictionary(*parsed);
}

// The dictionary form with the class marker added. No dictionary key is named like the marker, so
// the update leaves it in place.
std::string OVUserConsent::archivedData() const {
  Json archive = Json::object();
  archive[kArchiveClassKey] = kArchiveClassName;
  archive.update(toDictionary());
  // With the replace handler, a string holding invalid UTF-8 is written with replacement
  // characters; the default handler would throw out of this method and out of saveToLocalStorage.
  return archive.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<OVUserConsent> OVUserConsent::unarchive(const std::string& data) {
  auto archive = KVJSONUtils::objectFromJSONData(data);
  // A marker that is missing or not a string gives an empty optional, which compares unequal to
  // the name, so it is refused in the same way as a wrong name.
  if (!archive || !archive->is_object() ||
      KVJSONUtils::stringMember(*archive, kArchiveClassKey) != kArchiveClassName) {
    return std::nullopt;
  }
  OVUserConsent consent;
  // These replace the times the constructor just set. An archive without a readable createdAt
  // therefore gives a record with no creation date, which isValid refuses, and not one that looks
  // newly made.
  consent.createdAt_ = dateFrom(*archive, "createdAt");
  consent.updatedAt_ = dateFrom(*archive, "updatedAt");
  consent.version_ = KVJSONUtils::stringMember(*archive, "version");
  consent.consentHistory_ = Json::array();
  if (auto history = KVJSONUtils::safeArrayFromDictionary(*archive, "consentHistory")) {
    for (const auto& entry : *history) {
      // The history promises dictionaries only, so other entries are dropped one by one:
      // [{"a":1},2] is kept as [{"a":1}].
      if (entry.is_object()) consent.consentHistory_.push_back(entry);
    }
  }
  consent.readFields(*archive);
  return consent;
}

bool OVUserConsent::saveToLocalStorage() const {
  const std::string data = archivedData();
  if (data.empty()) return false;
  platform::UserDefaults::standardUserDefaults().setData(data, kStorageKey);
  return true;
}

std::optional<OVUserConsent> OVUserConsent::loadFromLocalStorage() {
  auto data = platform::UserDefaults::standardUserDefaults().dataForKey(kStorageKey);
  return data ? unarchive(*data) : std::nullopt;
}

void OVUserConsent::clearLocalStorage() {
  platform::UserDefaults::standardUserDefaults().removeObjectForKey(kStorageKey);
}

std::string OVUserConsent::stringForConsentType(OVConsentType type) {
  switch (type) {
    case OVConsentTypeATT:
      return "ATT";
    case OVConsentTypeGDPR:
      return "GDPR";
    case OVConsentTypeCCPA:
      return "CCPA";
    case OVConsentTypeUMP:
      return "UMP";
    case OVConsentTypeCOPPA:
      return "COPPA";
    default:
      return "Unknown";
  }
}

std::string OVUserConsent::stringForConsentStatus(OVConsentStatus status) {
  switch (status) {
    case OVConsentStatusGranted:
      return "Granted";
    case OVConsentStatusDenied:
      return "Denied";
    case OVConsentStatusNotRequired:
      return "NotRequired";
    // Covers 0 as well as any number without a name, such as 4.
    default:
      return "Unknown";
  }
}

// Matching is case-sensitive and falls back to GDPR, so this does not undo stringForConsentType
// for unnamed types: 5 gives "Unknown", which reads back as 1.
OVConsentType OVUserConsent::consentTypeForString(const std::string& text) {
  if (text == "GDPR") return OVConsentTypeGDPR;
  if (text == "CCPA") return OVConsentTypeCCPA;
  if (text == "COPPA") return OVConsentTypeCOPPA;
  if (text == "ATT") return OVConsentTypeATT;
  if (text == "UMP") return OVConsentTypeUMP;
  return OVConsentTypeGDPR;
}

OVConsentStatus OVUserConsent::consentStatusForString(const std::string& text) {
  if (text == "Granted") return OVConsentStatusGranted;
  if (text == "Denied") return OVConsentStatusDenied;
  if (text == "NotRequired") return OVConsentStatusNotRequired;
  return OVConsentStatusUnknown;
}

// Sets the region flags only; gdprApplies and ccpaApplies stay false and the statuses stay
// Unknown. A record for "DE" therefore fails hasRequiredConsents until its gdprStatus is Granted.
OVUserConsent OVUserConsent::consentForCountry(const std::optional<std::string>& country,
                                               const std::optional<std::string>& state) {
  OVUserConsent consent;
  consent.countryCode = country;
  consent.stateCode = state;
  consent.isInGDPRRegion = isGDPRApplicableForCountry(country);
  consent.isInCCPARegion = isCCPAApplicableForCountry(country, state);
  return consent;
}

bool OVUserConsent::isGDPRApplicableForCountry(const std::optional<std::string>& country) {
  if (!country) return false;
  // The list is upper case, so "gb" has to become "GB" to be found.
  const std::string upper = asciiUppercased(*country);
  return std::find(kGDPRCountries.begin(), kGDPRCountries.end(), upper) != kGDPRCountries.end();
}

bool OVUserConsent::isCCPAApplicableForCountry(const std::optional<std::string>& country,
                                               const std::optional<std::string>& state) {
  // Both parts must be present: a "US" record without a state is outside the CCPA region.
  return country && state && asciiUppercased(*country) == "US" && asciiUppercased(*state) == "CA";
}

std::string OVUserConsent::stringFromDate(int64_t wallMillis) {
  return isoFormat().stringFromDate(wallMillis);
}

std::optional<int64_t> OVUserConsent::dateFromString(const std::string& text) {
  return isoFormat().dateFromString(text);
}

}  // namespace orvane
