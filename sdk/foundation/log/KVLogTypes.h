/*
 * Numbers the log levels by rising severity and gives each log tag a number.
 */
#pragma once

#include <cstdint>

namespace orvane {

using KVLogLevel = uint64_t;
using KVLogTag = uint64_t;

// Plain integers, so a caller can pass values outside the list.
enum : uint64_t {
  KVLogLevelVerbose = 0,
  KVLogLevelDebug = 1,
  KVLogLevelInfo = 2,
  KVLogLevelWarning = 3,
  KVLogLevelError = 4,
  KVLogLevelNone = 5,  // as a minimum level: nothing is logged
};

// The values run from 0 to 20 without a gap and index kTagNames.
enum : uint64_t {
  KVLogTagGeneral = 0,
  KVLogTagAd,
  KVLogTagAdRequest,
  KVLogTagAdShow,
  KVLogTagAdClick,
  KVLogTagNetwork,
  KVLogTagCache,
  KVLogTagBidding,
  KVLogTagWaterfall,
  KVLogTagReward,
  KVLogTagInterstitial,
  KVLogTagBanner,
  KVLogTagNative,
  KVLogTagSDKInit,
  KVLogTagInitialization,
  KVLogTagError,
  KVLogTagPerformance,
  KVLogTagAPI,
  KVLogTagIAP,
  KVLogTagFirebase,
  KVLogTagLogin = 20,
};

}  // namespace orvane
