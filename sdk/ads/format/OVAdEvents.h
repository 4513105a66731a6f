#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The values a format manager knows about one step of an ad. Any may be absent: the builders send
// an absent text as "", an absent revenue, fill time or error code as 0, and never leave out a key
// of the event's vocabulary. Managers whose format sends more keys add them to the result.
struct OVAdEventFields {
  std::optional<std::string> adType;  // "rewarded_video", "interstitial", "banner", ...
  std::optional<std::string> adUnitId;
  std::optional<std::string> adSource;  // "primary", "secondary", "unknown", "single"
  std::optional<std::string> network;
  std::optional<std::string> scene;
  std::optional<std::string> auctionId;
  std::optional<double> revenue;
  std::optional<int64_t> fillTimeMs;  // whole milliseconds since the load start
  Json errorCode;                     // a number or its decimal text, as the format sends it
  std::optional<std::string> errorMsg;
};

// The ThinkingData ad-event vocabulary of the format managers: the event names, a builder of
// each event's properties ("w_" keys) and the per-format show events.
struct OVAdEvents {
  static constexpr const char* FillRequest = "SDK_ad_fill_request";
  static constexpr const char* FillSuccess = "SDK_ad_fill_success";
  static constexpr const char* FillFail = "SDK_ad_fill_fail";
  static constexpr const char* ShowRequest = "SDK_ad_show_request";
  static constexpr const char* ShowSuccess = "SDK_ad_show_success";
  static constexpr const char* ShowFail = "SDK_ad_show_fail";
  static constexpr const char* ShowClick = "SDK_ad_show_click";
  static constexpr const char* ShowCompleted = "SDK_ad_show_completed";

  // The per-format show events, sent with formatShow()'s properties.
  static constexpr const char* RewardedShow = "AD_RV_show";
  static constexpr const char* RewardedCompleted = "AD_RV_Completed";
  static constexpr const char* InterstitialShow = "AD_Inter_show";
  static constexpr const char* BannerShow = "AD_Banner_show";
  static constexpr const char* NativeShow = "AD_Native_show";
  static constexpr const char* SplashShow = "AD_Splash_show";

  // {"w_ad_type", "w_ad_unit_id", "w_ad_source"}
  static Json fillRequest(const OVAdEventFields& fields);
  // {"w_fill_time", "w_ad_type", "w_ad_unit_id", "w_network", "w_ad_source"}
  static Json fillSuccess(const OVAdEventFields& fields);
  // {"w_fill_time", "w_ad_type", "w_ad_unit_id", "w_error_code", "w_error_msg", "w_ad_source"}
  static Json fillFail(const OVAdEventFields& fields);
  // {"w_ad_scene", "w_ad_type"}
  static Json showRequest(const OVAdEventFields& fields);
  // {"w_ad_scene", "w_ad_type", "w_ad_unit_id", "w_network", "w_ad_revenue", "w_auctionId"}
  static Json showSuccess(const OVAdEventFields& fields);
  // {"w_ad_scene", "w_ad_type", "w_error_code", "w_error_msg"}
  static Json showFail(const OVAdEventFields& fields);
  // {"w_ad_scene", "w_ad_type", "w_ad_unit_id", "w_network", "w_ad_revenue"}
  static Json showClick(const OVAdEventFields& fields);
  static Json showCompleted(const OVAdEventFields& fields);  // the same keys as showClick

  // A per-format show event: {"w_scene", "w_revenue"} with the revenue × 1000 (0 when absent),
  // and "w_auctionId" too where the format sends it.
  static Json formatShow(const std::optional<std::string>& scene,
                         const std::optional<double>& revenue);
  static Json formatShow(const std::optional<std::string>& scene,
                         const std::optional<double>& revenue,
                         const std::optional<std::string>& auctionId);

  // Sends one event through the ThinkingData manager.
  static void track(const std::string& name, const Json& properties);
};

}  // namespace orvane
