/*
 * Checks the consent record in each of its forms, and the result snapshots that carry it, on a
 * test clock that moves only when a test advances it. Most tests start from filledRecord, where no
 * field has its default, so a field that a copy or conversion forgets shows up as a difference.
 * The fields helper compares whole records, attStatus included. Advancing the clock between
 * writing and reading separates dates that were restored from dates that were made anew. Stored
 * records pass through the standard defaults under the key OVUserConsent.
 */
#include "sdk/account/consent/OVUserConsent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Description.h"
#include "platform/system/UserDefaults.h"
#include "sdk/account/consent/OVComplianceResult.h"
#include "testing/TestEnvironment.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::TestEnvironment;

// The clock's starting point, 2026-01-01T00:00:00.000Z. kLater lies 27 h 4 min 5 s and 678 ms
// after it, that is 97445 * 1000 + 678 = 97445678 ms, which gives the hour, minute, second and
// millisecond fields all different digits.
constexpr int64_t kStart = TestEnvironment::kStartWallMillis;
// 2026-01-02T03:04:05.678Z
constexpr int64_t kLater = kStart + ((27 * 60 + 4) * 60 + 5) * 1000 + 678;

// Shares one fully set record and one way to compare records. When the class gains a field, set it
// in filledRecord to something other than its default, or the copy and round-trip tests will not
// notice its loss.
class OVUserConsentTest : public test::OrvaneTest {
 protected:
  // Every field set, none at its default.
  static OVUserConsent filledRecord() {
    OVUserConsent consent;
    consent.userId = "player-1";
    consent.attStatus = OVConsentStatusGranted;
    consent.gdprStatus = OVConsentStatusGranted;
    consent.ccpaStatus = OVConsentStatusDenied;
    consent.umpStatus = OVConsentStatusNotRequired;
    consent.coppaStatus = OVConsentStatusDenied;
    consent.canCollectData = false;
    consent.canShowPersonalizedAds = false;
    consent.canShareData = false;
    consent.canCollectAnalytics = false;
    consent.canTrackAcrossApps = true;
    consent.gdprApplies = true;
    consent.gdprConsentString = "CP-tc-string";
    consent.gdprConsentDate = kStart;
    consent.ccpaApplies = true;
    consent.ccpaOptOutDate = kLater;
    consent.countryCode = "US";
    consent.stateCode = "CA";
    consent.isInGDPRRegion = true;
    consent.isInCCPARegion = true;
    consent.userAge = Json(15);
    consent.isChildUser = true;
    consent.requiresParentalConsent = true;
    // Returned by move or built in place, never through the copy constructor, so the attStatus set
    // above reaches the caller. The copy test depends on that.
    return consent;
  }

  // The fields every form keeps, as one comparable value.
  static Json fields(const OVUserConsent& consent) {
    Json all = consent.toDictionary();
    // toDictionary leaves attStatus out, so it is added here; otherwise a copy that kept it would
    // compare equal to one that dropped it.
    all["attStatus"] = consent.attStatus;
    return all;
  }
};

TEST_F(OVUserConsentTest, ANewRecordHasItsDatesVersionAndPermissiveDefaults) {
  // Moves the clock off its start, so the dates below can only match if the constructor read the
  // current time.
  env.advance(5s);
  const OVUserConsent consent;
  EXPECT_EQ(consent.createdAt(), kStart + 5000);
  EXPECT_EQ(consent.updatedAt(), kStart + 5000);
  EXPECT_EQ(consent.version(), "1.0.0");
  EXPECT_EQ(consent.consentHistory(), Json::array());
  EXPECT_FALSE(consent.userId);
  for (OVConsentStatus status : {consent.attStatus, consent.gdprStatus, consent.ccpaStatus,
                                 consent.umpStatus, consent.coppaStatus}) {
    EXPECT_EQ(status, OVConsentStatusUnknown);
  }
  EXPECT_TRUE(consent.canCollectData);
  EXPECT_TRUE(consent.canShowPersonalizedAds);
  EXPECT_TRUE(consent.canShareData);
  EXPECT_TRUE(consent.canCollectAnalytics);
  EXPECT_FALSE(consent.canTrackAcrossApps);
  EXPECT_FALSE(consent.gdprApplies);
  EXPECT_FALSE(consent.ccpaApplies);
  EXPECT_FALSE(consent.isInGDPRRegion);
  EXPECT_FALSE(consent.isInCCPARegion);
  EXPECT_FALSE(consent.isChildUser);
  EXPECT_FALSE(consent.requiresParentalConsent);
  EXPECT_FALSE(consent.gdprConsentString || consent.gdprConsentDate || consent.ccpaOptOutDate ||
               consent.countryCode || consent.stateCode || consent.userAge);
  // Both records are made at the same test time, so even their dates agree and the whole
  // dictionaries can be compared.
  EXPECT_EQ(OVUserConsent::defaultConsent().toDictionary(), consent.toDictionary());
  EXPECT_TRUE(OVUserConsent::supportsSecureCoding());
}

