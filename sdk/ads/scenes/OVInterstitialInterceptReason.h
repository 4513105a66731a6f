#pragma once

#include <optional>
#include <string>

#include "platform/base/Error.h"

namespace orvane {

// Why the interceptor blocked an interstitial; the managers hand it to the ad delegate.
using OVInterstitialInterceptReason = std::string;

inline constexpr char OVInterstitialInterceptReasonSceneInvalid[] = "scene_invalid";
inline constexpr char OVInterstitialInterceptReasonGlobalCooldown[] = "global_cooldown_block";
inline constexpr char OVInterstitialInterceptReasonStrategyMissing[] = "strategy_missing";
inline constexpr char OVInterstitialInterceptReasonCurLevel[] = "cur_level_block";
inline constexpr char OVInterstitialInterceptReasonImpressionInterval[] =
    "ad_impression_interval_block";
inline constexpr char OVInterstitialInterceptReasonDailyLimit[] = "ad_daily_limit_block";
inline constexpr char OVInterstitialInterceptReasonTimesInterval[] = "ad_times_interval_block";
inline constexpr char OVInterstitialInterceptReasonLevelInterval[] = "ad_level_interval_block";
inline constexpr char OVInterstitialInterceptReasonOnlineTime[] = "online_time_block";

// The error both interstitial managers report for a blocked scene: domain "OVInterstitial",
// code -4, the reason as its description ("scene_intercepted" when there is none).
Error OVInterstitialInterceptError(const std::optional<OVInterstitialInterceptReason>& reason);

}  // namespace orvane
