#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/DateFormat.h"
#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"

namespace orvane {

// The server's banner rules per scene (minimum level, wait time, daily limit, position,
// short-screen detection) and the decision whether a banner scene may show now. The table is
// filled once from the strategy manager's two start scenes and lazily for every other scene
// asked about. Everything lives in memory only. Main thread only.
class OVBannerStrategyParser : public std::enable_shared_from_this<OVBannerStrategyParser>,
                               public platform::SharedInstance<OVBannerStrategyParser> {
 public:
  using Completion = std::function<void(bool success, const std::optional<Error>& error)>;

  static constexpr const char* kErrorDomain = "OVBannerStrategyParser";
  static constexpr int64_t kErrorStrategyManagerUnavailable = -1001;
  static constexpr int64_t kErrorParseFailed = -1002;
  static constexpr const char* kDefaultPosition = "bottom";

  explicit OVBannerStrategyParser(Key);
  static OVBannerStrategyParser& sharedParser() { return ref(); }

  // Parses the conditions of "SCENE_BANNER_INIT" and "SCENE_BANNER_LEVEL_ENTER", then calls
  // `completion` before returning. Without a completion nothing is done.
  void fetchAndParseBannerStrategyWithCompletion(
      const Completion& completion);  // fetchAndParseBannerStrategyWithCompletion:

  // Scene name → conditions. False, table unchanged, for anything but a dictionary; otherwise
  // the table becomes its dictionary entries (other values are skipped).
  bool parseBannerStrategy(const Json& strategies);  // parseBannerStrategy:
  // Any dictionary is valid; unknown keys are reported and kept.
  bool validateBannerConfig(const Json& config,
                            const std::string& scene) const;  // validateBannerConfig:forScene:

  // The scene's conditions; a scene not in the table is looked up in the strategy manager and
  // kept when found.
  std::optional<Json> getBannerConfigForScene(
      const std::optional<std::string>& scene);  // getBannerConfigForScene:

  // `lastShowTime` in seconds since 1970; 0 or less uses the parser's own record.
  bool canShowBannerScene(const std::optional<std::string>& scene, int64_t currentLevel,
                          double lastShowTime);  // canShowBannerScene:currentLevel:lastShowTime:

  int64_t getBannerWaitTimeForScene(const std::optional<std::string>& scene);    // -1: none
  int64_t getBannerDailyLimitForScene(const std::optional<std::string>& scene);  // -1: none
  std::string getBannerPositionForScene(const std::optional<std::string>& scene);
  bool isBannerShortShowEnabledForScene(const std::optional<std::string>& scene);
  bool isAdMobFirstForScene(const std::optional<std::string>& scene);

  int64_t getTodayShowCountForScene(const std::string& scene) const;
  void incrementTodayShowCountForScene(const std::string& scene);
  double getLastShowTimeForScene(const std::string& scene) const;  // 0: never
  // Records now and counts the show for today.
  void updateLastShowTimeForScene(const std::string& scene);

  void clearAllStrategies();
  void loadCachedData();
  void saveCachedData();

  const Json& bannerStrategies() const { return bannerStrategies_; }

 private:
  std::string todayKey(const std::string& scene) const;

  Json bannerStrategies_ = Json::object();
  std::map<std::string, int64_t> dailyShowCounts_;
  std::map<std::string, double> lastShowTimes_;
  platform::DateFormat dayFormat_;
};

}  // namespace orvane
