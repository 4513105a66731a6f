#include "sdk/account/login/KVLoginDialogManager.h"

#include <atomic>
#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/ApplicationWindows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/account/login/KVLoginFlowUserInfo.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/account/login/KVThirdPartyAuthManager.h"
#include "sdk/analytics/events/KVEventReportManager.h"
#include "sdk/analytics/events/KVEventReportService.h"
#include "sdk/analytics/services/OVThinkingManager.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/byname/OrvaneSDKPublicByName.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

namespace {

constexpr KVLogTag kTag = KVLogTagLogin;
constexpr const char* kFacadeClass = "OrvaneSDKPublic";
constexpr const char* kExecuteAutoLogin = "-executeAutoLoginAndStrategyFlow";
constexpr const char* kExecuteStrategy = "-executeStrategyAPIs";

using Info = KVPersistedLoginInfo;

std::optional<std::string> nonEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

std::string orDefault(const std::string& text, const char* fallback) {
  return text.empty() ? std::string(fallback) : text;
}

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

std::optional<std::string> storedOpenId() {
  auto value = defaults().objectForKey(Info::kOpenIdKey);
  if (!value || !value->is_string()) return std::nullopt;
  return nonEmpty(value->get<std::string>());
}

std::optional<std::string> deviceIdOf(const KVLoginResponse& response) {
  return response.data ? nonEmpty(response.data->device_uuid) : std::nullopt;
}

std::string appId() { return OVConfigReader::sharedInstance().sdkAppId().value_or(""); }

// A run's completion: whatever happens on the way, it is called at most once.
KVLoginDialogManager::Completion once(KVLoginDialogManager::Completion completion) {
  if (!completion) return nullptr;
  auto called = std::make_shared<std::atomic<bool>>(false);
  return [called, completion = std::move(completion)](bool success, const Json& info,
                                                      const std::optional<Error>& error) {
    if (called->exchange(true)) return;
    completion(success, info, error);
  };
}

std::string trimmed(const std::string& text) {
  const char* space = " \t\n\r\v\f";
  const size_t begin = text.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

}  // namespace

// MARK: - Helpers

Error KVLoginDialogManager::error(int64_t code, const std::string& message) {
  return Error(kErrorDomain, code, message);
}

void KVLoginDialogManager::finish(const Completion& completion, bool success, Json info,
                                  std::optional<Error> error) {
  if (!completion) return;
  platform::dispatch::mainQueue().async(
      [completion, success, info = std::move(info), error = std::move(error)] {
        completion(success, info, error);
      });
}

void KVLoginDialogManager::callFacade(const char* selector) {
  auto facade = platform::ClassRegistry::instance<OrvaneSDKPublicByName>(kFacadeClass);
  if (!facade || !platform::ClassRegistry::shared().responds(kFacadeClass, selector)) {
    KVLogUtils::warning(kTag, "[KVLoginDialogManager] %@ does not answer %@, skipped", kFacadeClass,
                        selector);
    return;
  }
  if (std::string_view(selector) == kExecuteAutoLogin) {
    facade->executeAutoLoginAndStrategyFlow();
  } else {
    facade->executeStrategyAPIs();
  }
}

void KVLoginDialogManager::sendLogin(
    const std::optional<std::string>& appId, const Json& isGuest,
    const std::optional<std::string>& deviceUuid, const std::optional<std::string>& openId,
    std::function<void(const std::shared_ptr<KVLoginRequest>&)> willSend,
    std::function<void(const KVLoginResponse&)> answered,
    std::function<void(const Error&)> failed) {
  KVLoginRequest::requestWithAppId(
      appId, isGuest, deviceUuid, nonEmpty(openId),
      [willSend = std::move(willSend), answered = std::move(answered),
       failed = std::move(failed)](const std::shared_ptr<KVLoginRequest>& request) {
        if (willSend) willSend(request);
        KVLoginService::sharedService().loginWithRequest(request, answered, failed);
      });
}

std::string KVLoginDialogManager::tokenFingerprintForLogging(
    const std::optional<std::string>& token) {
  return KVLogUtils::tokenFingerprintForLogging(token);
}

void KVLoginDialogManager::logLoginEventPipelineWithSource(
    const std::optional<std::string>& source, bool hasToken, bool hasOpenId, bool eventInitReady,
    const std::optional<std::string>& stage) {
  KVLogUtils::info(kTag,
                   "[LoginEventPipeline] source=%@ stage=%@ hasToken=%@ hasOpenId=%@ "
                   "eventInitReady=%@",
                   nonEmpty(source).value_or(kSource), nonEmpty(stage).value_or("unknown"),
                   yesNo(hasToken), yesNo(hasOpenId), yesNo(eventInitReady));
}

// MARK: - Entries

void KVLoginDialogManager::showLoginDialogWithCompletion(Completion completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  completion = once(std::move(completion));
  if (!KVSDKStartupConfigManager::sharedManager().isLoginEnabled()) {
    KVLogUtils::warning(
        kTag, "[KVLoginDialogManager] 登录功能已通过远程配置关闭，showLoginDialog 直接返回");
    finish(completion, false, nullptr, error(-1, "登录功能未启用"));
    return;
  }
  KVLogUtils::info(kTag, "[KVLoginDialogManager] showLoginDialogWithCompletion: called.");
  if (!storedOpenId()) {
    KVLogUtils::info(kTag,
                     "[KVLoginDialogManager] No local open_id, directly showing auth selection.");
    showAuthSelectionWithCompletion(completion);
    return;
  }
  KVLogUtils::info(kTag,
                   "[KVLoginDialogManager] Local open_id exists, showing switch account dialog.");
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  KVLoginCustomDialogView::showDialogWithType(
      KVLoginDialogTypeSwitchAccount,
      [weak, completion] {
        KVLogUtils::info(kTag, "[KVLoginDialogManager] User confirmed switch account.");
        if (auto self = weak.lock()) self->showAuthSelectionWithCompletion(completion);
      },
      [weak, completion] {
        KVLogUtils::info(kTag, "[KVLoginDialogManager] User cancelled switch account.");
        auto self = weak.lock();
        if (!self) return;
        finish(
            completion, false,
            self->currentPersistedLoginSuccessInfoWithMessage("用户取消切换账号，保持当前登录状态"),
            error(-1, "用户取消切换账号"));
      });
}

void KVLoginDialogManager::showAuthSelectionWithCompletion(Completion completion) {
  KVLogUtils::info(kTag, "[KVLoginDialogManager] showAuthSelectionWithCompletion: called.");
  performAuth(kAuthTypeApple, std::move(completion));
}

void KVLoginDialogManager::performAuth(int64_t authType, Completion completion) {
  ORVANE_ASSERT_MAIN_THREAD();
  completion = once(std::move(completion));
  if (!KVSDKStartupConfigManager::sharedManager().isLoginEnabled()) {
    KVLogUtils::warning(kTag,
                        "[KVLoginDialogManager] 登录功能已通过远程配置关闭，performAuth 拒绝执行");
    finish(completion, false, nullptr, error(-1, "登录功能未启用"));
    return;
  }
  KVLogUtils::info(kTag, "[KVLoginDialogManager] performAuth: called with authType: %ld", authType);
  KVLogUtils::info(kTag,
                   "[KVLoginDialogManager] Starting Apple Sign In via KVThirdPartyAuthManager.");
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  KVThirdPartyAuthManager::sharedManager().startAppleSignInWithSuccess(
      [weak, completion](const std::string& openId, int64_t type, const KVLoginResponse& response) {
        auto self = weak.lock();
        if (!self) return;
        KVLogUtils::info(kTag, "[KVLoginDialogManager] performAuth success, openId: %@, type: %ld",
                         openId, type);
        self->handleAuthSuccessWithOpenId(openId, type, false, response, completion);
        if (response.isSuccess()) {
          KVLogUtils::info(kTag,
                           "[KVLoginDialogManager] Invoking executeAutoLoginAndStrategyFlow after "
                           "Apple Login success.");
          callFacade(kExecuteAutoLogin);
        } else {
          KVLogUtils::info(kTag,
                           "[KVLoginDialogManager] Apple登录返回业务码%ld，跳过额外自动登录补流程",
                           response.code);
        }
      },
      [completion](const Error& failure) {
        KVLogUtils::error(kTag, "[KVLoginDialogManager] performAuth failure, error: %@", failure);
        KVLogUtils::info(kTag,
                         "[KVLoginDialogManager] Fallback to guest login due to Apple Sign In "
                         "failure/cancellation.");
        defaults().removeObjectForKey(Info::kOpenIdKey);
        defaults().synchronize();
        KVLogUtils::info(kTag,
                         "[KVLoginDialogManager] Invoking executeAutoLoginAndStrategyFlow for "
                         "fallback.");
        callFacade(kExecuteAutoLogin);
        finish(completion, false, nullptr, failure);
      });
}

// MARK: - Result codes

void KVLoginDialogManager::handleAuthSuccessWithOpenId(
    const std::optional<std::string>& openId, int64_t authType, bool forceMigration,
    const std::optional<KVLoginResponse>& loginResponse, const Completion& completion) {
  KVLogUtils::info(kTag,
                   "[KVLoginDialogManager] handleAuthSuccessWithOpenId: %@, forceMigration: %d",
                   openId, forceMigration ? 1 : 0);
  if (!loginResponse) {
    KVLogUtils::error(kTag,
                      "[KVLoginDialogManager] Missing loginResponse from KVThirdPartyAuthManager!");
    finish(completion, false, nullptr, error(-1, "登录接口响应为空"));
    return;
  }
  const KVLoginResponse& response = *loginResponse;
  if (response.isSuccess()) {
    handleSuccess(openId, authType, response, completion);
    return;
  }
  switch (response.code) {
    case 2001:
      handleAccountConflict(openId, authType, response, completion);
      return;
    case 2002:
      KVLogUtils::warning(kTag,
                          "[KVLoginDialogManager] Device already bound (code 2002). Showing "
                          "confirm dialog and trying recovery login.");
      recoverLoginAfterDeviceConflictResponse(response, authType, forceMigration, completion);
      return;
    case 401:
      retryAfterUnauthorized(openId, authType, forceMigration, completion);
      return;
    case 5003:
      KVLogUtils::warning(
          kTag,
          "[KVLoginDialogManager] Login to server returned 5003, showing async login dialog.");
      showAsyncLoginDialogWithCompletion(completion);
      return;
    default:
      KVLogUtils::error(kTag,
                        "[KVLoginDialogManager] Login to server FAILED with code: %ld, message: %@",
                        response.code, response.message);
      finish(completion, false, nullptr,
             error(response.code, orDefault(response.message, "登录失败")));
  }
}

void KVLoginDialogManager::handleSuccess(const std::optional<std::string>& openId, int64_t authType,
                                         const Response& response, const Completion& completion) {
  KVLogUtils::info(kTag, "[KVLoginDialogManager] Login to server SUCCESS (code 200).");
  const auto& data = response.data;
  if (authType == kAuthTypeApple && nonEmpty(openId)) {
    // The facade's auto-login that follows fetches the newest token and lowers the gate.
    KVAPIManager::sharedManager().beginRefreshingLoginTokenWithSource(kSource);
    KVLogUtils::info(
        kTag, "[KVLoginDialogManager] Apple登录成功后进入Token刷新门控，等待自动登录拿到最新Token");
    persistLoginSuccessData(data, openId, kSource);
  } else {
    persistLoginSuccessData(data, openId, kSource);
    syncEventPipelineWithLoginData(data, std::nullopt, kSource);
  }
  Json info = KVBuildLoginFlowUserInfo(1, data ? data->uuid : std::nullopt,
                                       data ? data->registerTimestamp() : std::nullopt,
                                       response.message, data ? data->access_token : std::nullopt,
                                       openId, data ? data->device_uuid : std::nullopt);
  finish(completion, true, KVLoginFlowUserInfoByAppendingResponseCode(info, response.code),
         std::nullopt);
}

void KVLoginDialogManager::handleAccountConflict(const std::optional<std::string>& openId,
                                                 int64_t authType, const Response& response,
                                                 const Completion& completion) {
  KVLogUtils::warning(kTag,
                      "[KVLoginDialogManager] Login to server CONFLICT (code 2001), showing "
                      "DataMigrationDialog.");
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  KVLoginCustomDialogView::showDialogWithType(
      KVLoginDialogTypeDataMigration,
      [weak, openId, authType, response, completion] {
        if (auto self = weak.lock())
          self->confirmDataMigration(openId, authType, response, completion);
      },
      [weak, openId, response, completion] {
        KVLogUtils::info(
            kTag, "[KVLoginDialogManager] User cancelled data migration. Finishing login flow.");
        auto self = weak.lock();
        if (!self) return;
        const auto old = self->resolvedDeviceUUIDForSilentLogin();
        const auto device = deviceIdOf(response) ? deviceIdOf(response) : old;
        const std::string message = orDefault(response.message, "账号已在其他设备登录");
        Json info = KVBuildLoginFlowUserInfo(5, std::nullopt, std::nullopt, message, std::nullopt,
                                             openId, device);
        info = KVLoginFlowUserInfoByAppendingResponseCode(info, response.code);
        info = KVLoginFlowUserInfoByAppendingConflictUUIDs(info, old, device);
        finish(completion, false, std::move(info), error(2001, message));
      });
}

void KVLoginDialogManager::confirmDataMigration(const std::optional<std::string>& openId,
                                                int64_t authType, const Response& response,
                                                const Completion& completion) {
  KVLogUtils::info(kTag, "[KVLoginDialogManager] User confirmed data migration. Retrying login...");
  const auto old = resolvedDeviceUUIDForSilentLogin();
  const auto server = deviceIdOf(response);
  if (server) {
    KVKeychainUUIDManager::saveLoginUUIDToKeychain(*server);
    defaults().setString(*server, Info::kDeviceUuidKey);
    defaults().synchronize();
    OVUserProfileManager::handleLoginDeviceUUIDUpdate(*server);
  }
  const auto sent = server ? server : KVKeychainUUIDManager::getOrCreateLoginUUID();
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  sendLogin(
      appId(), Json(false), sent, openId,
      [sent, openId](const std::shared_ptr<KVLoginRequest>&) {
        KVLogUtils::info(kTag, "[KVLoginDialogManager] 数据迁移 发起登录请求: uuid=%@, openId=%@",
                         sent, openId);
      },
      [weak, openId, authType, old, sent, completion](const KVLoginResponse& answer) {
        const auto& data = answer.data;
        KVLogUtils::info(kTag,
                         "[KVLoginDialogManager] 数据迁移 收到登录响应: code=%ld, message=%@, "
                         "uuid=%@, device_uuid=%@, access_token=%@",
                         answer.code, answer.message, data ? data->uuid : std::nullopt,
                         data ? data->device_uuid : std::nullopt,
                         tokenFingerprintForLogging(data ? data->access_token : std::nullopt));
        auto self = weak.lock();
        if (!self) return;
        const auto device = deviceIdOf(answer) ? deviceIdOf(answer) : sent;
        const int64_t code = answer.code;
        self->handleAuthSuccessWithOpenId(
            openId, authType, true, answer,
            [completion, code, old, device](bool success, const Json& info,
                                            const std::optional<Error>& failure) {
              if (!completion) return;
              Json result = KVLoginFlowUserInfoByAppendingResponseCode(info, code);
              completion(success, KVLoginFlowUserInfoByAppendingConflictUUIDs(result, old, device),
                         failure);
            });
      },
      [completion](const Error& failure) { finish(completion, false, nullptr, failure); });
}

void KVLoginDialogManager::retryAfterUnauthorized(const std::optional<std::string>& openId,
                                                  int64_t authType, bool forceMigration,
                                                  const Completion& completion) {
  KVLogUtils::warning(
      kTag, "[KVLoginDialogManager] Login to server returned 401, retrying login API silently...");
  const bool guest = !nonEmpty(openId);
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  sendLogin(
      appId(), Json(guest ? 1 : 0), resolvedDeviceUUIDForSilentLogin(), openId, nullptr,
      [weak, openId, authType, forceMigration, completion](const KVLoginResponse& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.isSuccess()) {
          KVLogUtils::info(kTag,
                           "[KVLoginDialogManager] 401后静默登录接口调用成功，继续正常登录后流程");
          self->handleAuthSuccessWithOpenId(openId, authType, forceMigration, answer, completion);
          return;
        }
        KVLogUtils::warning(
            kTag, "[KVLoginDialogManager] 401后静默登录接口仍失败(code=%ld)，继续广告策略",
            answer.code);
        self->notifySDKToContinueStrategyFlowWithSource("KVLoginDialogManager.401Retry");
        finish(completion, false, nullptr,
               error(answer.code, orDefault(answer.message, "登录失败")));
      },
      [weak, completion](const Error& failure) {
        KVLogUtils::warning(kTag,
                            "[KVLoginDialogManager] 401后静默登录接口网络失败(%@)，继续广告策略",
                            failure.localizedDescription());
        if (auto self = weak.lock()) {
          self->notifySDKToContinueStrategyFlowWithSource("KVLoginDialogManager.401Retry");
        }
        finish(completion, false, nullptr, failure);
      });
}

