/*
 * Converts profiles to and from dictionaries and keeps the current one in the state of the process
 * run. One table of text fields drives both conversions, so they agree on the keys.
 * setCurrentProfile swaps the value first and posts the change afterwards, using toDictionary for
 * the new and the old profile.
 */
#include "platform/vendors/facebook/FacebookProfile.h"

#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

namespace {

using Field = std::optional<std::string> FacebookProfile::*;

constexpr std::pair<const char*, Field> kTextFields[] = {
    {"firstName", &FacebookProfile::firstName}, {"middleName", &FacebookProfile::middleName},
    {"lastName", &FacebookProfile::lastName},   {"name", &FacebookProfile::name},
    {"linkURL", &FacebookProfile::linkURL},     {"imageURL", &FacebookProfile::imageURL},
};

}  // namespace

Json FacebookProfile::toDictionary() const {
  Json dictionary{{"userID", userID}, {"refreshDate", refreshDate}};
  for (const auto& [key, field] : kTextFields) {
    // An unset field leaves its key out, and no null is written; fromDictionary reads either form
    // as unset.
    if (this->*field) dictionary[key] = *(this->*field);
  }
  return dictionary;
}

std::optional<FacebookProfile> FacebookProfile::fromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  const Json userID = dictionary.value("userID", Json());
  // A missing refreshDate reads as 0, while one that is present but not a number, null included,
  // refuses the whole dictionary.
  const Json refresh = dictionary.value("refreshDate", Json(0));
  if (!userID.is_string() || userID.get_ref<const std::string&>().empty() || !refresh.is_number()) {
    return std::nullopt;
  }
  FacebookProfile profile;
  profile.userID = userID.get<std::string>();
  profile.refreshDate = refresh.get<double>();
  for (const auto& [key, field] : kTextFields) {
    const auto found = dictionary.find(key);
    if (found == dictionary.end() || found->is_null()) continue;
    if (!found->is_string()) return std::nullopt;
    profile.*field = found->get<std::string>();
  }
  return profile;
}

std::optional<FacebookProfile> FacebookProfile::currentProfile() {
  auto run = vendor().run();
  if (!run) return std::nullopt;
  return run->currentProfile;
}

void FacebookProfile::setCurrentProfile(const std::optional<FacebookProfile>& profile) {
  vendor().recorder().record("setCurrentProfile", {{"hasProfile", profile.has_value()}});
  std::optional<FacebookProfile> old;
  {
    // The inner block drops the run handle before the post, so observers are called without it
    // being held.
    auto run = vendor().run();
    if (!run) return;
    // The comparison covers every field, so the same user with a later refreshDate still counts as
    // a change.
    if (run->currentProfile == profile) return;
    old = std::exchange(run->currentProfile, profile);
  }
  Json userInfo = Json::object();
  if (profile) userInfo[FBSDKProfileChangeNewKey] = profile->toDictionary();
  if (old) userInfo[FBSDKProfileChangeOldKey] = old->toDictionary();
  NotificationCenter::defaultCenter().post(FBSDKProfileDidChangeNotification, nullptr, userInfo);
}

}  // namespace orvane::platform::vendors::facebook
