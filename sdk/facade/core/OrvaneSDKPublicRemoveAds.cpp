// The remove-ads switches: one stored boolean per ad type, asked before every ad is shown.

#include <mutex>
#include <string>

#include "platform/system/UserDefaults.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagAd;

// The types that "all" stands for, in the order they are set and asked.
constexpr int64_t kAllTypes[] = {OVRemoveAdTypeInterstitial, OVRemoveAdTypeBanner,
                                 OVRemoveAdTypeSplash, OVRemoveAdTypeNative, OVRemoveAdTypeAudio};

// A stored switch: a boolean, or a number as the store reads one (non-zero is on).
bool isOn(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  return false;
}

}  // namespace

std::string OrvaneSDKPublic::adBanTypeToString(int64_t type) {
  switch (type) {
    case OVRemoveAdTypeRewardedVideo:
      return "激励视频";
    case OVRemoveAdTypeInterstitial:
      return "插屏广告";
    case OVRemoveAdTypeBanner:
      return "Banner广告";
    case OVRemoveAdTypeSplash:
      return "开屏广告";
    case OVRemoveAdTypeNative:
      return "原生广告";
    case OVRemoveAdTypeAudio:
      return "音频广告";
    case OVRemoveAdTypeAll:
      return "所有广告";
    default:
      return "未知类型";
  }
}

void OrvaneSDKPublic::setRemoveAd(int64_t type, bool isRemove) {
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 设置免广告: 类型=%ld 状态=%@", type,
                   isRemove ? "免广告" : "正常");
  // An unknown type (-1) changes no switch yet still saves the table; the rewarded type (0) below
  // returns without saving.
  if (type == OVRemoveAdTypeUnknown) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 未知的广告类型: %ld", type);
    saveAdBanStatusToDisk();
    return;
  }
  if (type == OVRemoveAdTypeRewardedVideo) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ 激励视频不受免广告影响");
    return;
  }
  {
    // The block ends the lock before saveAdBanStatusToDisk(), which locks adBanMutex_ itself.
    std::lock_guard lock(adBanMutex_);
    if (type == OVRemoveAdTypeAll) {
      // Switching all writes keys "1" to "5" and never "6", because isRemoveAd works out the
      // answer for all from the five. Any other type, even one without a name such as 9, gets a
      // key of its own.
      for (int64_t each : kAllTypes) adBanStatusDict_[std::to_string(each)] = isRemove;
    } else {
      adBanStatusDict_[std::to_string(type)] = isRemove;
    }
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] %@ 已设置为%@", adBanTypeToString(type),
                   isRemove ? "免广告" : "正常");
  saveAdBanStatusToDisk();
}

bool OrvaneSDKPublic::isRemoveAd(int64_t type) const {
  if (type == OVRemoveAdTypeUnknown) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ 查询未知的广告类型: %ld", type);
    return false;
  }
  if (type == OVRemoveAdTypeRewardedVideo) return false;
  if (type == OVRemoveAdTypeAll) {
    // Each recursive call takes the mutex for itself, so none is held here. The first type that is
    // off settles the answer: with only "2" off, the loop stops at its second step.
    for (int64_t each : kAllTypes) {
      if (!isRemoveAd(each)) return false;
    }
    return true;
  }
  bool removed = false;
  {
    std::lock_guard lock(adBanMutex_);
    const auto found = adBanStatusDict_.find(std::to_string(type));
    // An absent key and a stored value that is neither boolean nor number both count as off.
    removed = found != adBanStatusDict_.end() && isOn(*found);
  }
  KVLogUtils::debug(kTag, "[OrvaneSDKPublic] %@ 免广告状态: %@", adBanTypeToString(type),
                    removed ? "YES" : "NO");
  return removed;
}

void OrvaneSDKPublic::saveAdBanStatusToDisk() {
  // The table is copied under the lock, and the store and the log then work on the copy, so
  // isRemoveAd isn't held up by the write.
  Json table;
  {
    std::lock_guard lock(adBanMutex_);
    table = adBanStatusDict_;
  }
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(table, kAdBanStatusKey);
  defaults.synchronize();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 免广告状态已保存: %@", table);
}

void OrvaneSDKPublic::loadAdBanStatusFromDisk() {
  const std::optional<Json> stored =
      platform::UserDefaults::standardUserDefaults().dictionaryForKey(kAdBanStatusKey);
  if (!stored) {
    KVLogUtils::info(kTag, "[OrvaneSDKPublic] 未找到免广告状态，使用默认值");
    return;
  }
  {
    std::lock_guard lock(adBanMutex_);
    // The stored table replaces the one in memory and is not merged into it, so a switch that was
    // set but is absent from the store is lost. Values are kept as found; isOn reads them when
    // asked.
    adBanStatusDict_ = *stored;
  }
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 已加载免广告状态: %@", *stored);
}

}  // namespace orvane
