/*
 * Turns single revenue amounts into tier events. Each variant maps to a constant Spec that names
 * its queue, storage keys, tier table, event shape and log texts, so one code path serves all
 * four. A report is checked on the caller's thread, then queued; on the queue the stored total is
 * raised, compared with the last stored tier, and the tiers in between are fired. The total and
 * the last tier live in UserDefaults and are read and written here only on the variant's serial
 * queue, which is what keeps the read-add-store sequence whole without a lock.
 */
#include "sdk/ads/format/OVRevenueTiers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/facebook/FacebookAppEvents.h"
#include "platform/vendors/firebase/FirebaseAnalytics.h"
#include "sdk/ads/format/OVRevenueTierTable.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::UserDefaults;
using platform::dispatch::Queue;
using platform::vendors::facebook::FacebookAppEvents;
using platform::vendors::firebase::FirebaseAnalytics;

// Each queue belongs to one shared instance, so a restart makes it anew.
template <class Self>
class RevenueQueue : public platform::SharedInstance<Self> {
 public:
  // None during teardown.
  static std::optional<Queue> queue() {
    // The instance is looked up on every call rather than cached, so a caller gets the current
    // instance's queue, or nothing once teardown has begun.
    auto self = Self::sharedUnlessTearingDown();
    if (!self) return std::nullopt;
    return self->queue_;
  }

 protected:
  explicit RevenueQueue(const char* label) : queue_(Queue::serial(label)) {}

 private:
  Queue queue_;
};

// Serves both IronSource and MAX rewarded. They share one stored total, so they must also share
// one queue; on two queues their read-add-store steps could interleave and lose revenue.
class MilestonesQueue : public RevenueQueue<MilestonesQueue> {
 public:
  explicit MilestonesQueue(Key) : RevenueQueue("com.qw.revenue.milestones") {}
};

// A type of its own gives this variant its own shared instance and therefore its own queue,
// independent of the other totals.
class InterstitialRevenueQueue : public RevenueQueue<InterstitialRevenueQueue> {
 public:
  explicit InterstitialRevenueQueue(Key) : RevenueQueue("com.orvanesdk.interstitial.revenue") {}
};

class BannerRevenueQueue : public RevenueQueue<BannerRevenueQueue> {
 public:
  explicit BannerRevenueQueue(Key) : RevenueQueue("com.orvanesdk.banner.revenue") {}
};

// Selects the event parameters and also the order of storing: Troas stores the total before
// firing, Threshold after.
enum class TierEvents { Troas, Threshold };

struct Spec {
  const char* label;
  // A function rather than a Queue, because the Spec is a static that lasts for the whole process
  // while the queue is made anew with its shared instance.
  std::optional<Queue> (*queue)();
  const char* totalKey;
  const char* lastTierKey;
  const std::vector<OVRevenueTier>& (*table)();
  TierEvents events;
  const char* deltaLog;
  // Formatted with the event name, the threshold and the total, in that order; a new text must
  // keep these three placeholders.
  const char* firedLog;
  const char* noTierLog;
  const char* resetLog;
  // The earlier version's keys to take over once (MAX banner).
  const char* legacyTotalKey = nullptr;
  // Null means the variant has nothing to take over. When set, legacyTotalKey must be set too,
  // since only this key is tested before both are read.
  const char* legacyTierKey = nullptr;
};

