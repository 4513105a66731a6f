/*
 * Takes each ad event through a network filter, the parsing of a "switch;shows;rate" control text,
 * a daily reset, an increment and a threshold check that ends in a log line. The user-defaults
 * store is the source of the counts; the two Json caches only mirror what was last written or
 * loaded. Both are touched on one serial queue, which needs no further lock. The reset has to come
 * before the increment, or the first event of a day would be added to the old counts and then
 * wiped.
 */
#include "sdk/ads/policy/OVFacebookAdCountManager.h"

#include "platform/base/Clock.h"
#include "platform/base/DateFormat.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/ads/policy/OVCommercialText.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr auto kTag = KVLogTagAd;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

// Text without leading digits gives 0 from atoll, so " 10 " reads as 10 and "abc" as 0. A switch
// that is not a number therefore counts as off.
int64_t integerOf(const std::string& field) {
  return std::atoll(commercial_text::trimmed(field).c_str());
}

}  // namespace

OVFacebookAdCountManager::OVFacebookAdCountManager(Key)
    : facebookCountQueue_(platform::dispatch::Queue::serial("com.orvanesdk.facebook.count")) {
  KVLogUtils::info(kTag, "📊 [Facebook Count Manager] 初始化完成");
}

bool OVFacebookAdCountManager::isFacebookAdNetwork(const std::optional<std::string>& name) {
  return name && OVCommercialManager::isFacebookNetwork(*name);
}

std::string OVFacebookAdCountManager::showCountKeyForManager(const std::string& manager) {
  return manager + "_FB_ShowCount";
}

std::string OVFacebookAdCountManager::clickCountKeyForManager(const std::string& manager) {
  return manager + "_FB_ClickCount";
}

std::string OVFacebookAdCountManager::lastUpdateDateKeyForManager(const std::string& manager) {
  return manager + "_FB_LastUpdateDate";
}

std::string OVFacebookAdCountManager::getTodayDateString() {
  return platform::DateFormat::format(platform::Clock::nowMillis(), "yyyy-MM-dd");
}

// Returns early, with no count changed, for another network, a blank control text, fewer than
// three fields or a switch other than 1. With "1;2;10" control is on, the warning needs at least 2
// shows and a click rate of at least 10 percent.
void OVFacebookAdCountManager::handleFacebookAdControlWithAdNetwork(
    const std::optional<std::string>& adNetwork, const std::string& eventType,
    const std::string& manager) {
  if (!isFacebookAdNetwork(adNetwork)) return;
  const std::string text =
      KVSDKStartupConfigManager::sharedManager().getFacebookControlConfiguration();
  if (commercial_text::trimmed(text).empty()) {
    KVLogUtils::debug(kTag, "📊 [%@] Facebook控制配置为空，跳过控制逻辑", manager);
    return;
  }
  const auto fields = commercial_text::split(text, ';');
  // Fields after the third are ignored; fewer than three would make the reads of fields[1] and
  // fields[2] run past the end.
  if (fields.size() < 3) {
    KVLogUtils::warning(kTag, "📊 [%@] Facebook控制配置格式错误: %@", manager, text);
    return;
  }
  const int64_t enabled = integerOf(fields[0]);
  const int64_t showThreshold = integerOf(fields[1]);
  const int64_t clickThreshold = integerOf(fields[2]);
  KVLogUtils::info(kTag,
                   "📊 [%@] Facebook控制参数 - 切换参数: %ld, 展示次数阈值: %ld, 点击率阈值: %ld",
                   manager, static_cast<long>(enabled), static_cast<long>(showThreshold),
                   static_cast<long>(clickThreshold));
  if (enabled != 1) {
    KVLogUtils::debug(kTag, "📊 [%@] Facebook控制开关关闭，跳过控制逻辑", manager);
    return;
  }
  // Runs synchronously, so the counters belong to today before an increment is queued.
  checkAndResetDailyFacebookCountsForManager(manager);
  // Another event type adds nothing but still passes through the daily reset above and the
  // threshold check below.
  if (eventType == "display") {
    incrementFacebookShowCountForManager(manager);
    KVLogUtils::info(kTag, "📊 [%@] Facebook展示次数: %ld", manager,
                     static_cast<long>(getFacebookShowCountForManager(manager)));
  } else if (eventType == "click") {
    incrementFacebookClickCountForManager(manager);
    KVLogUtils::info(kTag, "📊 [%@] Facebook点击次数: %ld", manager,
                     static_cast<long>(getFacebookClickCountForManager(manager)));
  }
  // Queued behind the increments, so the reads see them.
  const int64_t shows = getFacebookShowCountForManager(manager);
  const int64_t clicks = getFacebookClickCountForManager(manager);
  // Below the show threshold neither the rate nor a warning is logged.
  if (shows < showThreshold) return;
  // Multiplying before dividing keeps the percent in whole numbers, rounded down: 1 click in 3
  // shows gives 100 / 3 = 33. The test for at least one show avoids a division by zero when the
  // threshold is 0 or less.
  const int64_t rate = shows >= 1 ? clicks * 100 / shows : 0;
  KVLogUtils::info(kTag, "📊 [%@] Facebook当前点击率: %ld%%", manager, static_cast<long>(rate));
  if (rate >= clickThreshold) {
    KVLogUtils::warning(
        kTag,
        "📊 [%@] ⚠️ Facebook广告达到控制条件，展示次数: %ld, 点击率: %ld%%, "
        "建议切换广告源",
        manager, static_cast<long>(shows), static_cast<long>(rate));
  }
}

