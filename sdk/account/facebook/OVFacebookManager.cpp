/*
 * Drives Facebook login, profile fetching, sharing and level-value events through static
 * operations that mostly delegate to one shared manager. A login result goes through
 * handleLoginResult to fetchUserInfo and profileAnswered, which caches the profile and hands it to
 * the lifecycle manager, looked up by class name. A share is tracked, shown in a dialog, and
 * finished by one of the sharer methods, which report to analytics, to the lifecycle manager and
 * to a one-time callback. Observers registered in didCreate copy token and profile changes into
 * slot 0 of the account cache. mutex_ guards the cached profile, the share callback and the level
 * mapping, and is released before delegates, callbacks or the events SDK are called.
 */
#include "sdk/account/facebook/OVFacebookManager.h"

#include <utility>
#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/format.h"
#include "platform/system/TrackingAuthorization.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/Window.h"
#include "platform/vendors/facebook/FacebookAccessToken.h"
#include "platform/vendors/facebook/FacebookAppEvents.h"
#include "platform/vendors/facebook/FacebookApplicationDelegate.h"
#include "platform/vendors/facebook/FacebookGraphRequest.h"
#include "platform/vendors/facebook/FacebookProfile.h"
#include "platform/vendors/facebook/FacebookSettings.h"
#include "sdk/account/byname/OVLifecycleManagerByName.h"
#include "sdk/account/consent/OVATTManager.h"
#include "sdk/account/facebook/OVSUCache.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/foundation/config/KVSDKStartupConfig.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

namespace fb = platform::vendors::facebook;

