#include "platform/vendors/facebook/FacebookAccessToken.h"

#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/vendors/facebook/FacebookState.h"

namespace orvane::platform::vendors::facebook {

using detail::vendor;

namespace {

std::optional<std::vector<std::string>> stringList(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const Json& item : value) {
    if (!item.is_string()) return std::nullopt;
    list.push_back(item.get<std::string>());
  }
  return list;
}

}  // namespace

bool FacebookAccessToken::isEqualToAccessToken(const FacebookAccessToken& other) const {
  return tokenString == other.tokenString && appID == other.appID && userID == other.userID &&
         permissions == other.permissions && declinedPermissions == other.declinedPermissions &&
         expirationDate == other.expirationDate && refreshDate == other.refreshDate;
}

Json FacebookAccessToken::toDictionary() const {
  return Json{{"tokenString", tokenString},
              {"appID", appID},
              {"userID", userID},
              {"permissions", permissions},
              {"declinedPermissions", declinedPermissions},
              {"expirationDate", expirationDate},
              {"refreshDate", refreshDate}};
}

std::optional<FacebookAccessToken> FacebookAccessToken::fromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  const Json tokenString = dictionary.value("tokenString", Json());
  const Json appID = dictionary.value("appID", Json(""));
  const Json userID = dictionary.value("userID", Json(""));
  const Json expiration = dictionary.value("expirationDate", Json(0));
  const Json refresh = dictionary.value("refreshDate", Json(0));
  const auto permissions = stringList(dictionary.value("permissions", Json::array()));
  const auto declined = stringList(dictionary.value("declinedPermissions", Json::array()));
  if (!tokenString.is_string() || tokenString.get_ref<const std::string&>().empty() ||
      !appID.is_string() || !userID.is_string() || !expiration.is_number() ||
      !refresh.is_number() || !permissions || !declined) {
    return std::nullopt;
  }
  FacebookAccessToken token;
  token.tokenString = tokenString.get<std::string>();
  token.appID = appID.get<std::string>();
  token.userID = userID.get<std::string>();
  token.permissions = *permissions;
  token.declinedPermissions = *declined;
  token.expirationDate = expiration.get<double>();
  token.refreshDate = refresh.get<double>();
  return token;
}

std::optional<FacebookAccessToken> FacebookAccessToken::currentAccessToken() {
  auto run = vendor().run();
  if (!run) return std::nullopt;
  return run->currentAccessToken;
}

void FacebookAccessToken::setCurrentAccessToken(const std::optional<FacebookAccessToken>& token) {
  vendor().recorder().record("setCurrentAccessToken", {{"hasToken", token.has_value()}});
  std::optional<FacebookAccessToken> old;
  {
    auto run = vendor().run();
    if (!run) return;
    if (run->currentAccessToken == token) return;
    old = std::exchange(run->currentAccessToken, token);
  }
  Json userInfo = Json::object();
  if (token) userInfo[FBSDKAccessTokenChangeNewKey] = token->toDictionary();
  if (old) userInfo[FBSDKAccessTokenChangeOldKey] = old->toDictionary();
  userInfo[FBSDKAccessTokenDidChangeUserIDKey] =
      (token ? token->userID : std::string()) != (old ? old->userID : std::string());
  NotificationCenter::defaultCenter().post(FBSDKAccessTokenDidChangeNotification, nullptr,
                                           userInfo);
}

}  // namespace orvane::platform::vendors::facebook
