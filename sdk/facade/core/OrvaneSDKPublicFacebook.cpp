// The Facebook operations: thin passes to the Facebook manager, whose outcomes reach the
// application through the lifecycle manager's Facebook forwarding.

#include <optional>
#include <string>

#include "platform/system/URL.h"
#include "sdk/account/facebook/OVFacebookManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagSDKInit;

template <class... Args>
void facebookLog(const char* format, const Args&... args) {
  KVLogUtils::info(kTag, format, args...);
}

template <class... Args>
void logError(const char* format, const Args&... args) {
  KVLogUtils::error(kTag, format, args...);
}

// A link as it may be logged: links carry tokens in their query and fragment.
std::string loggableLink(const std::optional<std::string>& link) {
  if (!link) return "(null)";
  if (const auto url = platform::URL::withString(*link)) return KVLogUtils::urlForLogging(*url);
  return link->empty() ? std::string() : std::string("(无效链接)");
}

}  // namespace

void OrvaneSDKPublic::initializeFacebook(const std::optional<std::string>& appId,
                                         const std::shared_ptr<OVAdDelegate>& delegate) {
  facebookLog("📘 初始化Facebook, AppId: %@", appId);
  if (!appId || appId->empty()) {
    logError("❌ Facebook初始化失败: AppId为空");
    return;
  }
  if (delegate) setAdDelegate(delegate);
  facebookLog("✅ Facebook初始化完成");
}

bool OrvaneSDKPublic::handleFacebookURL(const platform::URL& url) {
  facebookLog("📘 处理Facebook URL回调: %@", KVLogUtils::urlForLogging(url));
  const bool handled = OVFacebookManager::handleOpenURL(url, Json::object());
  facebookLog("%@ Facebook URL处理结果: %@", handled ? "✅" : "❌", handled ? "成功" : "失败");
  return handled;
}

void OrvaneSDKPublic::facebookLogin() {
  facebookLog("📘 开始Facebook登录流程");
  OVFacebookManager::login();
}

void OrvaneSDKPublic::facebookLogout() {
  facebookLog("📘 开始Facebook登出流程");
  OVFacebookManager::logout();
  facebookLog("✅ Facebook登出流程完成");
}

bool OrvaneSDKPublic::isFacebookLoggedIn() {
  const bool loggedIn = OVFacebookManager::isLoggedIn();
  facebookLog("📘 Facebook登录状态: %@", loggedIn ? "已登录" : "未登录");
  return loggedIn;
}

std::optional<std::string> OrvaneSDKPublic::getFacebookAccessToken() {
  std::optional<std::string> token = OVFacebookManager::currentAccessToken();
  facebookLog("📘 Facebook访问令牌: %@", token ? "已获取" : "无令牌");
  return token;
}

void OrvaneSDKPublic::getFacebookUserInfo() {
  facebookLog("📘 获取Facebook用户信息");
  OVFacebookManager::getUserInfo();
}

std::optional<Json> OrvaneSDKPublic::getCachedFacebookUserInfo() {
  facebookLog("📘 获取缓存的Facebook用户信息");
  const std::optional<OVFacebookUserInfo> info = OVFacebookManager::getCachedUserInfo();
  if (!info) {
    facebookLog("📘 无缓存的Facebook用户信息");
    return std::nullopt;
  }
  Json dictionary{{"userId", info->userId},
                  {"userName", info->name},
                  {"email", info->email.value_or("")},
                  {"pictureURL", info->pictureURL.value_or("")}};
  facebookLog("✅ 获取缓存的Facebook用户信息成功: %@", info->name);
  return dictionary;
}

void OrvaneSDKPublic::facebookShareLink(const std::optional<std::string>& link,
                                        const std::optional<std::string>& quote) {
  facebookLog("📘 Facebook分享链接: %@", loggableLink(link));
  if (!link || link->empty()) {
    logError("❌ Facebook分享失败: 链接为空");
    return;
  }
  OVFacebookManager::shareWithTitle(std::string(), link, quote.value_or(""));
}

void OrvaneSDKPublic::facebookShareImage(const std::optional<platform::ui::Image>& image) {
  facebookLog("📘 Facebook分享图片");
  if (!image) {
    logError("❌ Facebook分享失败: 图片为空");
    return;
  }
  OVFacebookManager::shareImage(image);
}

void OrvaneSDKPublic::setFacebookVerboseLoggingEnabled(bool enabled) {
  facebookLog("📘 Facebook详细日志: %@", enabled ? "启用" : "禁用");
  facebookLog("✅ Facebook详细日志设置完成");
}

}  // namespace orvane