namespace {

constexpr KVLogTag kTag = KVLogTagAPI;
constexpr const char* kPlatform = "facebook";
// The picture field comes back as a nested object, which is why userInfoFromGraphResult walks
// "picture" and then "data" to reach the address. A field added here also needs reading there.
constexpr const char* kProfileFields = "id,name,email,picture.type(large)";
// Both prefixes start without the key's opening quote, so they match text cut out of a JSON object
// just after that quote. This one also takes in the opening quote of the value.
constexpr const char* kQuotedKeyPrefix = "sdk_fb_lv_event\":\"";
constexpr const char* kKeyPrefix = "sdk_fb_lv_event\":";

template <class... Args>
void logInfo(const char* format, const Args&... args) {
  KVLogUtils::info(kTag, format, args...);
}

// Errors go out under KVLogTagError instead of kTag, so a filter on kTag alone does not show them.
template <class... Args>
void logError(const char* format, const Args&... args) {
  KVLogUtils::error(KVLogTagError, format, args...);
}

// The lifecycle manager hands Facebook results to the Facebook delegates; without it (a build
// without the facade) the result is dropped.
void forward(const char* what, const std::function<void(OVLifecycleManagerByName&)>& call) {
  // The lookup is made anew for each result, so a lifecycle manager that becomes available later
  // is picked up without any registration here. The call runs before forward returns, which is
  // what lets callers capture their locals by reference.
  auto lifecycle = platform::ClassRegistry::instance<OVLifecycleManagerByName>(
      OVFacebookManager::kLifecycleManagerClass);
  if (!lifecycle) {
    KVLogUtils::warning(kTag, "[OVFacebookManager] OVLifecycleManager 不可用，丢弃 %@", what);
    return;
  }
  call(*lifecycle);
}

void track(const std::string& event, const Json& properties) {
  OVThinkingManager::sharedManager().thinkingTrackEventWithKey(event, properties);
}

// The profile of a Graph "me" answer: "id", "name", "email", "picture" → "data" → "url".
OVFacebookUserInfo userInfoFromGraphResult(const Json& result) {
  OVFacebookUserInfo info;
  // A missing id or name becomes an empty string, while email and picture address stay unset, so
  // readers can tell "not given" from "empty" only for those two.
  info.userId = KVJSONUtils::stringMember(result, "id").value_or("");
  info.name = KVJSONUtils::stringMember(result, "name").value_or("");
  info.email = KVJSONUtils::stringMember(result, "email");
  const Json* picture = KVJSONUtils::member(result, "picture");
  const Json* data = picture ? KVJSONUtils::member(*picture, "data") : nullptr;
  if (data) info.pictureURL = KVJSONUtils::stringMember(*data, "url");
  return info;
}

// A profile answer as it may be logged: the picture's signed address by its scheme and host.
Json loggableProfile(Json result) {
  // The answer is taken by value, so the rewriting below touches only the copy for the log; the
  // caller still reads the full picture address from its own object. An answer lacking any step on
  // the way to the address is returned as it is.
  if (!result.is_object()) return result;
  const auto picture = result.find("picture");
  if (picture == result.end() || !picture->is_object()) return result;
  const auto data = picture->find("data");
  if (data == picture->end() || !data->is_object()) return result;
  const auto url = data->find("url");
  if (url == data->end() || !url->is_string()) return result;
  // url points into the copied answer, so assigning through it replaces the address in place. Text
  // that does not parse is replaced by a fixed note and is not logged raw.
  const auto parsed = platform::URL::withString(url->get_ref<const std::string&>());
  *url = parsed ? KVLogUtils::urlForLogging(*parsed) : std::string("(无效地址)");
  return result;
}

// The mapping text without its quoted-key prefix and closing quote.
std::string withoutKeyWrapping(std::string text) {
  // The longer prefix has to be tried first, because the shorter one is its beginning and would
  // match too, leaving a stray quote in front of the first entry. With this order,
  // sdk_fb_lv_event":"fb_level_win_5:1.2" becomes fb_level_win_5:1.2 once the closing quote is
  // dropped below.
  for (std::string_view prefix : {kQuotedKeyPrefix, kKeyPrefix}) {
    if (text.starts_with(prefix)) {
      text.erase(0, prefix.size());
      break;
    }
  }
  // Removes one closing quote at most, and does so even when no prefix was found.
  if (text.ends_with('"')) text.pop_back();
  return text;
}

// "event:value;…": entries of exactly two non-empty parts; a later entry of a key wins.
std::map<std::string, double> parseLevelValues(std::string_view text) {
  // For example, "a:1;b:2:3;:4;a:5" gives only a = 5: the second entry has two colons, the third
  // has no key, and the last replaces the first.
  std::map<std::string, double> values;
  size_t start = 0;
  // The bound includes text.size(), so empty text and text ending in ";" get one more pass over an
  // empty entry, which is skipped for having no colon.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string entry = KVSDKStartupConfig::trimmed(text.substr(start, end - start));
    // Advanced before the checks below, since each continue would otherwise read the same entry
    // again without end.
    start = end + 1;
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || entry.find(':', colon + 1) != std::string::npos) continue;
    const std::string key = KVSDKStartupConfig::trimmed(std::string_view(entry).substr(0, colon));
    const std::string value =
        KVSDKStartupConfig::trimmed(std::string_view(entry).substr(colon + 1));
    if (key.empty() || value.empty()) continue;
    values[key] = KVSDKStartupConfig::doubleFromString(value);
  }
  return values;
}

}  // namespace

// Any status other than Authorized counts as a refusal, including the one before the player has
// been asked.
bool OVFacebookAdvertiserTrackingAllowed() {
  return platform::TrackingAuthorization::trackingAuthorizationStatus() ==
         platform::TrackingAuthorizationStatus::Authorized;
}

OVFacebookManager::OVFacebookManager(Key) {}

OVFacebookManager::~OVFacebookManager() {
  // Uses existing() so that teardown works only with a center that is already there. The weak
  // pointer has expired by the time the destructor runs: it can still identify the registration
  // but can no longer be locked.
  if (auto center = platform::NotificationCenter::existing()) {
    center->removeObserver(std::weak_ptr<void>(weak_from_this()));
  }
}

// Registration happens here and not in the constructor because weak_from_this() yields an empty
// pointer until a shared_ptr owns the object. The two handlers that need the manager hold it
// weakly, so being an observer does not keep it alive, and a late notification is ignored.
void OVFacebookManager::didCreate() {
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<OVFacebookManager> weak = weak_from_this();
  center.addObserver(weak, fb::FBSDKAccessTokenDidChangeNotification, nullptr,
                     [weak](const platform::Notification& notification) {
                       if (auto self = weak.lock()) self->accessTokenChanged(notification);
                     });
  center.addObserver(weak, fb::FBSDKProfileDidChangeNotification, nullptr,
                     [weak](const platform::Notification& notification) {
                       if (auto self = weak.lock()) self->updateContent(notification);
                     });
  // The flag follows the player's answer whenever the permission request ends.
  center.addObserver(
      weak, OVATTManager::OVATTManagerDidCompleteNotification, nullptr,
      [](const platform::Notification&) {
        // Reads the current status again instead of trusting the notification's content, and needs
        // no manager state, hence no captured pointer.
        fb::FacebookAdSettings::setAdvertiserTrackingEnabled(OVFacebookAdvertiserTrackingAllowed());
      });
  logInfo("📘 OVFacebookManager 初始化完成");
}