TEST_F(OVUserConsentTest, TheCopyDropsTheTrackingStatusAndKeepsEverythingElse) {
  const OVUserConsent original = filledRecord();
  // The copy itself is under test here, so it must not become a reference.
  const OVUserConsent copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(original.attStatus, OVConsentStatusGranted);
  EXPECT_EQ(copy.attStatus, OVConsentStatusUnknown);
  Json expected = fields(original);
  // A plain 0 is a signed JSON number while attStatus is stored as unsigned; the JSON library
  // compares the two by value, so they count as equal.
  expected["attStatus"] = 0;
  EXPECT_EQ(fields(copy), expected);

  OVUserConsent assigned;
  // A status other than Unknown beforehand shows that assignment resets the target's own attStatus
  // and does not merely skip the field.
  assigned.attStatus = OVConsentStatusDenied;
  assigned = original;
  EXPECT_EQ(fields(assigned), expected);
}

TEST_F(OVUserConsentTest, StatusesByTypeCoverFourTypesOnly) {
  struct Case {
    OVConsentType type;
    // A pointer to member lets each row name the field its type must reach, so a setter and getter
    // that agreed on the wrong field would still fail.
    OVConsentStatus OVUserConsent::*field;
  };
  const std::vector<Case> cases = {{OVConsentTypeGDPR, &OVUserConsent::gdprStatus},
                                   {OVConsentTypeCCPA, &OVUserConsent::ccpaStatus},
                                   {OVConsentTypeUMP, &OVUserConsent::umpStatus},
                                   {OVConsentTypeCOPPA, &OVUserConsent::coppaStatus}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    OVUserConsent consent;
    consent.setConsentStatus(OVConsentStatusDenied, c.type);
    EXPECT_EQ(consent.*c.field, OVConsentStatusDenied);
    EXPECT_EQ(consent.getConsentStatusForType(c.type), OVConsentStatusDenied);
  }
  // The braces turn both values into OVConsentType; an enumerator beside a uint64_t would leave
  // the list without a single element type. 5 is the first number past the named types.
  for (OVConsentType type : {OVConsentType{OVConsentTypeATT}, OVConsentType{5}}) {
    SCOPED_TRACE(type);
    OVUserConsent consent = filledRecord();
    const Json before = fields(consent);
    consent.setConsentStatus(OVConsentStatusGranted, type);
    EXPECT_EQ(fields(consent), before);
    // filledRecord has attStatus Granted, yet asking by type still gives Unknown: the tracking
    // status can be read only through the field.
    EXPECT_EQ(consent.getConsentStatusForType(type), OVConsentStatusUnknown);
  }
}