void KVLoginDialogManager::recoverLoginAfterDeviceConflictResponse(const KVLoginResponse& response,
                                                                   int64_t authType,
                                                                   bool forceMigration,
                                                                   const Completion& completion) {
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  KVLoginCustomDialogView::showDialogWithType(
      KVLoginDialogTypeDeviceBound,
      [weak, response, authType, forceMigration, completion] {
        if (auto self = weak.lock()) {
          self->confirmDeviceConflictRecovery(response, authType, forceMigration, completion);
        }
      },
      [weak, response, completion] {
        KVLogUtils::info(kTag,
                         "[KVLoginDialogManager] User cancelled device conflict recovery dialog.");
        auto self = weak.lock();
        if (!self) return;
        self->notifySDKToContinueStrategyFlowWithSource("KVLoginDialogManager.2002RecoveryCancel");
        const std::string message = orDefault(response.message, "设备已绑定账号");
        Json info = KVBuildLoginFlowUserInfo(4, std::nullopt, std::nullopt, message, std::nullopt,
                                             storedOpenId(), deviceIdOf(response));
        finish(completion, false, KVLoginFlowUserInfoByAppendingResponseCode(info, response.code),
               error(2002, message));
      });
}

void KVLoginDialogManager::confirmDeviceConflictRecovery(const Response& response, int64_t authType,
                                                         bool forceMigration,
                                                         const Completion& completion) {
  const auto openId = storedOpenId();
  const auto device =
      deviceIdOf(response) ? deviceIdOf(response) : resolvedDeviceUUIDForSilentLogin();
  const bool guest = !openId;
  KVLogUtils::info(kTag,
                   "[KVLoginDialogManager] 2002确认后发起恢复登录，mode=%@, uuid=%@, openId=%@",
                   guest ? "guest" : "openid", device, openId.value_or("nil"));
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  sendLogin(
      appId(), Json(guest), device, openId, nullptr,
      [weak, openId, authType, forceMigration, completion](const KVLoginResponse& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.code != 2002) {
          self->handleAuthSuccessWithOpenId(openId, authType, forceMigration, answer, completion);
          return;
        }
        KVLogUtils::warning(kTag,
                            "[KVLoginDialogManager] 2002恢复登录后仍返回2002，按DeviceConflict成功"
                            "态结束并继续广告策略");
        self->notifySDKToContinueStrategyFlowWithSource("KVLoginDialogManager.2002Recovery");
        Json info = KVBuildLoginFlowUserInfo(4, std::nullopt, std::nullopt,
                                             orDefault(answer.message, "设备已绑定账号"),
                                             std::nullopt, openId, deviceIdOf(answer));
        finish(completion, true, KVLoginFlowUserInfoByAppendingResponseCode(info, answer.code),
               std::nullopt);
      },
      [weak, completion](const Error& failure) {
        KVLogUtils::warning(kTag, "[KVLoginDialogManager] 2002恢复登录网络失败(%@)，继续广告策略",
                            failure.localizedDescription());
        if (auto self = weak.lock()) {
          self->notifySDKToContinueStrategyFlowWithSource("KVLoginDialogManager.2002Recovery");
        }
        finish(completion, false, nullptr, failure);
      });
}