// Class operations.

bool OVFacebookManager::initializeWithApplication(const Json& launchOptions) {
  sharedManager();  // observes from the start
  const bool started =
      fb::FacebookApplicationDelegate::sharedInstance().applicationDidFinishLaunching(
          launchOptions.is_object() ? launchOptions : Json::object());
  // Set at launch from the status known so far, whether or not the SDK started; later answers
  // arrive through the observer added in didCreate.
  fb::FacebookAdSettings::setAdvertiserTrackingEnabled(OVFacebookAdvertiserTrackingAllowed());
  fb::FacebookSettings::sharedSettings().enableLoggingBehavior(fb::FBSDKLoggingBehaviorAppEvents);
  logInfo("📘 Facebook SDK 初始化%@", started ? "成功" : "失败");
  return started;
}

// The return value is the SDK's own answer, so a caller can offer a refused URL to another
// handler. The log gets the reduced form of the URL, because a login callback may carry
// credentials in it.
bool OVFacebookManager::handleOpenURL(const platform::URL& url, const Json& options) {
  const bool handled = fb::FacebookApplicationDelegate::sharedInstance().applicationOpenURL(
      url, options.is_object() ? options : Json::object());
  logInfo("📘 处理URL回调: %@, 结果: %@", KVLogUtils::urlForLogging(url), handled ? "成功" : "失败");
  return handled;
}

void OVFacebookManager::login() {
  OVFacebookManager& manager = sharedManager();
  // With a token present no dialog is opened. The profile is fetched again instead, and since
  // profileAnswered also reports a login success, callers see the same outcome as after a fresh
  // login.
  if (fb::FacebookAccessToken::currentAccessToken()) {
    logInfo("📘 用户已登录，直接返回用户信息");
    manager.fetchUserInfo();
    return;
  }
  logInfo("📘 开始Facebook登录");
  std::weak_ptr<OVFacebookManager> weak = manager.weak_from_this();
  manager.loginManager_.logInWithPermissions({"public_profile", "email"}, nullptr,
                                             [weak](const auto& result, const auto& error) {
                                               if (auto self = weak.lock())
                                                 self->handleLoginResult(result, error);
                                             });
}

void OVFacebookManager::logout() {
  OVFacebookManager& manager = sharedManager();
  logInfo("📘 开始Facebook登出");
  manager.loginManager_.logOut();
  {
    // From here on getCachedUserInfo returns nothing until another profile answer arrives. The
    // lock covers only the cached field, not the SDK call above.
    std::lock_guard lock(manager.mutex_);
    manager.cachedUserInfo_.reset();
  }
  logInfo("✅ Facebook登出完成");
}

bool OVFacebookManager::isLoggedIn() {
  // Tells only that a token exists; the profile may not have been fetched yet, so
  // getCachedUserInfo can still be empty while this is true.
  return fb::FacebookAccessToken::currentAccessToken().has_value();
}

std::optional<std::string> OVFacebookManager::currentAccessToken() {
  const auto token = fb::FacebookAccessToken::currentAccessToken();
  if (!token) return std::nullopt;
  return token->tokenString;
}

void OVFacebookManager::getUserInfo() { sharedManager().fetchUserInfo(); }

std::optional<OVFacebookUserInfo> OVFacebookManager::getCachedUserInfo() {
  OVFacebookManager& manager = sharedManager();
  // The return value is copied while the lock is held, so the caller owns a snapshot that later
  // answers do not change.
  std::lock_guard lock(manager.mutex_);
  return manager.cachedUserInfo_;
}

void OVFacebookManager::shareWithTitle(const std::optional<std::string>& title,
                                       const std::optional<std::string>& url,
                                       const std::optional<std::string>& description) {
  sharedManager().shareContentWithTitle(title, url, description);
}

void OVFacebookManager::shareImage(const std::optional<platform::ui::Image>& image) {
  sharedManager().shareImageContent(image);
}