// Returns references to function statics, so a Spec stays valid for blocks that run long after the
// caller has returned.
const Spec& spec(OVRevenueTierVariant variant) {
  static const Spec ironSource{"com.qw.revenue.milestones",
                               &MilestonesQueue::queue,
                               "TaichiTroasTotalUSD",
                               "TaichiTroasLastTier",
                               &OVRevenueTierTable::tiers,
                               TierEvents::Troas,
                               "⚠️ [RevTier] delta<=0, ignored: %.6f",
                               "🎯 [RevTier] 触发档位: %@ (门槛=%.2f, 累计=%.6f)",
                               "⏭️ [RevTier] 未跨越新档位，不触发事件",
                               "🧹 [RevTier] 已清除累计&档位状态（仅调试）"};
  // Same queue, keys, table and events as ironSource; only the text logged for a rejected delta
  // differs.
  static const Spec maxRewarded{"com.qw.revenue.milestones",
                                &MilestonesQueue::queue,
                                "TaichiTroasTotalUSD",
                                "TaichiTroasLastTier",
                                &OVRevenueTierTable::tiers,
                                TierEvents::Troas,
                                "⚠️ [RevTier] delta<=0，忽略",
                                "🎯 [RevTier] 触发档位: %@ (门槛=%.2f, 累计=%.6f)",
                                "⏭️ [RevTier] 未跨越新档位，不触发事件",
                                "🧹 [RevTier] 已清除累计&档位状态（仅调试）"};
  // Uses the plain tier names, so its Firebase events have the same names as IronSource's and are
  // told apart by their parameters, such as "threshold" in place of "tier_threshold".
  static const Spec maxInterstitial{
      "com.orvanesdk.interstitial.revenue",
      &InterstitialRevenueQueue::queue,
      "Interstitial_RevenueUSD",
      "Interstitial_LastTier",
      &OVRevenueTierTable::tiers,
      TierEvents::Threshold,
      "⚠️ [RevTier-Interstitial] delta<=0，忽略",
      "📐 [RevTier-Interstitial] 🎯 触发里程碑: %@ (门槛=%.2f, 累计=%.6f)",
      "⏭️ [RevTier-Interstitial] 未跨越新档位，不触发事件",
      "🧹 [RevTier-Interstitial] 已清除累计&档位状态（仅调试）"};
  static const Spec maxBanner{"com.orvanesdk.banner.revenue",
                              &BannerRevenueQueue::queue,
                              "MAX_Banner_RevenueUSD",
                              "MAX_Banner_LastTier",
                              &OVRevenueTierTable::bannerTiers,
                              TierEvents::Threshold,
                              "⚠️ [RevTier-Banner] delta<=0，忽略",
                              "📐 [RevTier-Banner] 🎯 触发里程碑: %@ (门槛=%.2f, 累计=%.6f)",
                              "⏭️ [RevTier-Banner] 未跨越新档位，不触发事件",
                              "🧹 [RevTier-Banner] 已清除累计&档位状态（仅调试）",
                              "Banner_RevenueUSD",
                              "Banner_LastTier"};
  switch (variant) {
    case OVRevenueTierVariant::IronSource:
      return ironSource;
    case OVRevenueTierVariant::MaxRewarded:
      return maxRewarded;
    case OVRevenueTierVariant::MaxInterstitial:
      return maxInterstitial;
    case OVRevenueTierVariant::MaxBanner:
      break;
  }
  return maxBanner;
}

int storedTier(const UserDefaults& defaults, const char* key) {
  // A missing key must not read as 0, because 0 is a real tier and its event would then never
  // fire.
  if (!defaults.objectForKey(key)) return -1;
  // Clamping happens in 64 bits, before the cast to int. A stored -7 becomes -1, so firing starts
  // at tier 0; a stored 99 becomes 10, which is above the highest index 9, so nothing fires.
  return static_cast<int>(
      std::clamp<int64_t>(defaults.integerForKey(key), -1, OVRevenueTierTable::TierCount));
}

// Once: a total kept under the earlier keys becomes this variant's when it has none yet.
void takeOverLegacyTotal(const Spec& s, UserDefaults& defaults) {
  // An existing total under the variant's own key ends the matter, which is what makes the
  // takeover happen once.
  if (!s.legacyTierKey || defaults.objectForKey(s.totalKey)) return;
  // The tier key is the proof that an earlier version kept a running total here; the total key
  // alone may hold just IronSource's last banner impression.
  if (!defaults.objectForKey(s.legacyTierKey)) return;
  defaults.setDouble(defaults.doubleForKey(s.legacyTotalKey), s.totalKey);
  // The tier moves with the total, or the tiers already fired would fire again. With 0.025 and
  // tier 1 taken over, a delta of 0.01 gives 0.035 and fires index 2 alone.
  defaults.setInteger(defaults.integerForKey(s.legacyTierKey), s.lastTierKey);
  KVLogUtils::info(KVLogTagAd, "[RevTier] took over the stored banner total %.6f and tier %ld",
                   defaults.doubleForKey(s.totalKey),
                   static_cast<long>(defaults.integerForKey(s.lastTierKey)));
}