// MARK: - Cards for other callers

void KVLoginDialogManager::showDataMigrationDialogWithOldData(
    const Json& /*oldData*/, const Json& /*newData*/, const MigrationCompletion& completion) {
  KVLogUtils::info(kTag, "[KVLoginDialogManager] showDataMigrationDialogWithOldData called.");
  KVLoginCustomDialogView::showDialogWithType(
      KVLoginDialogTypeDataMigration,
      [completion] {
        KVLogUtils::info(kTag, "[KVLoginDialogManager] DataMigrationDialog confirmed.");
        if (completion) completion(true);
      },
      [completion] {
        KVLogUtils::info(kTag, "[KVLoginDialogManager] DataMigrationDialog cancelled.");
        if (completion) completion(false);
      });
}

void KVLoginDialogManager::showAsyncLoginDialogWithCompletion(Completion completion) {
  KVLogUtils::info(kTag, "[KVLoginDialogManager] showAsyncLoginDialogWithCompletion called.");
  completion = once(std::move(completion));
  std::weak_ptr<KVLoginDialogManager> weak = weak_from_this();
  KVLoginCustomDialogView::showDialogWithType(
      KVLoginDialogTypeReLogin,
      [weak, completion] {
        KVLogUtils::info(
            kTag, "[KVLoginDialogManager] AsyncLoginDialog confirmed, starting Apple Auth...");
        if (auto self = weak.lock()) self->performAuth(kAuthTypeApple, completion);
      },
      [weak, completion] {
        KVLogUtils::info(kTag, "[KVLoginDialogManager] AsyncLoginDialog cancelled.");
        if (auto self = weak.lock()) {
          self->notifySDKToContinueStrategyFlowWithSource("KVLoginDialogManager.AsyncDialogCancel");
        }
        finish(completion, false,
               {{OVLoginFlowMessageKey, "用户取消重新登录"},
                {OVLoginFlowResponseCodeKey, 5003},
                {OVLoginFlowErrorCodeKey, 5003}},
               error(5003, "用户取消重新登录"));
      });
}