void OVFacebookManager::updateConfiguredLevelValueEvents(const Json& text) {
  sharedManager().updateConfiguredLevelValueEventsInternal(text);
}

bool OVFacebookManager::trackConfiguredLevelWinEvent(int64_t level) {
  return sharedManager().trackConfiguredLevelWinEventInternal(level);
}

// Login and profile.

void OVFacebookManager::handleLoginResult(const std::optional<LoginResult>& result,
                                          const std::optional<Error>& error) {
  // A missing result without an error is treated as a failure as well, with the default text for
  // 1003. This check must stay first, because the code below dereferences result.
  if (error || !result) {
    const std::string description =
        error ? error->localizedDescription() : OVFacebookErrorDefaultMessage(1003);
    logError("❌ Facebook登录失败: %@", description);
    const Error failure = OVFacebookError(1003, description);
    forward("forwardFacebookLoginError:", [&](OVLifecycleManagerByName& lifecycle) {
      lifecycle.forwardFacebookLoginError(failure);
    });
    return;
  }
  // Cancelling has its own delegate call and carries no error, so it is not counted among the 1003
  // failures.
  if (result->isCancelled) {
    logInfo("❌ 用户取消Facebook登录");
    forward("forwardFacebookLoginCancel",
            [](OVLifecycleManagerByName& lifecycle) { lifecycle.forwardFacebookLoginCancel(); });
    return;
  }
  logInfo("✅ Facebook登录成功");
  // Login success is not reported at this point but only once the profile has arrived. If that
  // request fails, the delegates get a user-info error and no login success.
  fetchUserInfo();
}

void OVFacebookManager::fetchUserInfo() {
  // Without a token no request is sent; the delegates get error 1009 straight away, before this
  // method returns.
  if (!fb::FacebookAccessToken::currentAccessToken()) {
    logError("❌ 无有效访问令牌，无法获取用户信息");
    const Error failure = OVFacebookError(1009, std::string("无有效访问令牌"));
    forward("forwardFacebookUserInfoError:", [&](OVLifecycleManagerByName& lifecycle) {
      lifecycle.forwardFacebookUserInfoError(failure);
    });
    return;
  }
  logInfo("📘 开始获取用户信息");
  std::weak_ptr<OVFacebookManager> weak = weak_from_this();
  fb::FacebookGraphRequest("me", Json{{"fields", kProfileFields}})
      .startWithCompletion([weak](const Json& result, const std::optional<Error>& error) {
        if (auto self = weak.lock()) self->profileAnswered(result, error);
      });
}

void OVFacebookManager::profileAnswered(const Json& result, const std::optional<Error>& error) {
  // On failure the cached profile keeps its earlier value, and the delegates get 1006 with the
  // SDK's description.
  if (error) {
    const std::string description = error->localizedDescription();
    logError("❌ 获取用户信息失败: %@", description);
    const Error failure = OVFacebookError(1006, description);
    forward("forwardFacebookUserInfoError:", [&](OVLifecycleManagerByName& lifecycle) {
      lifecycle.forwardFacebookUserInfoError(failure);
    });
    return;
  }
  logInfo("✅ 获取用户信息成功: %@", loggableProfile(result));
  const OVFacebookUserInfo info = userInfoFromGraphResult(result);
  {
    // The lock ends before the delegates are called, so one that calls getCachedUserInfo, which
    // takes the same mutex, already finds the new profile.
    std::lock_guard lock(mutex_);
    cachedUserInfo_ = info;
  }
  // A plain profile refresh reports a login success too: the delegates rely on it.
  const Json dictionary = info.toDictionary();
  forward("forwardFacebookLoginSuccess:", [&](OVLifecycleManagerByName& lifecycle) {
    lifecycle.forwardFacebookLoginSuccess(dictionary);
  });
  forward("forwardFacebookUserInfoSuccess:", [&](OVLifecycleManagerByName& lifecycle) {
    lifecycle.forwardFacebookUserInfoSuccess(dictionary);
  });
}

// Sharing.