TEST_F(OVUserConsentTest, RequiredConsentsFollowTheRegions) {
  struct Case {
    bool gdprRegion;
    OVConsentStatus gdpr;
    bool ccpaRegion;
    OVConsentStatus ccpa;
    bool expected;
  };
  // The rows show how the rules differ: Denied fails in the GDPR region but passes in the CCPA
  // region, where only Unknown fails. The first row has both statuses unset and passes because no
  // region applies.
  const std::vector<Case> cases = {
      {false, OVConsentStatusUnknown, false, OVConsentStatusUnknown, true},
      {true, OVConsentStatusGranted, false, OVConsentStatusUnknown, true},
      {true, OVConsentStatusDenied, false, OVConsentStatusUnknown, false},
      {true, OVConsentStatusUnknown, false, OVConsentStatusUnknown, false},
      {false, OVConsentStatusUnknown, true, OVConsentStatusDenied, true},
      {false, OVConsentStatusUnknown, true, OVConsentStatusUnknown, false},
      {true, OVConsentStatusGranted, true, OVConsentStatusGranted, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gdprRegion << c.gdpr << c.ccpaRegion << c.ccpa);
    OVUserConsent consent;
    consent.isInGDPRRegion = c.gdprRegion;
    consent.gdprStatus = c.gdpr;
    consent.isInCCPARegion = c.ccpaRegion;
    consent.ccpaStatus = c.ccpa;
    EXPECT_EQ(consent.hasRequiredConsents(), c.expected);
    // canShowAds must follow hasRequiredConsents and nothing else, so it is checked against the
    // same expected value.
    EXPECT_EQ(consent.canShowAds(), c.expected);
  }
  // The permission flags are plain stored answers: they can be off while the required consents are
  // met.
  OVUserConsent consent;
  consent.canCollectData = false;
  consent.canShowPersonalizedAds = false;
  EXPECT_FALSE(consent.canCollectUserData());
  EXPECT_FALSE(consent.canShowPersonalizedAds);
}

TEST_F(OVUserConsentTest, StringTables) {
  // Written as bare numbers so that the table also fixes the numeric values, which are what
  // dictionaries and archives store. Renumbering the enum would change the meaning of stored
  // records.
  const std::vector<std::pair<OVConsentType, std::string>> types = {
      {0, "ATT"}, {1, "GDPR"}, {2, "CCPA"}, {3, "UMP"}, {4, "COPPA"}, {5, "Unknown"}};
  for (const auto& [type, text] : types) EXPECT_EQ(OVUserConsent::stringForConsentType(type), text);
  const std::vector<std::pair<OVConsentStatus, std::string>> statuses = {
      {0, "Unknown"}, {1, "Granted"}, {2, "Denied"}, {3, "NotRequired"}, {4, "Unknown"}};
  for (const auto& [status, text] : statuses) {
    EXPECT_EQ(OVUserConsent::stringForConsentStatus(status), text);
  }

  // The last four rows are texts without an exact match, wrong case included. They all give GDPR,
  // so "att" becomes 1 and not 0.
  const std::vector<std::pair<std::string, OVConsentType>> typeNames = {
      {"GDPR", 1}, {"CCPA", 2}, {"COPPA", 4}, {"ATT", 0},    {"UMP", 3},
      {"gdpr", 1}, {"att", 1},  {"", 1},      {"Unknown", 1}};
  for (const auto& [text, type] : typeNames) {
    EXPECT_EQ(OVUserConsent::consentTypeForString(text), type) << text;
  }
  // Unlike types, unmatched status texts fall back to 0, so a misspelt "granted" cannot turn into
  // a grant.
  const std::vector<std::pair<std::string, OVConsentStatus>> statusNames = {
      {"Granted", 1}, {"Denied", 2}, {"NotRequired", 3}, {"granted", 0}, {"Unknown", 0}, {"", 0}};
  for (const auto& [text, status] : statusNames) {
    EXPECT_EQ(OVUserConsent::consentStatusForString(text), status) << text;
  }
}