void fire(const Spec& s, const OVRevenueTier& tier, double total, const std::string& adFormat,
          const std::string& adSource) {
  KVLogUtils::info(KVLogTagAd, s.firedLog, tier.eventName, tier.threshold, total);
  if (s.events == TierEvents::Troas) {
    FirebaseAnalytics::logEventWithName(tier.eventName, Json{{"value", total},
                                                             {"currency", "USD"},
                                                             {"ad_format", adFormat},
                                                             {"ad_source", adSource},
                                                             {"tier_index", tier.index},
                                                             {"tier_threshold", tier.threshold}});
    // The total travels as the separate value argument here, so the parameters carry no "value"
    // entry.
    FacebookAppEvents::shared().logEvent("FB_" + tier.eventName, total,
                                         Json{{FacebookAppEvents::ParameterNameCurrency, "USD"},
                                              {"ad_format", adFormat},
                                              {"ad_source", adSource},
                                              {"tier_index", tier.index},
                                              {"tier_threshold", tier.threshold}});
    return;
  }
  const Json parameters{{"value", total},
                        {"threshold", tier.threshold},
                        {"ad_format", adFormat},
                        {"ad_source", adSource}};
  FirebaseAnalytics::logEventWithName(tier.eventName, parameters);
  FacebookAppEvents::shared().logEvent(tier.eventName, parameters);
}

void addOnQueue(const Spec& s, double delta, const std::string& adFormat,
                const std::string& adSource) {
  auto& defaults = UserDefaults::standardUserDefaults();
  // Must come before the total is read, so that a total taken over is part of this sum, and before
  // it is written, since a stored total blocks the takeover.
  takeOverLegacyTotal(s, defaults);
  const double total = defaults.doubleForKey(s.totalKey) + delta;
  const bool storesFirst = s.events == TierEvents::Troas;
  if (storesFirst) defaults.setDouble(total, s.totalKey);

  const int current = OVRevenueTierTable::currentTier(total);
  const int last = storedTier(defaults, s.lastTierKey);
  if (current > last) {
    const auto& table = s.table();
    // Starts just after the last fired tier, so a big delta skips none: from last = 0, a total of
    // 0.035 fires indexes 1 and 2, both with the full 0.035 as value.
    for (int i = std::max(last + 1, 0); i <= current; ++i) {
      fire(s, table[i], total, adFormat, adSource);
    }
    // Written only when the tier rises, so the stored tier never falls here.
    defaults.setInteger(current, s.lastTierKey);
  } else {
    KVLogUtils::debug(KVLogTagAd, s.noTierLog);
  }
  if (!storesFirst) {
    defaults.setDouble(total, s.totalKey);
    defaults.synchronize();
  }
}

}  // namespace

void OVRevenueTiers::report(OVRevenueTierVariant variant, double delta,
                            const std::optional<std::string>& adFormat,
                            const std::optional<std::string>& adSource) {
  const Spec& s = spec(variant);
  // Written as a negated comparison because NaN fails every comparison and would slip past delta
  // <= 0. Infinity is caught separately; once added, it would stay in the stored total for good.
  if (!(delta > 0.0) || !std::isfinite(delta)) {
    KVLogUtils::warning(KVLogTagAd, s.deltaLog, delta);
    return;
  }
  const std::optional<Queue> queue = s.queue();
  if (!queue) return;  // the process is going down
  // The strings are copied into the block, as the caller's may be gone when it runs; s may be held
  // by reference because it names a static.
  queue->async([&s, queue = *queue, delta, adFormat = adFormat.value_or(""),
                adSource = adSource.value_or("")] {
    ORVANE_ASSERT_ON_QUEUE(queue);
    addOnQueue(s, delta, adFormat, adSource);
  });
}

void OVRevenueTiers::resetForDebug(OVRevenueTierVariant variant) {
  const Spec& s = spec(variant);
  const std::optional<Queue> queue = s.queue();
  if (!queue) return;
  // Queued like a report, so it takes effect after the reports queued before it and cannot fall
  // between another block's read and write.
  queue->async([&s, queue = *queue] {
    ORVANE_ASSERT_ON_QUEUE(queue);
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(s.totalKey);
    defaults.removeObjectForKey(s.lastTierKey);
    // Without the earlier tier nothing is taken over again after the reset.
    if (s.legacyTierKey) defaults.removeObjectForKey(s.legacyTierKey);
    defaults.synchronize();
    KVLogUtils::info(KVLogTagAd, s.resetLog);
  });
}

std::string OVRevenueTiers::queueLabel(OVRevenueTierVariant variant) { return spec(variant).label; }

std::string OVRevenueTiers::totalKey(OVRevenueTierVariant variant) {
  return spec(variant).totalKey;
}

std::string OVRevenueTiers::lastTierKey(OVRevenueTierVariant variant) {
  return spec(variant).lastTierKey;
}

}  // namespace orvane