void OVFacebookManager::shareContentWithTitle(const std::optional<std::string>& title,
                                              const std::optional<std::string>& url,
                                              const std::optional<std::string>& description) {
  logInfo("📘 开始Facebook链接分享");
  // Counts the attempt, not a dialog that appeared: the event goes out before
  // showShareDialogWithContent checks whether anything can be shown.
  track("SDK_share_request", Json{{"w_share_type", "link"},
                                  {"w_share_platform", kPlatform},
                                  {"w_share_title", title.value_or("")},
                                  {"w_share_url", url.value_or("")},
                                  {"w_share_description", description.value_or("")}});
  logInfo("📊 埋点事件: SDK_share_request, 平台: facebook, 类型: link");
  // The title is not shown: the link dialog has no place for it.
  fb::FacebookShareLinkContent content;
  // Text that is no URL leaves contentURL unset without stopping the share; whether such content
  // can be shown is left to canShow below.
  if (url) content.contentURL = platform::URL::withString(*url);
  content.quote = description;
  showShareDialogWithContent(SharingContent(std::move(content)));
}

void OVFacebookManager::shareImageContent(const std::optional<platform::ui::Image>& image) {
  logInfo("📘 开始Facebook图片分享");
  const platform::Size size = image ? image->size : platform::Size{};
  // The size is sent as whole numbers, so 1024.4 by 768 becomes "1024x768". A missing image is
  // described by a default Size.
  track("SDK_share_request", Json{{"w_share_type", "image"},
                                  {"w_share_platform", kPlatform},
                                  {"w_image_size", format("%.0fx%.0f", size.width, size.height)}});
  logInfo("📊 埋点事件: SDK_share_request, 平台: facebook, 类型: image");
  fb::FacebookSharePhotoContent content;
  content.photos.push_back(fb::FacebookSharePhoto{image, true});
  showShareDialogWithContent(SharingContent(std::move(content)));
}

void OVFacebookManager::showShareDialogWithContent(const std::optional<SharingContent>& content) {
  // These early failures reach the lifecycle manager only; unlike the sharer methods, they send no
  // analytics event.
  const auto fail = [](const char* message) {
    logError("❌ %@", message);
    forward("forwardFacebookShareComplete:message:",
            [message](OVLifecycleManagerByName& lifecycle) {
              lifecycle.forwardFacebookShareComplete(false, std::string(message));
            });
  };
  if (!content) {
    fail("分享内容为空");
    return;
  }
  // The manager passes itself as a weak delegate, and the dialog reports back through the
  // sharerDid methods below. The share is therefore still open when this method returns.
  auto dialog =
      fb::FacebookShareDialog::dialogWithViewController(nullptr, content, weak_from_this());
  if (!dialog->canShow()) {
    fail("无法显示分享对话框");
    return;
  }
  dialog->show();
}

OVFacebookManager::ShareCallback OVFacebookManager::takeShareCallback() {
  std::lock_guard lock(mutex_);
  // Taking and clearing in one step under the lock means a callback runs for one outcome only. The
  // caller invokes it after the lock is gone, so the callback may itself call setShareCallback for
  // the next share.
  return std::exchange(shareCallback_, nullptr);
}

void OVFacebookManager::setShareCallback(ShareCallback callback) {
  std::lock_guard lock(mutex_);
  // Replaces a callback that is still waiting; the earlier one is then not called.
  shareCallback_ = std::move(callback);
}

void OVFacebookManager::sharerDidCompleteWithResults(fb::FacebookShareDialog&,
                                                     const Json& results) {
  logInfo("✅ Facebook分享成功");
  // The post id is optional: the event sends an empty string in its place, while the callback's
  // shareId stays unset.
  const std::optional<std::string> postId = KVJSONUtils::stringMember(results, "postId");
  track("SDK_share_success", Json{{"w_share_platform", kPlatform},
                                  {"w_share_result", "success"},
                                  {"w_post_id", postId.value_or("")}});
  logInfo("📊 埋点事件: SDK_share_success, 平台: facebook");
  forward("forwardFacebookShareComplete:message:", [](OVLifecycleManagerByName& lifecycle) {
    lifecycle.forwardFacebookShareComplete(true, std::string("分享成功"));
  });
  // The callback comes last, after the analytics event and the lifecycle manager, in all three
  // outcomes.
  if (auto callback = takeShareCallback()) {
    OVFacebookShareResult result;
    result.success = true;
    result.shareId = postId;
    result.shareTime = platform::Clock::nowSeconds();
    callback(result, std::nullopt);
  }
}

