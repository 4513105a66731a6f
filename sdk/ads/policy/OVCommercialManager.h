#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"

namespace orvane {

// The process-wide commercial policy of the ad managers: the server's control texts (Facebook
// network control, Facebook level events, Adjust event tokens), whether a unit serving Facebook
// demand may be shown, the stored per-unit performance records and their scores, and today's
// Facebook-network shows and clicks. Main thread, except getAdNetworkInfo/recordAdNetworkInfo
// (any thread). The control texts are read once from the strategy store's start-up record, on a
// background queue, when the instance is made; later only updateKRTConfig changes them.
class OVCommercialManager : public std::enable_shared_from_this<OVCommercialManager>,
                            public platform::SharedInstance<OVCommercialManager> {
 public:
  explicit OVCommercialManager(Key);
  static OVCommercialManager& sharedInstance() { return ref(); }
  void didCreate();

  // The Facebook control text read into its three fields.
  struct FacebookControl {
    bool enabled = false;               // field 1 is exactly 1
    int64_t showThreshold = 2;          // field 2
    double clickRateThreshold = 100.0;  // field 3, percent
  };
  static FacebookControl parseFacebookControl(const std::string& text);

  static bool isDualAdEnabledForAdType(
      const std::optional<std::string>& adType);  // isDualAdEnabledForAdType:
  // A name containing "facebook", "meta" or "fb", in any case.
  static bool isFacebookNetwork(const std::string& network);

  // Show and switch decisions.
  bool shouldShowAd(const std::optional<std::string>& adUnitId,
                    const std::optional<std::string>& adType,
                    bool isSecondaryAdUnit);  // shouldShowAd:adType:isSecondaryAdUnit:
  bool shouldShowAd(const std::optional<std::string>& adUnitId,
                    const std::optional<std::string>& adType);  // shouldShowAd:adType:
  bool shouldShowAdWithAdUnitId(
      const std::optional<std::string>& adUnitId,
      const std::optional<std::string>& adType);  // shouldShowAdWithAdUnitId:adType:
  bool shouldSwitchAdForType(
      const std::optional<std::string>& adType,
      const std::optional<std::string>& adUnitId);  // shouldSwitchAdForType:adUnitId:
  bool shouldSwitchAdSource(
      const std::optional<std::string>& adUnitId,
      const std::optional<std::string>& adType);  // shouldSwitchAdSource:adType:

  // Performance records.
  void recordAdLoadRequest(
      const std::optional<std::string>& adUnitId,
      const std::optional<std::string>& adType);  // recordAdLoadRequest:adType:
  // recordAdUnitPerformance:ecpm:fillRate:clickRate:isSuccess:
  void recordAdUnitPerformance(const std::optional<std::string>& adUnitId, double ecpm,
                               double fillRate, double clickRate, bool isSuccess);
  // updateAdUnitPerformance:adType:ecpm:revenue:isSuccess:
  void updateAdUnitPerformance(const std::optional<std::string>& adUnitId,
                               const std::optional<std::string>& adType, double ecpm,
                               double revenue, bool isSuccess);
  // updateAdSourcePerformance:revenue:shows:clicks:
  void updateAdSourcePerformance(const std::string& source, double revenue, int64_t shows,
                                 int64_t clicks);
  Json getAdUnitPerformanceData(const std::string& adUnitId) const;  // getAdUnitPerformanceData:
  void resetAdUnitPerformanceData(const std::string& adUnitId);      // resetAdUnitPerformanceData:
  // Every stored record by unit id.
  Json getPerformanceReport() const;

  // Scores and choices.
  double calculateAdUnitScore(const std::string& adUnitId,
                              double currentECPM) const;     // calculateAdUnitScore:currentECPM:
  double getAdUnitScore(const std::string& adUnitId) const;  // getAdUnitScore:
  // compareAdUnitsAndSelectOptimal:secondaryAdUnitId:
  std::optional<std::string> compareAdUnitsAndSelectOptimal(
      const std::optional<std::string>& primaryAdUnitId,
      const std::optional<std::string>& secondaryAdUnitId) const;
  // selectOptimalAdUnitBetween:andSecondary:primaryECPM:secondaryECPM:
  std::optional<std::string> selectOptimalAdUnitBetween(
      const std::optional<std::string>& primaryAdUnitId,
      const std::optional<std::string>& secondaryAdUnitId, double primaryECPM,
      double secondaryECPM) const;
  std::optional<std::string> selectOptimalAdUnitIdForType(
      const std::string& adType);  // selectOptimalAdUnitIdForType:

  // Which network filled a unit; any thread.
  void recordAdNetworkInfo(
      const std::optional<std::string>& network,
      const std::optional<std::string>& adUnitId);  // recordAdNetworkInfo:adUnitId:
  std::optional<std::string> getAdNetworkInfo(
      const std::optional<std::string>& adUnitId) const;  // getAdNetworkInfo:

  // Today's Facebook-network displays and clicks.
  void recordFacebookAdShow();
  void recordFacebookAdClick();
  int64_t todayFacebookShowCount();
  int64_t todayFacebookClickCount();
  double todayFacebookClickRatePercent();  // clicks × 100 / shows, 0 without shows
  std::string getTodayDateKey() const;     // "yyyy-MM-dd" in the device's time zone

  // The ad source ("primary", "secondary", "backup") and the switch among them.
  std::string currentAdSource() const;
  void switchToOptimalAdSource();

  // The server's control texts: a dictionary with "sdk_fb_ctl", "sdk_fb_lv_event" and
  // "sdk_adjust_event" texts.
  void updateKRTConfig(const Json& config);            // updateKRTConfig:
  void parseFBControlConfig(const std::string& text);  // parseFBControlConfig: (logs only)

  // Level-win and purchase events.
  void setLevelWin(int64_t levelId);                                      // setLevelWin:
  void setLevelWinWithString(const std::optional<std::string>& levelId);  // setLevelWinWithString:
  void trackFirebaseLevelWin(int64_t levelId);                            // trackFirebaseLevelWin:
  void trackAdjustLevelEvent(int64_t levelId);                            // trackAdjustLevelEvent:
  // trackAdjustPurchaseEvent:revenue:currency:
  void trackAdjustPurchaseEvent(const std::optional<std::string>& productId, double revenue,
                                const std::optional<std::string>& currency);
  std::optional<std::string> getAdjustPurchaseEventTokenForProduct(
      const std::optional<std::string>& productId) const;  // getAdjustPurchaseEventTokenForProduct:

  // The period id ("QW_SESSION_ID", renewed after 1800 s) and the user id ("QW_USER_ID").
  std::string sessionId();
  std::string userId();

  // Properties.
  const std::string& fbControlConfig() const { return fbControlConfig_; }
  void setFbControlConfig(std::string text) { fbControlConfig_ = std::move(text); }
  const std::optional<std::string>& fbLevelEventConfig() const { return fbLevelEventConfig_; }
  const std::optional<std::string>& adjustEventConfig() const { return adjustEventConfig_; }
  const Json& fbLevelEventDict() const { return fbLevelEventDict_; }
  const Json& adjustEventDict() const { return adjustEventDict_; }
  // ad type -> {"facebook": unit id, "other": unit id}; nothing in the system fills it.
  const Json& adUnitConfigs() const { return adUnitConfigs_; }
  void setAdUnitConfigs(Json configs) { adUnitConfigs_ = std::move(configs); }
  const Json& fbAdStatistics() const { return fbAdStatistics_; }

 private:
  void loadStartupConfiguration();
  void checkAndResetDailyStats();
  void checkFacebookControl();
  bool facebookLimitReached();

  std::string fbControlConfig_ = "0;2;100";
  std::optional<std::string> fbLevelEventConfig_;
  std::optional<std::string> adjustEventConfig_;
  Json fbLevelEventDict_ = Json::object();
  Json adjustEventDict_ = Json::object();
  Json adUnitConfigs_ = Json::object();
  Json fbAdStatistics_ = Json::object();

  mutable std::mutex networkMutex_;
  Json adNetworkInfoDict_ = Json::object();  // guarded by networkMutex_
};

}  // namespace orvane
