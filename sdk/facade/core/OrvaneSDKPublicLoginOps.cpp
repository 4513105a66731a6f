// The public login operations: the explicit login, the login dialog, Sign in with Apple, the
// dialog language, the latest outcome and logout.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "sdk/account/login/KVLocalizationHelper.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/account/login/KVLoginDialogManager.h"
#include "sdk/account/login/KVLoginFlowUserInfo.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagLogin;
constexpr const char* kDefaultFailure = "登录失败";
constexpr const char* kDialogManagerClass = "KVLoginDialogManager";
constexpr const char* kPerformAuthSelector = "-performAuth:completion:";
// Shares its number with the server's account conflict. This one is raised locally and adds no
// response code to the info, which tells the two apart.
constexpr int64_t kAppIdMissingCode = 2001;
constexpr int64_t kAccountConflictCode = 2001;
constexpr int64_t kDeviceBoundCode = 2002;
constexpr const char* kDeviceBoundMessage = "设备已绑定账号";

// Returns the text itself or an absent value, so the result can be both tested and passed on;
// empty text never gets through.
std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::optional<std::string> storedOpenId() {
  auto value =
      platform::UserDefaults::standardUserDefaults().objectForKey(KVPersistedLoginInfo::kOpenIdKey);
  if (!value || !value->is_string()) return std::nullopt;
  return nonEmpty(value->get<std::string>());
}

bool loginSwitchOn() { return KVSDKStartupConfigManager::sharedManager().isLoginEnabled(); }

// Calls `completion` on the main queue, later, whatever thread this is.
void completeOnMain(const OrvaneSDKPublic::LoginCompletion& completion, bool success, Json info,
                    std::optional<Error> error) {
  if (!completion) return;
  // Always queued, even on the main thread, so a completion never runs inside the login code that
  // reports to it.
  platform::dispatch::mainQueue().async(
      [completion, success, info = std::move(info), error = std::move(error)] {
        completion(success, info, error);
      });
}

}  // namespace

// Explicit login by the host app. It sends the resolved device UUID and reports through
// `explicitLoginAnswered` or `explicitLoginFailed`. Unlike the auto-login flow, it neither retries
// nor opens conflict dialogs: a conflict is handed to the completion as a failure.
void OrvaneSDKPublic::loginWithAppId(const std::optional<std::string>& appId,
                                     const std::optional<std::string>& iosUuid,
                                     const std::optional<std::string>& countryCode,
                                     const LoginCompletion& completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] loginWithAppId: %@", appId);
  if (!nonEmpty(appId)) {
    const std::string message = "AppId不能为空";
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %@", message);
    const Error error(kErrorDomain, kAppIdMissingCode, message);
    updateLatestLoginInfo(
        KVLoginFlowUserInfoByAppendingErrorCode({{"message", message}}, kAppIdMissingCode), error);
    // This early exit calls the completion at once, inside the caller's own call, whereas server
    // answers and transport errors reach it later from the main queue.
    if (completion) completion(false, latestLoginInfo_, error);
    return;
  }
  const std::optional<std::string> uuid = resolvedLoginDeviceUUIDForAutoLogin();
  // `iosUuid` is compared but not used for the login. With no device UUID the comparison is
  // against "", so any non-empty `iosUuid` triggers the warning.
  if (nonEmpty(iosUuid) && *iosUuid != uuid.value_or("")) {
    // Both are the guest login's credential: only their fingerprints reach the log.
    KVLogUtils::warning(kTag,
                        "[OrvaneSDKPublic] ⚠️ "
                        "传入的iosUuid(%@)与设备UUID(%@)不一致，使用设备UUID",
                        KVLogUtils::tokenFingerprintForLogging(iosUuid),
                        KVLogUtils::tokenFingerprintForLogging(uuid));
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  KVLoginService::sharedService().loginWithAppId(
      appId, uuid, countryCode,
      [weak, uuid, iosUuid, completion](const KVLoginResponse& response) {
        platform::dispatch::mainQueue().async([weak, uuid, iosUuid, completion, response] {
          // If the facade is gone when the answer arrives, the completion is dropped along with
          // it.
          if (auto self = weak.lock()) {
            self->explicitLoginAnswered(response, uuid, iosUuid, completion);
          }
        });
      },
      [weak, completion](const Error& error) {
        platform::dispatch::mainQueue().async([weak, completion, error] {
          if (auto self = weak.lock()) self->explicitLoginFailed(error, completion);
        });
      });
}