// MARK: - Stored state and the event pipeline

void KVLoginDialogManager::persistLoginSuccessData(const std::optional<KVLoginResponseData>& data,
                                                   const std::optional<std::string>& openId,
                                                   const std::optional<std::string>& source) {
  if (!data) return;
  const std::string from = nonEmpty(source).value_or(kSource);
  auto& store = defaults();
  if (auto uuid = nonEmpty(data->uuid)) store.setString(*uuid, Info::kUserUUIDKey);
  const auto token = nonEmpty(data->access_token);
  if (token && !Info::saveAccessToken(*token)) {
    KVLogUtils::error(kTag, "[%@] 登录Token保存到钥匙串失败: %@", from,
                      tokenFingerprintForLogging(token));
  }
  if (auto device = nonEmpty(data->device_uuid)) {
    store.setString(*device, Info::kDeviceUuidKey);
    OVUserProfileManager::handleLoginDeviceUUIDUpdate(*device);
  }
  if (auto registered = data->registerTimestamp()) {
    store.setString(*registered, Info::kRegisterTimestampKey);
  }
  const auto open = nonEmpty(openId);
  if (open) {
    store.setString(*open, Info::kOpenIdKey);
    OVThinkingManager::sharedManager().thinkingTrackUserPropertiesJsonStr({{"w_open_id", *open}});
  } else {
    store.removeObjectForKey(Info::kOpenIdKey);
  }
  store.setDouble(platform::Clock::nowSeconds(), Info::kLoginTimestampKey);
  store.synchronize();
  KVLogUtils::info(kTag, "[%@] 已保存登录成功本地态: uuid=%@, hasToken=%@, openId=%@", from,
                   data->uuid, yesNo(token.has_value()), open);
  KVLogUtils::info(kTag, "[%@] 登录Token指纹(local_persisted): %@", from,
                   tokenFingerprintForLogging(token));
  logLoginEventPipelineWithSource(from, token.has_value(), open.has_value(), false, "persisted");
}

