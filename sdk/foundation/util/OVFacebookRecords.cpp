#include "sdk/foundation/util/OVFacebookRecords.h"

#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/format.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace {

using Members = KVJSONUtils;

std::optional<std::string> stringMember(const Json& dictionary, const char* key) {
  return Members::stringMember(dictionary, key);
}

std::optional<std::string> pictureFrom(const Json& dictionary) {
  if (const Json* picture = Members::member(dictionary, "picture")) {
    // The nested form decides once it is there: a wrong level gives no picture at all.
    if (!picture->is_object()) return std::nullopt;
    const Json* data = Members::member(*picture, "data");
    if (!data || !data->is_object()) return std::nullopt;
    return stringMember(*data, "url");
  }
  return stringMember(dictionary, "pictureURL");
}

}  // namespace

OVFacebookUserInfo OVFacebookUserInfo::userInfoWithDictionary(const Json& dictionary) {
  OVFacebookUserInfo info;
  info.userId =
      stringMember(dictionary, "id").value_or(stringMember(dictionary, "userId").value_or(""));
  info.name =
      stringMember(dictionary, "name").value_or(stringMember(dictionary, "userName").value_or(""));
  info.email = stringMember(dictionary, "email");
  info.pictureURL = pictureFrom(dictionary);
  info.loginTime = platform::Clock::nowSeconds();
  return info;
}

Json OVFacebookUserInfo::toDictionary() const {
  Json dictionary = Json::object();
  dictionary["userId"] = userId;
  dictionary["name"] = name;
  if (email) dictionary["email"] = *email;
  if (pictureURL) dictionary["pictureURL"] = *pictureURL;
  if (loginTime) dictionary["loginTime"] = *loginTime;
  return dictionary;
}

std::string OVFacebookUserInfo::description() const {
  return format("<OVFacebookUserInfo: userId=%@, name=%@, email=%@>", userId, name, email);
}

OVFacebookShareResult OVFacebookShareResult::resultWithSuccess(bool success,
                                                               std::optional<std::string> message) {
  OVFacebookShareResult result;
  result.success = success;
  result.message =
      message ? std::move(message) : std::optional<std::string>(success ? "分享成功" : "分享失败");
  result.shareTime = platform::Clock::nowSeconds();
  return result;
}

OVFacebookShareResult OVFacebookShareResult::initWithSuccess(bool success,
                                                             const std::optional<Error>& error) {
  return resultWithSuccess(
      success, error ? std::optional<std::string>(error->localizedDescription()) : std::nullopt);
}

std::string OVFacebookShareResult::description() const {
  return format("<OVFacebookShareResult: success=%@, message=%@, shareId=%@>", success ? 1 : 0,
                message, shareId);
}

std::string OVFacebookErrorDefaultMessage(int64_t code) {
  switch (code) {
    case 1000:
      return "未知错误";
    case 1001:
      return "Facebook SDK未初始化";
    case 1002:
      return "用户取消登录";
    case 1003:
      return "Facebook登录失败";
    case 1004:
      return "Facebook分享失败";
    case 1006:
      return "获取用户信息失败";
    case 1007:
      return "网络连接错误";
    case 1008:
      return "权限被拒绝";
    case 1009:
      return "无有效访问令牌";
    default:  // 1005 and every unknown code
      return "Facebook操作失败";
  }
}

Error OVFacebookError(int64_t code, const std::optional<std::string>& message) {
  const std::string text = message ? *message : OVFacebookErrorDefaultMessage(code);
  return Error(kOVFacebookErrorDomain, code, {},
               {{NSLocalizedDescriptionKey, text}, {NSLocalizedFailureReasonErrorKey, text}});
}

}  // namespace orvane