TEST_F(OVUserConsentTest, RegionChecks) {
  struct Case {
    std::optional<std::string> country;
    std::optional<std::string> state;
    bool gdpr;
    bool ccpa;
  };
  // The rows cover either letter case, a missing part on each side and empty text. "AT" with "CA"
  // shows that the state alone does not bring in CCPA, and "CA" with "US" that the two arguments
  // are not interchangeable.
  const std::vector<Case> cases = {
      {"us", "ca", false, true},
      {"US", "CA", false, true},
      {"US", "Texas", false, false},
      {"gb", std::nullopt, true, false},
      {"AT", "CA", true, false},
      {"no", "", true, false},
      {"CH", "CA", false, false},
      {"CA", "US", false, false},
      {std::nullopt, "CA", false, false},
      {"US", std::nullopt, false, false},
      {"", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(description(c.country) + "/" + description(c.state));
    const OVUserConsent consent = OVUserConsent::consentForCountry(c.country, c.state);
    EXPECT_EQ(consent.countryCode, c.country);
    EXPECT_EQ(consent.stateCode, c.state);
    EXPECT_EQ(consent.isInGDPRRegion, c.gdpr);
    EXPECT_EQ(consent.isInCCPARegion, c.ccpa);
    // consentForCountry starts from a new record, so it carries the current time like any other.
    EXPECT_EQ(consent.createdAt(), kStart);
  }
  // Both ends of the list and every code between.
  const std::vector<std::string> codes = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE",
                                          "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
                                          "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK",
                                          "SI", "ES", "SE", "GB", "IS", "LI", "NO"};
  for (const auto& code : codes) EXPECT_TRUE(OVUserConsent::isGDPRApplicableForCountry(code));
  // Near misses: a country outside the list, "EU" and "UK", which are not in it although "GB" is,
  // and texts shorter or longer than "AT", which show that the whole code must match.
  for (const char* code : {"US", "CH", "EU", "UK", "A", "ATX"}) {
    EXPECT_FALSE(OVUserConsent::isGDPRApplicableForCountry(std::string(code))) << code;
  }
}

TEST_F(OVUserConsentTest, ValidationListsOneErrorPerMissingField) {
  OVUserConsent consent;
  // The two checks are independent: with no region set the consents are met, although the record
  // is not valid without a user id.
  EXPECT_TRUE(consent.hasRequiredConsents());
  EXPECT_FALSE(consent.isValid());
  // A new record has its creation date: only the user id is missing.
  EXPECT_EQ(consent.getValidationErrors(), (std::vector<std::string>{"User ID is required"}));

  consent.userId = "player-1";
  EXPECT_TRUE(consent.isValid());
  EXPECT_EQ(consent.getValidationErrors(), std::nullopt);

  // Only an archive can lack the creation date; without a user id too, both errors, in order.
  Json archive = Json::parse(OVUserConsent().archivedData());
  // The constructor always sets the date and no setter can clear it, so the test edits an archive.
  // The other keys, the class marker among them, stay in place, so it is still accepted.
  archive.erase("createdAt");
  auto undated = OVUserConsent::unarchive(archive.dump());
  ASSERT_TRUE(undated);
  EXPECT_EQ(undated->createdAt(), std::nullopt);
  EXPECT_FALSE(undated->isValid());
  EXPECT_EQ(undated->getValidationErrors(),
            (std::vector<std::string>{"User ID is required", "Created date is required"}));
  // With the user id supplied, the date's message must stand alone, which shows that each message
  // depends on its own field.
  undated->userId = "player-1";
  EXPECT_EQ(undated->getValidationErrors(), (std::vector<std::string>{"Created date is required"}));
}

