#pragma once

#include <cstdint>

namespace orvane {

// The ad types the remove-ads switches name. Callers may pass other numbers; they are stored
// under their own key.
enum OVRemoveAdType : int64_t {
  OVRemoveAdTypeUnknown = -1,
  OVRemoveAdTypeRewardedVideo = 0,
  OVRemoveAdTypeInterstitial = 1,
  OVRemoveAdTypeBanner = 2,
  OVRemoveAdTypeSplash = 3,
  OVRemoveAdTypeNative = 4,
  OVRemoveAdTypeAudio = 5,
  OVRemoveAdTypeAll = 6,  // types 1 to 5
};

}  // namespace orvane