// Turns the server's answer into the latest outcome and the completion's arguments. A failure only
// updates the outcome; a success also persists the user, token and device UUID and informs the
// profile and event managers. The outcome is updated before the completion is queued.
void OrvaneSDKPublic::explicitLoginAnswered(const KVLoginResponse& response,
                                            const std::optional<std::string>& uuid,
                                            const std::optional<std::string>& iosUuid,
                                            const LoginCompletion& completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::optional<KVLoginResponseData>& data = response.data;
  const std::optional<std::string> answerDevice = data ? nonEmpty(data->device_uuid) : std::nullopt;
  if (!response.isSuccess()) {
    const std::string text = response.message.empty() ? kDefaultFailure : response.message;
    Json info = {{OVLoginFlowMessageKey, response.message},
                 {OVLoginFlowTimestampKey, platform::Clock::nowSeconds()}};
    if (answerDevice) info[OVLoginFlowDeviceUUIDKey] = *answerDevice;
    // Only the device conflict gets a status here; other failures are described by their codes and
    // message.
    if (response.code == kDeviceBoundCode) {
      info[OVLoginFlowStatusKey] = OVLoginStateCodeDeviceConflict;
    }
    info = KVLoginFlowUserInfoByAppendingResponseCode(info, response.code);
    info = KVLoginFlowUserInfoByAppendingErrorCode(info, response.code);
    // For a login with "A" answered by device "B", the info carries A and B. If the answer names
    // no device, A fills both places.
    if (response.code == kAccountConflictCode) {
      info = KVLoginFlowUserInfoByAppendingConflictUUIDs(info, uuid,
                                                         answerDevice ? answerDevice : uuid);
    }
    const Error error(kErrorDomain, response.code, text);
    updateLatestLoginInfo(info, error);
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 登录失败，code: %lld, message: %@",
                      static_cast<long long>(response.code), text);
    completeOnMain(completion, false, std::move(info), error);
    return;
  }
  // A successful answer may come without data. Then these values are absent, the writes that
  // depend on them are skipped and earlier stored values stay, while the login time is still
  // updated.
  const std::optional<std::string> regTs = data ? data->registerTimestamp() : std::nullopt;
  const std::optional<std::string> userUuid = data ? nonEmpty(data->uuid) : std::nullopt;
  const std::optional<std::string> token = data ? nonEmpty(data->access_token) : std::nullopt;
  Json info = KVBuildLoginFlowUserInfo(OVLoginStateCodeLoginSuccess, userUuid, regTs,
                                       response.message, token, std::nullopt, answerDevice);
  info = KVLoginFlowUserInfoByAppendingResponseCode(info, response.code);

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (userUuid) defaults.setString(*userUuid, KVPersistedLoginInfo::kUserUUIDKey);
  // The token goes to the keychain, not to the defaults like the other values. A failed save is
  // logged by fingerprint and the login still counts as successful.
  if (token && !KVPersistedLoginInfo::saveAccessToken(*token)) {
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] 登录Token保存到钥匙串失败: %@",
                      KVLogUtils::tokenFingerprintForLogging(token));
  }
  if (answerDevice) defaults.setString(*answerDevice, KVPersistedLoginInfo::kDeviceUuidKey);
  defaults.setDouble(platform::Clock::nowSeconds(), KVPersistedLoginInfo::kLoginTimestampKey);
  defaults.synchronize();
  // Told only after the new UUID is in the defaults, so code that reads it from there during the
  // update finds the new value.
  if (answerDevice) OVUserProfileManager::handleLoginDeviceUUIDUpdate(*answerDevice);
  // The caller's original `iosUuid` is used here, though the login itself ran with the device
  // UUID. Absent values are passed as empty strings.
  KVEventReportManager::sharedManager().updateUserInfoWithUUID(
      userUuid.value_or(""), Json(regTs.value_or("")), iosUuid.value_or(""));
  updateLatestLoginInfo(info, std::nullopt);
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ 登录成功, token=%@",
                   KVLogUtils::tokenFingerprintForLogging(token));
  // `info` is moved away here, so this must stay its last use.
  completeOnMain(completion, true, std::move(info), std::nullopt);
}