TEST_F(OVUserConsentTest, TheDictionaryHoldsEveryFieldButTheTrackingStatusWithISODates) {
  // A literal table and not one built from the record, so that a renamed key, a moved key or a
  // changed date format fails here.
  const Json expected = {{"userId", "player-1"},
                         {"createdAt", "2026-01-01T00:00:00.000Z"},
                         {"updatedAt", "2026-01-01T00:00:00.000Z"},
                         {"version", "1.0.0"},
                         {"gdprStatus", 1},
                         {"ccpaStatus", 2},
                         {"umpStatus", 3},
                         {"coppaStatus", 2},
                         {"canCollectData", false},
                         {"canShowPersonalizedAds", false},
                         {"canShareData", false},
                         {"canCollectAnalytics", false},
                         {"canTrackAcrossApps", true},
                         {"gdprApplies", true},
                         {"gdprConsentString", "CP-tc-string"},
                         {"gdprConsentDate", "2026-01-01T00:00:00.000Z"},
                         {"ccpaApplies", true},
                         {"ccpaOptOutDate", "2026-01-02T03:04:05.678Z"},
                         {"countryCode", "US"},
                         {"stateCode", "CA"},
                         {"isInGDPRRegion", true},
                         {"isInCCPARegion", true},
                         {"userAge", 15},
                         {"isChildUser", true},
                         {"requiresParentalConsent", true},
                         {"consentHistory", Json::array()}};
  const Json dictionary = filledRecord().toDictionary();
  EXPECT_EQ(dictionary, expected) << dictionary.dump();  // order included
  // Comparing by value would accept a signed 1 as well, so the stored kind needs its own check.
  EXPECT_TRUE(dictionary["gdprStatus"].is_number_unsigned());

  // A new record leaves out what it does not have.
  const Json fresh = OVUserConsent().toDictionary();
  for (const char* key : {"userId", "gdprConsentString", "gdprConsentDate", "ccpaOptOutDate",
                          "countryCode", "stateCode", "userAge"}) {
    EXPECT_FALSE(fresh.contains(key)) << key;
  }
  // Catches keys the loop does not name: 26 keys for the full record less the 7 optional ones
  // leaves 19, so nothing else may be missing or added.
  EXPECT_EQ(fresh.size(), expected.size() - 7);
}

TEST_F(OVUserConsentTest, DictionaryAndJSONRoundTripKeepTheDates) {
  const OVUserConsent original = filledRecord();
  env.advance(1h);  // the records read back are new: their own creation time

  const auto text = original.toJSONString();
  ASSERT_TRUE(text);
  EXPECT_EQ(Json::parse(*text), original.toDictionary());
  // Looks at the raw text, because parsing it back would hide added spaces or a different date
  // form.
  EXPECT_NE(text->find("\"ccpaOptOutDate\":\"2026-01-02T03:04:05.678Z\""), std::string::npos);

  // Both ways back must give the same record, so one set of checks serves the dictionary and the
  // JSON text.
  for (const auto& back : {OVUserConsent::fromDictionary(original.toDictionary()),
                           OVUserConsent::fromJSONString(text)}) {
    ASSERT_TRUE(back);
    EXPECT_EQ(back->gdprConsentDate, kStart);
    EXPECT_EQ(back->ccpaOptOutDate, kLater);
    EXPECT_EQ(back->createdAt(), kStart + 3600000);
    EXPECT_EQ(back->attStatus, OVConsentStatusUnknown);
    Json expected = original.toDictionary();
    // Only these two entries may differ from the original: the new record was made one hour after
    // it, at 01:00 and not 00:00.
    expected["createdAt"] = expected["updatedAt"] = "2026-01-01T01:00:00.000Z";
    EXPECT_EQ(back->toDictionary(), expected);
  }
}

TEST_F(OVUserConsentTest, FromDictionaryOfAnEmptyDictionaryTurnsEveryFlagOff) {
  const auto consent = OVUserConsent::fromDictionary(Json::object());
  ASSERT_TRUE(consent);
  EXPECT_EQ(consent->createdAt(), kStart);
  EXPECT_EQ(consent->version(), "1.0.0");
  EXPECT_EQ(consent->consentHistory(), Json::array());
  // The statuses are unsigned and cannot cancel each other out, so a sum of 0 stands for four
  // unset values.
  EXPECT_EQ(consent->gdprStatus + consent->ccpaStatus + consent->umpStatus + consent->coppaStatus,
            0u);
  // Unlike a new record's defaults, the four permission flags read NO.
  for (bool flag : {consent->canCollectData, consent->canShowPersonalizedAds, consent->canShareData,
                    consent->canCollectAnalytics, consent->canTrackAcrossApps, consent->gdprApplies,
                    consent->ccpaApplies, consent->isInGDPRRegion, consent->isInCCPARegion,
                    consent->isChildUser, consent->requiresParentalConsent}) {
    EXPECT_FALSE(flag);
  }
  EXPECT_FALSE(consent->userId || consent->gdprConsentString || consent->gdprConsentDate ||
               consent->ccpaOptOutDate || consent->countryCode || consent->stateCode ||
               consent->userAge);
}

