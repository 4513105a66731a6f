// OVCommercialManager's level-win and purchase events and its period and user ids.

#include <string>

#include "platform/base/Clock.h"
#include "platform/base/JsonMember.h"
#include "platform/base/UUID.h"
#include "platform/base/format.h"
#include "platform/system/Device.h"
#include "platform/system/UserDefaults.h"
#include "platform/vendors/adjust/Adjust.h"
#include "platform/vendors/facebook/FacebookAppEvents.h"
#include "sdk/ads/policy/OVCommercialManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

using platform::vendors::adjust::Adjust;
using platform::vendors::adjust::AdjustEvent;
using platform::vendors::facebook::FacebookAppEvents;

constexpr auto kTag = KVLogTagAd;
// The longest age of a session id, counted from its start.
constexpr double kSessionSeconds = 1800.0;

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::optional<std::string> token(const Json& dictionary, const std::string& key) {
  const std::string* value = jsonStringMember(dictionary, key);
  // An empty string counts as no token, so a blank entry sends no event.
  if (!value || value->empty()) return std::nullopt;
  return *value;
}

}  // namespace

void OVCommercialManager::setLevelWinWithString(const std::optional<std::string>& levelId) {
  if (!levelId || levelId->empty()) return;
  // atoll reads the leading number: "12abc" gives level 12, while "abc" gives 0, which setLevelWin
  // rejects.
  setLevelWin(std::atoll(levelId->c_str()));
}

// The Facebook and Adjust lookups are independent, so one win can send both events, one or
// neither, depending on which dictionaries name the level. updateKRTConfig fills both
// dictionaries.
void OVCommercialManager::setLevelWin(int64_t levelId) {
  if (levelId < 1) {
    KVLogUtils::warning(kTag, "🏷️ [Commercial] Invalid levelId: %ld",
                        static_cast<long>(levelId));
    return;
  }
  const std::string level = std::to_string(levelId);
  const std::string facebookKey = "fb_level_win_" + level;
  // The presence of the key decides, not its value, so an entry of 0.0 still sends the event. With
  // "fb_level_win_5:0.99" configured, level 5 logs fb_level_win_5 with a level_value of 0.99.
  if (const Json* value = jsonMember(fbLevelEventDict_, facebookKey)) {
    FacebookAppEvents::shared().logEvent(facebookKey,
                                         {{"level_id", level}, {"level_value", *value}});
    KVLogUtils::info(kTag, "🏷️ [Commercial] FB level event: %@", facebookKey);
  }
  if (const auto adjustToken = token(adjustEventDict_, "level_win_" + level)) {
    Adjust::trackEvent(AdjustEvent(*adjustToken));
    KVLogUtils::info(kTag, "🏷️ [Commercial] Adjust level event: %@", *adjustToken);
  }
}

// Looks up the same "level_win_" key as setLevelWin, so calling both for one level sends the
// Adjust event twice. There is no range check here; a level without a token is just logged.
void OVCommercialManager::trackAdjustLevelEvent(int64_t levelId) {
  const std::string level = std::to_string(levelId);
  const auto adjustToken = token(adjustEventDict_, "level_win_" + level);
  if (!adjustToken) {
    KVLogUtils::debug(kTag, "🏷️ [Commercial] No Adjust token for Level_%@", level);
    return;
  }
  Adjust::trackEvent(AdjustEvent(*adjustToken));
  KVLogUtils::info(kTag, "🏷️ [Commercial] Adjust event Level_%@: %@", level, *adjustToken);
}

std::optional<std::string> OVCommercialManager::getAdjustPurchaseEventTokenForProduct(
    const std::optional<std::string>& productId) const {
  if (productId && !productId->empty()) {
    // The product's own token wins. A missing product id, or one without a token, falls through to
    // the "purchase_no_ads" token, so the result is empty only when that one is absent too.
    if (auto found = token(adjustEventDict_, "purchase_" + *productId)) return found;
  }
  return token(adjustEventDict_, "purchase_no_ads");
}

void OVCommercialManager::trackAdjustPurchaseEvent(const std::optional<std::string>& productId,
                                                   double revenue,
                                                   const std::optional<std::string>& currency) {
  const auto eventToken = getAdjustPurchaseEventTokenForProduct(productId);
  if (!eventToken) {
    KVLogUtils::debug(kTag, "🏷️ [Commercial] No Adjust purchase token for %@",
                      productId.value_or(""));
    return;
  }
  // A missing or empty currency becomes USD, and the log record and the event both use this one
  // code.
  const std::string code = currency && !currency->empty() ? *currency : "USD";
  const Json record{{"event_token", *eventToken},
                    {"revenue", revenue},
                    {"currency", code},
                    {"product_id", productId.value_or("")},
                    {"timestamp", platform::Clock::nowSeconds()}};
  KVLogUtils::info(kTag, "🏷️ [Commercial] Adjust purchase event: %@", record);
  // The record goes to Adjust as what it is, a revenue event of its token.
  AdjustEvent event(*eventToken);
  event.setRevenue(revenue, code);
  event.addPartnerParameter("product_id", productId.value_or(""));
  Adjust::trackEvent(event);
}

void OVCommercialManager::trackFirebaseLevelWin(int64_t levelId) {
  // Levels cycle through tiers 1 to 10: level 1 gives 1, 10 gives 10 and 11 gives 1 again. Adding
  // 10 before the second remainder keeps low input in range, as C++ remainders can be negative:
  // level 0 gives (-1 + 10) % 10 + 1 = 10.
  const int64_t tier = ((levelId - 1) % 10 + 10) % 10 + 1;
  // The tier is padded to three digits, so tier 3 becomes "Total_Ads_Revenue_003".
  const std::string name = format("Total_Ads_Revenue_%03ld", static_cast<long>(tier));
  const Json parameters{{"level_id", levelId},
                        {"timestamp", platform::Clock::nowSeconds()},
                        {"user_id", userId()},
                        {"session_id", sessionId()}};
  KVLogUtils::info(kTag, "🏷️ [Commercial] Firebase level win %@: %@", name, parameters);
}

std::string OVCommercialManager::sessionId() {
  const auto id = defaults().stringForKey("QW_SESSION_ID");
  const auto started = defaults().dateForKey("QW_SESSION_START_TIME");
  const int64_t now = platform::Clock::nowMillis();
  // Age runs from the session's start and is not renewed by use: an id started at 0 ms is still
  // returned at 1,800,000 ms and replaced at 1,800,001 ms. If either the id or the start time is
  // missing, a new session begins.
  if (id && started && static_cast<double>(now - *started) / 1000.0 <= kSessionSeconds) return *id;
  std::string fresh = platform::UUID().UUIDString();
  defaults().setString(fresh, "QW_SESSION_ID");
  defaults().setDate(now, "QW_SESSION_START_TIME");
  return fresh;
}

std::string OVCommercialManager::userId() {
  // The first id stored wins from then on, so the user keeps it even if the vendor identifier
  // later changes. The vendor identifier only seeds it, with a random UUID when the device gives
  // none.
  if (auto stored = defaults().stringForKey("QW_USER_ID")) return *stored;
  const auto vendor = platform::Device::currentDevice().identifierForVendor();
  std::string id = vendor ? vendor->UUIDString() : platform::UUID().UUIDString();
  defaults().setString(id, "QW_USER_ID");
  return id;
}

}  // namespace orvane