void OVFacebookManager::sharerDidFailWithError(fb::FacebookShareDialog&, const Error& error) {
  const std::string description = error.localizedDescription();
  logError("❌ Facebook分享失败: %@", description);
  // The event keeps the SDK's own error code, whereas the callback gets the text wrapped in 1004;
  // look for the original cause in the event.
  track("SDK_share_fail", Json{{"w_share_platform", kPlatform},
                               {"w_share_result", "fail"},
                               {"w_error_code", error.code},
                               {"w_error_message", description}});
  logInfo("📊 埋点事件: SDK_share_fail, 平台: facebook, 错误: %@", description);
  forward("forwardFacebookShareComplete:message:", [&](OVLifecycleManagerByName& lifecycle) {
    lifecycle.forwardFacebookShareComplete(false, description);
  });
  if (auto callback = takeShareCallback())
    callback(std::nullopt, OVFacebookError(1004, description));
}

void OVFacebookManager::sharerDidCancel(fb::FacebookShareDialog&) {
  logInfo("❌ 用户取消Facebook分享");
  track("SDK_share_cancel", Json{{"w_share_platform", kPlatform}, {"w_share_result", "cancel"}});
  logInfo("📊 埋点事件: SDK_share_cancel, 平台: facebook");
  forward("forwardFacebookShareComplete:message:", [](OVLifecycleManagerByName& lifecycle) {
    lifecycle.forwardFacebookShareComplete(false, std::string("用户取消分享"));
  });
  if (auto callback = takeShareCallback()) {
    // The lifecycle manager sees a cancelled share as an unsuccessful one and can tell it apart by
    // the message only, while the callback gets the separate code 1005.
    callback(std::nullopt, OVFacebookError(1005, std::string("用户取消分享")));
  }
}

// Level values.

void OVFacebookManager::updateConfiguredLevelValueEventsInternal(const Json& value) {
  // Trimming comes before unwrapping because the prefix is looked for at the very start of the
  // text. A value that is not a string counts as empty text and so clears the mapping.
  const std::string text = withoutKeyWrapping(
      value.is_string() ? KVSDKStartupConfig::trimmed(value.get_ref<const std::string&>())
                        : std::string());
  std::optional<size_t> entries;  // none: cleared
  {
    std::lock_guard lock(mutex_);
    // Compared once unwrapped, so that the same text applied again changes nothing.
    if (text == configuredLevelConfigRaw_) return;
    // Raw text and map are replaced under one lock, so the text kept for comparison belongs to the
    // map in use.
    configuredLevelConfigRaw_ = text;
    configuredLevelValueMap_ = parseLevelValues(text);
    // A count of zero differs from no count: text with no usable entry, such as "abc", logs an
    // update with 0 entries, while empty text logs a clearing.
    if (!text.empty()) entries = configuredLevelValueMap_.size();
  }
  if (entries) {
    logInfo("📘 FB关卡价值配置已更新: %lu", *entries);
  } else {
    logInfo("📘 FB关卡价值配置已清空");
  }
}

bool OVFacebookManager::trackConfiguredLevelWinEventInternal(int64_t level) {
  // Levels count from 1; anything lower is turned away before the configuration is read.
  if (level < 1) return false;
  const auto stored =
      KVSDKStartupConfigManager::sharedManager().getFacebookLevelEventConfiguration();
  // The stored text is applied before each event, so a change in it takes effect without a
  // restart. It replaces whatever mapping is held, and with nothing stored the mapping is cleared.
  // Unchanged text returns early there, so it is not parsed again.
  updateConfiguredLevelValueEventsInternal(stored ? Json(*stored) : Json());
  // This name must equal a key of the mapping exactly: level 7 looks for "fb_level_win_7", so an
  // entry "fb_level_win_7:0.99" sends 0.99. A level without an entry sends nothing and returns
  // false.
  const std::string name = format("fb_level_win_%ld", level);
  double value = 0;
  {
    std::lock_guard lock(mutex_);
    const auto found = configuredLevelValueMap_.find(name);
    if (found == configuredLevelValueMap_.end()) return false;
    // Copied out so that the event can be sent after the lock is released.
    value = found->second;
  }
  fb::FacebookAppEvents::shared().logEvent(name, value,
                                           Json{{"level_id", level}, {"level_value", value}});
  logInfo("📘 FB关卡价值事件上报: %@ value=%.2f", name, value);
  return true;
}