void KVLoginDialogManager::syncEventPipelineWithLoginData(
    const std::optional<KVLoginResponseData>& data, const std::optional<std::string>& iosUUID,
    const std::optional<std::string>& source) {
  if (!data) return;
  const std::string from = nonEmpty(source).value_or(kSource);
  auto device = nonEmpty(iosUUID);
  if (!device) device = KVKeychainUUIDManager::getOrCreateLoginUUID();
  KVEventReportManager::sharedManager().updateUserInfoWithUUID(
      data->uuid.value_or(""), Json(data->registerTimestamp().value_or("")), device.value_or(""));
  const auto token = nonEmpty(data->access_token);
  if (token) KVEventReportService::setAuthorizationToken(*token);

  auto& config = OVConfigReader::sharedInstance();
  const std::string app = config.sdkAppId().value_or("");
  const std::string krt = config.krtName().value_or("");
  KVLogUtils::info(kTag, "[%@] 开始初始化事件上报服务 (appId: %@, krtId: %@)", from, app, krt);
  const bool hasToken = token.has_value();
  KVEventReportService::sharedService().initializeEventReportingWithAppId(
      app, krt,
      [from, hasToken](const KVEventInitResponse& response) {
        KVLogUtils::info(kTag, "[EventReport][%@] 事件上报服务初始化成功: %@", from, response);
        logLoginEventPipelineWithSource(from, hasToken, storedOpenId().has_value(), true,
                                        "init_success");
      },
      [from](const Error& failure) {
        KVLogUtils::error(kTag, "[EventReport][%@] 事件上报服务初始化失败: %@", from, failure);
      });
}