// The block writes to a local by reference, which works because sync returns only after the block
// has run. It also waits for increments queued earlier, and must not be called from a block on the
// same queue, where it would wait for itself.
int64_t OVFacebookAdCountManager::getFacebookShowCountForManager(const std::string& manager) {
  int64_t count = 0;
  facebookCountQueue_.sync(
      [&] { count = defaults().integerForKey(showCountKeyForManager(manager)); });
  return count;
}

int64_t OVFacebookAdCountManager::getFacebookClickCountForManager(const std::string& manager) {
  int64_t count = 0;
  facebookCountQueue_.sync(
      [&] { count = defaults().integerForKey(clickCountKeyForManager(manager)); });
  return count;
}

// Reads, adds and writes back as one step, since no other block of the serial queue can run in
// between. The mirror gets the stored value rather than its own plus one, so it cannot drift from
// the store.
void OVFacebookAdCountManager::increment(const std::string& key, Json& cache,
                                         const std::string& manager) {
  ORVANE_ASSERT_ON_QUEUE(facebookCountQueue_);
  const int64_t count = defaults().integerForKey(key) + 1;
  defaults().setInteger(count, key);
  defaults().synchronize();
  cache[manager] = count;
}

// Returns before the count is stored. The block holds a weak pointer, so a pending increment does
// not keep the manager alive and is dropped once it is gone; the manager name is copied because
// the caller's string may not outlive the call.
void OVFacebookAdCountManager::incrementFacebookShowCountForManager(const std::string& manager) {
  std::weak_ptr<OVFacebookAdCountManager> weak = weak_from_this();
  facebookCountQueue_.async([weak, manager] {
    if (auto self = weak.lock()) {
      self->increment(showCountKeyForManager(manager), self->showCountCache_, manager);
    }
  });
}

void OVFacebookAdCountManager::incrementFacebookClickCountForManager(const std::string& manager) {
  std::weak_ptr<OVFacebookAdCountManager> weak = weak_from_this();
  facebookCountQueue_.async([weak, manager] {
    if (auto self = weak.lock()) {
      self->increment(clickCountKeyForManager(manager), self->clickCountCache_, manager);
    }
  });
}

// Affects one manager name only; others keep their counts until their own next check.
void OVFacebookAdCountManager::checkAndResetDailyFacebookCountsForManager(
    const std::string& manager) {
  facebookCountQueue_.sync([&] {
    const std::string today = getTodayDateString();
    const std::string showKey = showCountKeyForManager(manager);
    const std::string clickKey = clickCountKeyForManager(manager);
    // On the same day the mirrors are reloaded from the store, which fills them when this instance
    // has not counted yet.
    if (defaults().stringForKey(lastUpdateDateKeyForManager(manager)) == today) {
      showCountCache_[manager] = defaults().integerForKey(showKey);
      clickCountCache_[manager] = defaults().integerForKey(clickKey);
      return;
    }
    defaults().setInteger(0, showKey);
    defaults().setInteger(0, clickKey);
    // The date is compared for equality only, so a first use or a clock set back also starts from
    // zero. Storing today's date makes later checks of the day take the branch above.
    defaults().setString(today, lastUpdateDateKeyForManager(manager));
    defaults().synchronize();
    showCountCache_[manager] = 0;
    clickCountCache_[manager] = 0;
    KVLogUtils::info(kTag, "📊 [%@] 检测到新的一天，重置Facebook计数器", manager);
  });
}

Json OVFacebookAdCountManager::showCountCache() {
  Json copy;
  facebookCountQueue_.sync([&] { copy = showCountCache_; });
  return copy;
}

Json OVFacebookAdCountManager::clickCountCache() {
  Json copy;
  facebookCountQueue_.sync([&] { copy = clickCountCache_; });
  return copy;
}

}  // namespace orvane
