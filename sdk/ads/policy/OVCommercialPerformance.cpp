// OVCommercialManager's per-unit performance records and scores.

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/JsonMember.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/policy/OVAdUnitPerformanceRecord.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using Record = OVAdUnitPerformanceRecord;

constexpr auto kTag = KVLogTagAd;

// A whole of zero or less gives 0, so a unit without requests or shows never puts a NaN or an
// infinity into its record.
double ratio(double part, double whole) { return whole > 0.0 ? part / whole : 0.0; }

// The whole dictionary the load record and the dormant update write.
Json fullRecord(const std::string& adUnitId, const std::string& adType, int64_t requests,
                int64_t shows, int64_t successShows, double revenue, double totalECPM,
                int64_t ecpmCount) {
  // The averages are derived again from the totals at each write, so they cannot drift from them:
  // 3 requests, 1 successful show and 0.5 revenue give a fill rate of 1/3 and an average revenue
  // of 0.5. The dictionary starts fresh, so fields outside this list, such as totalClicks, are not
  // carried over.
  return {{"adUnitId", adUnitId},
          {"adType", adType},
          {"totalRequests", requests},
          {"totalShows", shows},
          {"successShows", successShows},
          {"totalRevenue", revenue},
          {"totalECPM", totalECPM},
          {"ecpmCount", ecpmCount},
          {"averageECPM", ecpmCount >= 1 ? totalECPM / static_cast<double>(ecpmCount) : 0.0},
          {"fillRate", ratio(static_cast<double>(successShows), static_cast<double>(requests))},
          {"averageRevenue", ratio(revenue, static_cast<double>(successShows))},
          {"lastUpdate", platform::Clock::nowSeconds()}};
}

}  // namespace

// Goes through read(), which fills in defaults for a unit never recorded; methods that must tell
// "no record" from "all zero" use stored() instead.
Json OVCommercialManager::getAdUnitPerformanceData(const std::string& adUnitId) const {
  return Record::read(adUnitId);
}

void OVCommercialManager::resetAdUnitPerformanceData(const std::string& adUnitId) {
  Record::remove(adUnitId);
}

Json OVCommercialManager::getPerformanceReport() const {
  Json report = Json::object();
  const std::string prefix = Record::KeyPrefix;
  const auto everything = platform::UserDefaults::standardUserDefaults().dictionaryRepresentation();
  for (const auto& [key, value] : everything.items()) {
    // rfind with position 0 matches only at the start of the key. The defaults hold other settings
    // too, and a value under the prefix that is not a dictionary is left out, so callers can index
    // each entry by field name.
    if (key.rfind(prefix, 0) != 0 || !value.is_object()) continue;
    report[key.substr(prefix.size())] = value;
  }
  return report;
}

// Raises the request count by one and carries the other totals over, which lowers the fill rate
// until a success follows. The ad type is not carried over: a call without one stores "unknown"
// over an earlier "banner".
void OVCommercialManager::recordAdLoadRequest(const std::optional<std::string>& adUnitId,
                                              const std::optional<std::string>& adType) {
  if (!adUnitId || adUnitId->empty()) {
    KVLogUtils::warning(kTag, "🏷️ [Commercial] Invalid adUnitId for load request record");
    return;
  }
  const Json old = Record::read(*adUnitId);
  Record::write(
      *adUnitId,
      fullRecord(*adUnitId, adType.value_or("unknown"), Record::count(old, "totalRequests") + 1,
                 Record::count(old, "totalShows"), Record::count(old, "successShows"),
                 Record::number(old, "totalRevenue"), Record::number(old, "totalECPM"),
                 Record::count(old, "ecpmCount")));
}

// Each call counts as a show, successful or not, while requests stay as they are because
// recordAdLoadRequest counts those.
void OVCommercialManager::updateAdUnitPerformance(const std::optional<std::string>& adUnitId,
                                                  const std::optional<std::string>& adType,
                                                  double ecpm, double revenue, bool isSuccess) {
  if (!adUnitId || adUnitId->empty()) return;
  const Json old = Record::read(*adUnitId);
  int64_t successShows = Record::count(old, "successShows");
  double totalRevenue = Record::number(old, "totalRevenue");
  double totalECPM = Record::number(old, "totalECPM");
  int64_t ecpmCount = Record::count(old, "ecpmCount");
  if (isSuccess) {
    ++successShows;
    totalRevenue += revenue;
  }
  // The eCPM sample is independent of success; a zero or negative value is left out so that it
  // does not pull the average down.
  if (ecpm > 0.0) {
    totalECPM += ecpm;
    ++ecpmCount;
  }
  Record::write(*adUnitId, fullRecord(*adUnitId, adType.value_or("unknown"),
                                      Record::count(old, "totalRequests"),
                                      Record::count(old, "totalShows") + 1, successShows,
                                      totalRevenue, totalECPM, ecpmCount));
}