Json KVLoginDialogManager::currentPersistedLoginSuccessInfoWithMessage(
    const std::optional<std::string>& message) const {
  const KVPersistedLoginInfo stored = KVPersistedLoginInfo::load();
  return KVBuildLoginFlowUserInfo(1, stored.userUUID, stored.registerTimestamp,
                                  nonEmpty(message).value_or("当前账号保持登录"),
                                  stored.accessToken, stored.openId, stored.deviceUuid);
}

std::optional<std::string> KVLoginDialogManager::resolvedDeviceUUIDForSilentLogin() const {
  if (auto stored = KVPersistedLoginInfo::load().deviceUuid) {
    std::string device = trimmed(*stored);
    if (!device.empty()) return device;
  }
  return KVKeychainUUIDManager::getOrCreateLoginUUID();
}

void KVLoginDialogManager::notifySDKToContinueStrategyFlowWithSource(
    const std::optional<std::string>& source) {
  auto& api = KVAPIManager::sharedManager();
  if (api.isRefreshingLoginToken()) {
    api.endRefreshingLoginTokenWithSource(nonEmpty(source).value_or(kSource));
  }
  KVLogUtils::info(kTag, "[KVLoginDialogManager] 通知SDK继续广告策略流程，source=%@", source);
  callFacade(kExecuteStrategy);
}

std::shared_ptr<platform::ui::ViewController> KVLoginDialogManager::topViewController() {
  auto window = platform::ui::ApplicationWindows::keyWindow();
  if (!window) return nullptr;
  auto controller = window->rootViewController();
  while (controller && controller->presentedViewController()) {
    controller = controller->presentedViewController();
  }
  return controller;
}

}  // namespace orvane