TEST_F(OVUserConsentTest, FromDictionaryReadsLooseValuesAndDropsWrongKinds) {
  // Numbers are read loosely: "2" gives 2 and 1.9 is cut to 1, while -3 is below the range and
  // gives 0. Flags accept "yes" and 1. Strings, dates and the age are strict: the number 42 is no
  // user id, a date must be ISO text even though 1767225600000 equals kStart, and "15" is no age.
  const Json loose = {{"gdprStatus", "2"},
                      {"ccpaStatus", 1.9},
                      {"umpStatus", -3},
                      {"canCollectData", "yes"},
                      {"canShareData", 1},
                      {"userId", 42},
                      {"countryCode", nullptr},
                      {"gdprConsentDate", 1767225600000},
                      {"ccpaOptOutDate", "yesterday"},
                      {"userAge", "15"},
                      {"consentHistory", Json::array({Json::object()})},
                      {"createdAt", "2020-01-01T00:00:00.000Z"}};
  const auto consent = OVUserConsent::fromDictionary(loose);
  ASSERT_TRUE(consent);
  EXPECT_EQ(consent->gdprStatus, OVConsentStatusDenied);
  EXPECT_EQ(consent->ccpaStatus, OVConsentStatusGranted);
  EXPECT_EQ(consent->umpStatus, OVConsentStatusUnknown);
  EXPECT_TRUE(consent->canCollectData);
  EXPECT_TRUE(consent->canShareData);
  EXPECT_FALSE(consent->userId);
  EXPECT_FALSE(consent->countryCode);
  EXPECT_FALSE(consent->gdprConsentDate);
  EXPECT_FALSE(consent->ccpaOptOutDate);
  EXPECT_FALSE(consent->userAge);
  EXPECT_EQ(consent->consentHistory(), Json::array());  // read-only: the new record's
  // The 2020 date in the dictionary is ignored, since only an archive may set the creation date.
  EXPECT_EQ(consent->createdAt(), kStart);

  // Null and an array are values without keys, so they give no record, unlike the empty
  // dictionary, which gives one with its flags off.
  EXPECT_FALSE(OVUserConsent::fromDictionary(Json(nullptr)));
  EXPECT_FALSE(OVUserConsent::fromDictionary(Json::array()));
  EXPECT_FALSE(OVUserConsent::fromJSONString(std::nullopt));
  // Two kinds of failure end alike: text that does not parse, and valid JSON whose top level is an
  // array, a string or null.
  for (const char* text : {"", "[1]", "\"text\"", "{not json", "null"}) {
    EXPECT_FALSE(OVUserConsent::fromJSONString(std::string(text))) << text;
  }
  EXPECT_TRUE(OVUserConsent::fromJSONString(std::string("{}")));
}

TEST_F(OVUserConsentTest, TheArchiveKeepsEveryFieldButTheTrackingStatus) {
  OVUserConsent original = filledRecord();
  // Saving an hour after creation tells the cases apart: a record that took its dates at saving or
  // loading would show kStart + 3600000 below.
  env.advance(1h);
  ASSERT_TRUE(original.saveToLocalStorage());
  const auto stored = platform::UserDefaults::standardUserDefaults().dataForKey("OVUserConsent");
  ASSERT_TRUE(stored);

  env.restart();
  // Read after the restart with nothing passed over from the original object, so the content has
  // to come from the defaults store.
  const auto back = OVUserConsent::loadFromLocalStorage();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->createdAt(), kStart);  // the archived record's own dates
  EXPECT_EQ(back->updatedAt(), kStart);
  EXPECT_EQ(back->attStatus, OVConsentStatusUnknown);
  // Equal without any adjustment, unlike the dictionary round trip: the archive brings back the
  // dates too.
  EXPECT_EQ(back->toDictionary(), original.toDictionary());

  OVUserConsent::clearLocalStorage();
  // Asks the store directly, because loading gives none for an unreadable value as well as for a
  // removed one.
  EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().objectForKey("OVUserConsent"));
  EXPECT_FALSE(OVUserConsent::loadFromLocalStorage());
}

