/*
 * Keeps launch counts and per-scene show records in the user defaults, with no state in memory, so
 * they outlast the process. countLaunch should run before shows are recorded, because recordShow
 * copies the stored launch count into the scene's record. The daily limit check and recordShow
 * share one helper that restarts a counter left from another day, so a mere check can also write.
 */
#include "sdk/ads/strategy/KVAdStrategyShowRecords.h"

#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/base/format.h"
#include "platform/system/UserDefaults.h"

namespace orvane {

namespace {

constexpr int64_t kDayMillis = 86400 * 1000;
constexpr int64_t kRecountMillis = 5 * 1000;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::string sceneKey(const char* prefix, KVAdScene scene) {
  // Scene 9 with the daily count prefix gives "OVAdStrategyDailyCount_9".
  return format("%@%ld", std::string(prefix), scene);
}

int64_t localDay(int64_t wallMillis) {
  // The offset is the one valid at that instant, so two times on either side of a clock change
  // each get their own.
  const int64_t local =
      wallMillis + int64_t{platform::Locale::current().secondsFromGMT(wallMillis)} * 1000;
  // Rounds down for negative values too. Local -1 gives (-1 - 86400000 + 1) / 86400000 = -1; plain
  // division would give 0 and merge it with the following day.
  return local >= 0 ? local / kDayMillis : (local - kDayMillis + 1) / kDayMillis;
}

// Today's show count of the scene; none when the stored counter belongs to another day (or
// none), in which case it restarts today at 0.
std::optional<int64_t> todaysCount(KVAdScene scene, int64_t now) {
  auto& store = defaults();
  const std::string dateKey = sceneKey(KVAdStrategyShowRecords::kDailyDatePrefix, scene);
  const std::string countKey = sceneKey(KVAdStrategyShowRecords::kDailyCountPrefix, scene);
  const std::optional<int64_t> day = store.dateForKey(dateKey);
  if (day && KVAdStrategyShowRecords::isSameDay(*day, now)) return store.integerForKey(countKey);
  // Date and count are written together; a new date beside the old count would pass yesterday's
  // shows off as today's.
  store.setDate(now, dateKey);
  store.setInteger(0, countKey);
  return std::nullopt;
}

}  // namespace

KVAdStrategyShowRecords::Launch KVAdStrategyShowRecords::countLaunch() {
  auto& store = defaults();
  const int64_t now = platform::Clock::nowMillis();
  std::optional<int64_t> installTime = store.dateForKey(kInstallTimeKey);
  if (!installTime) {
    installTime = now;
    store.setDate(now, kInstallTimeKey);
  }
  Launch launch;
  launch.installTime = static_cast<double>(*installTime) / 1000;
  const std::optional<int64_t> last = store.dateForKey(kLastLaunchTimeKey);
  // With a last launch at 10000, 14999 is not counted and 15000 is. A clock set back fails the
  // second test and counts as a new launch. A skipped launch leaves the stored time alone, so the
  // window does not slide.
  if (last && now >= *last && now - *last < kRecountMillis) {
    launch.launchCount = store.integerForKey(kLaunchCountKey);
  } else {
    launch.launchCount = store.integerForKey(kLaunchCountKey) + 1;
    store.setInteger(launch.launchCount, kLaunchCountKey);
    store.setDate(now, kLastLaunchTimeKey);
  }
  store.synchronize();
  return launch;
}

int64_t KVAdStrategyShowRecords::launchCount() { return defaults().integerForKey(kLaunchCountKey); }

std::optional<int64_t> KVAdStrategyShowRecords::lastLaunchTime() {
  return defaults().dateForKey(kLastLaunchTimeKey);
}

std::optional<int64_t> KVAdStrategyShowRecords::lastShowTime(KVAdScene scene) {
  return defaults().dateForKey(sceneKey(kLastShowTimePrefix, scene));
}

int64_t KVAdStrategyShowRecords::lastShowLaunch(KVAdScene scene) {
  return defaults().integerForKey(sceneKey(kLastShowLaunchPrefix, scene));
}

bool KVAdStrategyShowRecords::isDailyLimitReached(KVAdScene scene, int64_t limit) {
  const std::optional<int64_t> count = todaysCount(scene, platform::Clock::nowMillis());
  return count && *count >= limit;
}

void KVAdStrategyShowRecords::recordShow(KVAdScene scene) {
  auto& store = defaults();
  const int64_t now = platform::Clock::nowMillis();
  store.setDate(now, sceneKey(kLastShowTimePrefix, scene));
  // Must run before the count is written, since it may reset it to 0. On a new day the result is
  // none, taken as 0, and 1 is stored.
  const int64_t count = todaysCount(scene, now).value_or(0);
  store.setInteger(count + 1, sceneKey(kDailyCountPrefix, scene));
  const int64_t launches = store.integerForKey(kLaunchCountKey);
  // While no launch has been counted, the scene's earlier launch record stays as it is.
  if (launches >= 1) store.setInteger(launches, sceneKey(kLastShowLaunchPrefix, scene));
  store.synchronize();
}

bool KVAdStrategyShowRecords::isSameDay(int64_t firstMillis, int64_t secondMillis) {
  return localDay(firstMillis) == localDay(secondMillis);
}

}  // namespace orvane