// The transport error is stored first and the completion then receives `latestLoginInfo_`, so it
// gets the info as the facade holds it after the update.
void OrvaneSDKPublic::explicitLoginFailed(const Error& error, const LoginCompletion& completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::string description = error.localizedDescription();
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 登录请求失败: %@", description);
  updateLatestLoginInfo(
      KVLoginFlowUserInfoByAppendingErrorCode(
          {{"message", description.empty() ? std::string(kDefaultFailure) : description}},
          error.code),
      error);
  completeOnMain(completion, false, latestLoginInfo_, error);
}

// Shared by the login dialog and Apple sign-in. It returns the info with the error code added, so
// that callers hand their completion the same data that went into the latest outcome.
Json OrvaneSDKPublic::storeDialogOutcome(const Json& info, const std::optional<Error>& error) {
  ORVANE_ASSERT_MAIN_THREAD();
  Json stored = error ? KVLoginFlowUserInfoByAppendingErrorCode(info, error->code) : info;
  updateLatestLoginInfo(stored, error);
  return stored;
}

// Shows the dialog and passes on its result after storing it. With the login switch off, the
// completion runs at once with null info and an error, and the latest outcome stays as it was.
void OrvaneSDKPublic::showLoginDialogWithCompletion(const LoginCompletion& completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!loginSwitchOn()) {
    KVLogUtils::warning(kTag,
                        "[OrvaneSDKPublic] ⚠️ 登录功能未启用，不显示登录弹窗");
    if (completion) {
      completion(false, nullptr, Error(kSDKErrorDomain, -1, "登录功能未启用"));
    }
    return;
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  KVLoginDialogManager::sharedManager().showLoginDialogWithCompletion(
      [weak, completion](bool success, const Json& info, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        const Json stored = self->storeDialogOutcome(info, error);
        if (completion) completion(success, stored, error);
      });
}

// Checks run from cheap to final: login switch, an already bound account, then whether the dialog
// manager offers the call. Only when all pass does Apple sign-in begin. The completion carries no
// error object, so the reason for a failure is found in the info or the latest outcome.
void OrvaneSDKPublic::startAppleSignInWithCompletion(AppleSignInCompletion completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  if (!loginSwitchOn()) {
    KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ Apple登录功能未启用");
    if (completion) completion(false, nullptr);
    return;
  }
  // A stored open id means an account is already bound here, so the player sees the device-bound
  // card instead of Apple's sign-in.
  if (storedOpenId()) {
    KVLogUtils::warning(kTag,
                        "[OrvaneSDKPublic] ⚠️ 设备已绑定账号，不发起Apple登录");
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    platform::dispatch::mainQueue().async([weak, completion = std::move(completion)] {
      if (auto self = weak.lock()) self->showDeviceBoundCard(completion);
    });
    return;
  }
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // `storedOpenId` has just returned nothing, so what this can remove is an empty or non-string
  // leftover under the key.
  defaults.removeObjectForKey(KVPersistedLoginInfo::kOpenIdKey);
  defaults.synchronize();
  // The manager is looked up by class name and the selector is checked before the call, so a build
  // lacking either ends in an error outcome and not in a failed call.
  auto manager = platform::ClassRegistry::instance<KVLoginDialogManagerByName>(kDialogManagerClass);
  if (!manager ||
      !platform::ClassRegistry::shared().responds(kDialogManagerClass, kPerformAuthSelector)) {
    const Error error(kSDKErrorDomain, -1, "Internal logic not found");
    KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ %@ 缺少 %@", kDialogManagerClass,
                      kPerformAuthSelector);
    updateLatestLoginInfo(KVLoginFlowUserInfoByAppendingErrorCode(Json::object(), -1), error);
    if (completion) completion(false, nullptr);
    return;
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // The dialog manager runs the auto-login flow again itself once the player signed in.
  manager->performAuth(
      KVLoginDialogManager::kAuthTypeApple,
      [weak, completion](bool success, const Json& info, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        const Json stored = self->storeDialogOutcome(info, error);
        if (completion) completion(success, stored);
      });
}