TEST_F(OVUserConsentTest, AnUnreadableArchiveReadsAsNone) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // From not JSON at all, through JSON that is not a dictionary, to dictionaries whose marker is
  // missing, names another class or is not a string. The row for another class has a user id, so
  // good fields do not make up for a wrong marker.
  const std::vector<std::string> unreadable = {
      "", "garbage", "[]", "{}", R"({"$class":"OVOtherRecord","userId":"x"})", R"({"$class":1})"};
  for (const auto& data : unreadable) {
    defaults.setData(data, "OVUserConsent");
    EXPECT_FALSE(OVUserConsent::loadFromLocalStorage()) << data;
  }
  // Here the key holds a string instead of data, and loading must give none for that as well.
  defaults.setString("not data", "OVUserConsent");
  EXPECT_FALSE(OVUserConsent::loadFromLocalStorage());

  // A readable archive with wrong kinds keeps what it can.
  defaults.setData(
      R"({"$class":"OVUserConsent","userId":"p","version":3,"consentHistory":[{"a":1},2],"gdprStatus":"x"})",
      "OVUserConsent");
  // Each bad field falls back on its own: the number 3 is no version text, so version is none and
  // not "1.0.0"; the history loses its entry 2; "x" is no number, so the status is 0. The user id
  // "p" is untouched.
  const auto partial = OVUserConsent::loadFromLocalStorage();
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->userId, "p");
  EXPECT_EQ(partial->version(), std::nullopt);
  // The nested braces spell an array with one element, the object {"a":1}.
  EXPECT_EQ(partial->consentHistory(), Json::array({{{"a", 1}}}));
  EXPECT_EQ(partial->gdprStatus, OVConsentStatusUnknown);
}

TEST_F(OVUserConsentTest, ISODatesBothWays) {
  EXPECT_EQ(OVUserConsent::stringFromDate(kStart), "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(OVUserConsent::stringFromDate(kLater), "2026-01-02T03:04:05.678Z");
  // The fraction has to survive the way back: losing it would give a time 678 ms earlier.
  EXPECT_EQ(OVUserConsent::dateFromString("2026-01-02T03:04:05.678Z"), kLater);
  // The pattern must match in full: the first text lacks the milliseconds, the second has a space
  // for the T and no Z, and the last has only the final letter.
  for (const char* text : {"2026-01-02T03:04:05Z", "2026-01-02 03:04:05.678", "", "Z"}) {
    EXPECT_FALSE(OVUserConsent::dateFromString(text)) << text;
  }
}

TEST_F(OVUserConsentTest, TheSnapshotRecordsStartAsTheirDefaults) {
  const OVComplianceStatus status;
  EXPECT_EQ(status.toDictionary(), (Json{{"attStatus", 0},
                                         {"gdprApplies", false},
                                         {"gdprConsent", false},
                                         {"ccpaApplies", false},
                                         {"ccpaOptOut", false},
                                         {"region", "US"}}));
  OVComplianceResult result;
  EXPECT_FALSE(result.isCompliant);
  EXPECT_FALSE(result.userConsent);
  EXPECT_FALSE(result.error);
  // The result has no record and no error yet, so exactly two keys are expected; an extra null
  // entry would make the comparison fail.
  EXPECT_EQ(result.toDictionary(),
            (Json{{"isCompliant", false}, {"complianceStatus", status.toDictionary()}}));
  result.userConsent = OVUserConsent();
  result.error = Error("OVComplianceManager", 1002, "x");
  const Json full = result.toDictionary();
  // The expected record is made afresh, which works because the test clock has not moved since the
  // one above was created.
  EXPECT_EQ(full["userConsent"], OVUserConsent().toDictionary());
  // A single member is enough to show that the error's own dictionary form was nested; its other
  // keys belong to Error.
  EXPECT_EQ(full["error"]["code"], 1002);
}

}  // namespace
}  // namespace orvane