std::map<std::string, double> OVFacebookManager::configuredLevelValueMap() const {
  std::lock_guard lock(mutex_);
  return configuredLevelValueMap_;
}

std::string OVFacebookManager::configuredLevelConfigRaw() const {
  std::lock_guard lock(mutex_);
  return configuredLevelConfigRaw_;
}

// The account cache's slot 0 follows the SDK's token and profile.

void OVFacebookManager::accessTokenChanged(const platform::Notification& notification) {
  const Json* changed =
      KVJSONUtils::member(notification.userInfo, fb::FBSDKAccessTokenChangeNewKey);
  // A missing new token and one that cannot be read are handled alike, as the end of the session.
  // The SDK's token and profile are then cleared, but the item in slot 0 is left in place.
  const auto token = changed ? fb::FacebookAccessToken::fromDictionary(*changed) : std::nullopt;
  if (!token) {
    fb::FacebookAccessToken::setCurrentAccessToken(std::nullopt);
    fb::FacebookProfile::setCurrentProfile(std::nullopt);
    return;
  }
  // The first token starts a blank item when the slot is empty. For an existing item only the
  // token is replaced, so its profile is kept.
  OVSUCacheItem item = OVSUCache::itemForSlot(0).value_or(OVSUCacheItem{});
  // An equal token leaves the cache untouched and avoids a needless write.
  if (item.token && item.token->isEqualToAccessToken(*token)) return;
  item.token = token;
  OVSUCache::saveItem(item, 0);
}

void OVFacebookManager::updateContent(const platform::Notification& notification) {
  const Json* changed = KVJSONUtils::member(notification.userInfo, fb::FBSDKProfileChangeNewKey);
  labelDisplayWithProfile(changed ? *changed : Json());
}

void OVFacebookManager::labelDisplayWithProfile(const Json& dictionary) {
  const auto profile = fb::FacebookProfile::fromDictionary(dictionary);
  // A notification without a readable profile keeps the cached one.
  if (!profile) return;
  // Only an account already cached takes the profile.
  auto item = OVSUCache::itemForSlot(0);
  // The item is created by accessTokenChanged, so a profile that arrives before any token has been
  // cached is dropped.
  if (!item) return;
  item->profile = profile;
  OVSUCache::saveItem(*item, 0);
}

// Older entry points.

void OVFacebookManager::newLogin() {
  // Differs from login in three ways: it does not check for a token first, it asks for the public
  // profile only, and it uses a login manager of its own. Its result still joins the common path
  // in handleLoginResult.
  logInfo("facebook login newLogin");
  std::shared_ptr<platform::ui::ViewController> root;
  const auto windows = platform::ui::ApplicationWindows::windows();
  // Falls back to a null controller when there is no window or the first entry is empty.
  if (!windows.empty() && windows.front()) root = windows.front()->rootViewController();
  std::weak_ptr<OVFacebookManager> weak = weak_from_this();
  fb::FacebookLoginManager().logInWithPermissions({"public_profile"}, root,
                                                  [weak](const auto& result, const auto& error) {
                                                    if (auto self = weak.lock())
                                                      self->FBLoginCompleWithResult(result, error);
                                                  });
}

void OVFacebookManager::FBLoginCompleWithResult(const std::optional<LoginResult>& result,
                                                const std::optional<Error>& error) {
  KVLogUtils::warning(
      kTag, "⚠️ 使用已弃用的登录完成方法，建议使用新的login方法");
  handleLoginResult(result, error);
}

void OVFacebookManager::FBLogOut() {
  // Unlike logout, this removes the cached account in slot 0 as well as ending the SDK session.
  OVSUCache::deleteItemInSlot(0);
  fb::FacebookAccessToken::setCurrentAccessToken(std::nullopt);
  fb::FacebookProfile::setCurrentProfile(std::nullopt);
  fb::FacebookLoginManager().logOut();
}

void OVFacebookManager::sysShareFunctionWithTitle(const std::optional<std::string>& title,
                                                  const std::optional<std::string>& url) {
  KVLogUtils::warning(
      kTag, "⚠️ 使用已弃用的系统分享方法，建议使用新的Facebook分享API");
  // The description is passed as an empty string, not as an absent one, so the quote of the shared
  // link is set but blank.
  shareContentWithTitle(title, url, std::string());
}

}  // namespace orvane