// Unlike the two methods above, this one edits a copy of the stored record, so fields it does not
// know, such as adType, survive. It counts a request and, on success, a show in one call. The
// fillRate argument is only logged; the stored rate is shows over requests.
void OVCommercialManager::recordAdUnitPerformance(const std::optional<std::string>& adUnitId,
                                                  double ecpm, double fillRate, double clickRate,
                                                  bool isSuccess) {
  if (!adUnitId) return;
  // stored() leaves a missing record recognisable, so a new unit starts from this method's own
  // fields, click fields included.
  const Json stored = Record::stored(*adUnitId);
  Json record = stored.is_object() ? stored : Json::object();
  if (!stored.is_object()) {
    record = {{"totalRequests", 0}, {"totalShows", 0}, {"totalClicks", 0}, {"totalRevenue", 0.0},
              {"averageECPM", 0.0}, {"fillRate", 0.0}, {"clickRate", 0.0}, {"averageRevenue", 0.0}};
  }
  const int64_t requests = Record::count(record, "totalRequests") + 1;
  int64_t shows = Record::count(record, "totalShows");
  int64_t clicks = Record::count(record, "totalClicks");
  double revenue = Record::number(record, "totalRevenue");
  if (isSuccess) {
    ++shows;
    revenue += ecpm;
    // The cast drops the fraction: a rate of 0.5 adds one click when there are 2 shows and none
    // when there is 1.
    if (clickRate > 0.0) clicks += static_cast<int64_t>(clickRate * static_cast<double>(shows));
  }
  // Revenue here is the sum of the eCPM values passed in, so one quotient serves as both averages:
  // 0.02 and 0.04 over 2 shows give 0.03.
  const double averageECPM = ratio(revenue, static_cast<double>(shows));
  record["totalRequests"] = requests;
  record["totalShows"] = shows;
  record["totalClicks"] = clicks;
  record["totalRevenue"] = revenue;
  record["averageECPM"] = averageECPM;
  record["fillRate"] = ratio(static_cast<double>(shows), static_cast<double>(requests));
  record["clickRate"] = ratio(static_cast<double>(clicks), static_cast<double>(shows));
  record["averageRevenue"] = averageECPM;
  // A date, as the store writes one.
  record["lastUpdated"] = Json{{"$date", platform::Clock::nowMillis()}};
  KVLogUtils::debug(kTag, "🏷️ [Commercial] Impression of %@, fill rate argument %.2f",
                    *adUnitId, fillRate);
  Record::write(*adUnitId, record);
}

// Blends a unit's history with the eCPM on offer. For 200 shows, average eCPM 2.0, fill rate 0.9,
// average revenue 0.01 and a current eCPM of 0, the parts are 0.6 + 0 + 18 + 0.01 = 18.61, so the
// fill rate easily dominates.
double OVCommercialManager::calculateAdUnitScore(const std::string& adUnitId,
                                                 double currentECPM) const {
  const Json record = Record::stored(adUnitId);
  // Without history the bare eCPM is the score, not scaled by 0.4, so a new unit offering 30 beats
  // the 18.61 above.
  if (!record.is_object()) return currentECPM;
  // Trust in the history grows with the shows and is full at 100; by then the current eCPM counts
  // half as much, 0.2 instead of 0.4.
  const double weight =
      std::min(static_cast<double>(Record::count(record, "totalShows")) / 100.0, 1.0);
  return 0.3 * Record::number(record, "averageECPM") * weight +
         0.4 * currentECPM * (1.0 - 0.5 * weight) +
         0.2 * Record::number(record, "fillRate") * 100.0 +
         0.1 * Record::number(record, "averageRevenue") * 10.0;
}

double OVCommercialManager::getAdUnitScore(const std::string& adUnitId) const {
  return calculateAdUnitScore(adUnitId, 0.0);
}

std::optional<std::string> OVCommercialManager::selectOptimalAdUnitBetween(
    const std::optional<std::string>& primary, const std::optional<std::string>& secondary,
    double primaryECPM, double secondaryECPM) const {
  if (!primary && !secondary) return std::nullopt;
  if (!primary) return secondary;
  if (!secondary) return primary;
  // ">=" gives a tie to the primary, including the case where neither unit has a record and both
  // eCPMs are equal.
  return calculateAdUnitScore(*primary, primaryECPM) >=
                 calculateAdUnitScore(*secondary, secondaryECPM)
             ? primary
             : secondary;
}

// With both eCPMs at 0 the history alone decides, and a unit without a record scores 0.
std::optional<std::string> OVCommercialManager::compareAdUnitsAndSelectOptimal(
    const std::optional<std::string>& primary, const std::optional<std::string>& secondary) const {
  return selectOptimalAdUnitBetween(primary, secondary, 0.0, 0.0);
}

// The ad type is accepted but has no influence. A unit without a record has 0 shows, so neither
// rule applies to it.
bool OVCommercialManager::shouldSwitchAdSource(const std::optional<std::string>& adUnitId,
                                               const std::optional<std::string>&) {
  if (!adUnitId) return false;
  const Json record = Record::read(*adUnitId);
  const int64_t shows = Record::count(record, "totalShows");
  // Poor fill counts from 20 shows, a low eCPM only from 50: with a fill rate of 0.9 and an eCPM
  // of 0.9, a unit stays at 49 shows and switches at 50.
  return (shows >= 20 && Record::number(record, "fillRate") < 0.5) ||
         (shows >= 50 && Record::number(record, "averageECPM") < 1.0);
}

std::optional<std::string> OVCommercialManager::selectOptimalAdUnitIdForType(
    const std::string& adType) {
  const Json* units = jsonMember(adUnitConfigs_, adType);
  if (!units) return std::nullopt;
  const std::string* facebook = jsonStringMember(*units, "facebook");
  const std::string* other = jsonStringMember(*units, "other");
  // The estimate looks at the id's text alone: 2.5 if it contains lower-case "facebook", otherwise
  // 2.0, which also covers a missing unit.
  auto estimate = [](const std::string* unit) {
    return unit && unit->find("facebook") != std::string::npos ? 2.5 : 2.0;
  };
  // The Facebook unit needs permission to be shown and at least an equal estimate. It loses on the
  // estimate only when the other id contains "facebook" and its own does not.
  if (facebook && shouldShowAd(*facebook, adType) && estimate(facebook) >= estimate(other)) {
    return *facebook;
  }
  // The other unit is returned without asking shouldShowAd, so it is the fallback whenever the
  // Facebook unit is refused.
  if (other) return *other;
  return std::nullopt;
}

}  // namespace orvane
