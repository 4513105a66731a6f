#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace orvane {

// The records of the configuration document, built from its entries by OVConfigReader. Every
// member is read loosely (strings through the safe string getter, flags through the safe boolean
// getter); a member the entry lacks stays none.

// "ta_config": the ThinkingData entry.
struct OVTAConfig {
  std::optional<std::string> server_url;
  std::optional<std::string> app_id;

  static OVTAConfig fromDictionary(const Json& entry);
};

// "adjust_config": the Adjust entry.
struct OVAdjustConfig {
  std::optional<std::string> app_token;
  std::optional<std::string> sdk_iap_revenue_token;

  static OVAdjustConfig fromDictionary(const Json& entry);
};

// "fb_config": the Facebook entry.
struct OVFBConfig {
  std::optional<std::string> facebook_AppId;
  std::optional<std::string> facebook_client_token;

  static OVFBConfig fromDictionary(const Json& entry);
};

// One ad unit of one network. `ad_unitID` is the entry's "primaryad_unitID"; the secondary id is
// read from the document by the reader's class operations, not kept here.
struct OVAdUnitConfig {
  std::string ad_type;  // "IS" or "MAX"
  std::string ad_unitID;
  bool is_low = false;

  // None unless the entry is an object with a non-empty "ad_type" and "primaryad_unitID".
  static std::optional<OVAdUnitConfig> fromDictionary(const Json& entry);
};

// "odeeoConfig" inside "ad_config".
struct OVOdeeoConfig {
  std::optional<std::string> app_id;
  std::optional<std::string> audio_icon_placement_id;
  std::optional<std::string> audio_banner_placement_id;
  std::optional<std::string> audio_rewarded_icon_placement_id;
  std::optional<std::string> audio_rewarded_banner_placement_id;

  static OVOdeeoConfig fromDictionary(const Json& entry);
};

// "ad_config": keys and the five ad-unit lists, in file order.
struct OVConfigAdConfig {
  std::optional<std::string> default_sdk_type;
  std::optional<std::string> IS_AppKey;
  std::optional<std::string> GADApplicationIdentifier;
  std::optional<std::string> Max_AppKey;
  std::optional<std::string> max_review_api_key;
  std::vector<OVAdUnitConfig> BannerIds;
  std::vector<OVAdUnitConfig> InterIds;
  std::vector<OVAdUnitConfig> SplashIds;
  std::vector<OVAdUnitConfig> RewardIds;
  std::vector<OVAdUnitConfig> NativeIds;
  std::optional<OVOdeeoConfig> odeeoConfig;

  // Malformed ad-unit entries are skipped with a warning naming the list and the index.
  static OVConfigAdConfig fromDictionary(const Json& entry);
};

// One product: both members are required.
struct OVIAPProductConfig {
  std::string productId;
  std::string dollar_price;

  static std::optional<OVIAPProductConfig> fromDictionary(const Json& entry);
};

// "IAP_Config": the three product lists, in file order.
struct OVIAPConfig {
  std::vector<OVIAPProductConfig> consumableIds;
  std::vector<OVIAPProductConfig> nonConsumableIds;
  std::vector<OVIAPProductConfig> subscribeIds;

  // Malformed product entries are skipped with a warning naming the list and the index.
  static OVIAPConfig fromDictionary(const Json& entry);
};

}  // namespace orvane