// Shows the card and reports a device conflict once it is answered. The completion gets `false`
// whichever callback fires, because no sign-in took place.
void OrvaneSDKPublic::showDeviceBoundCard(const AppleSignInCompletion& completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // The card has one button; either answer ends the same way.
  auto answered = [weak, completion] {
    auto self = weak.lock();
    if (!self || !completion) return;
    const Error error(kSDKErrorDomain, kDeviceBoundCode, kDeviceBoundMessage);
    // The open id is read when the player answers, not when the card opens, so the info reflects
    // the value stored at that moment.
    Json info =
        KVBuildLoginFlowUserInfo(OVLoginStateCodeDeviceConflict, std::nullopt, std::nullopt,
                                 kDeviceBoundMessage, std::nullopt, storedOpenId(), std::nullopt);
    info = KVLoginFlowUserInfoByAppendingErrorCode(info, kDeviceBoundCode);
    self->updateLatestLoginInfo(info, error);
    completion(false, info);
  };
  // The same handler is passed for confirm and cancel; each receives its own copy.
  KVLoginCustomDialogView::showDialogWithType(KVLoginDialogTypeDeviceBound, answered, answered);
}

// Maps the public type numbers to language codes, for example 4 to "ja". Any number outside 1 to
// 6, including 0 and negatives, gives an absent value, meaning no forced language.
std::optional<std::string> OrvaneSDKPublic::loginDialogLanguageCode(int64_t type) {
  switch (type) {
    case 1:
      return "zh-Hans";
    case 2:
      return "zh-Hant";
    case 3:
      return "en";
    case 4:
      return "ja";
    case 5:
      return "ko";
    case 6:
      return "pt";
    default:
      return std::nullopt;
  }
}

void OrvaneSDKPublic::setLoginDialogLanguageType(int64_t type) {
  const std::optional<std::string> code = loginDialogLanguageCode(type);
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 登录弹窗语言: %lld -> %@", static_cast<long long>(type),
                   code.value_or("system"));
  // An absent code is passed on as well and not skipped, so an unlisted type replaces a language
  // forced earlier. The word "system" appears only in the log.
  KVLocalizationHelper::setForcedLanguageCode(code);
}

Json OrvaneSDKPublic::getLatestLoginInfo() const { return latestLoginInfo(); }

int64_t OrvaneSDKPublic::getLoginStateCode() const { return latestLoginStateCode(); }

// Clears the facade's own outcome first and then logs out of the API manager, so anything that
// call triggers already sees the logged-out state.
void OrvaneSDKPublic::logout() {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 退出登录");
  // Both fields are set directly and together: with the info null, the state code is what still
  // tells a logout apart.
  latestLoginInfo_ = nullptr;
  latestLoginStateCode_ = OVLoginStateCodeLoggedOut;
  KVAPIManager::sharedManager().logout();
}

}  // namespace orvane
