// The auto-login flow's attempts and the handling of each server result code.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Clock.h"
#include "platform/dispatch/QueueAssert.h"
#include "platform/dispatch/ThreadContext.h"
#include "platform/system/UserDefaults.h"
#include "sdk/account/login/KVLoginCustomDialogView.h"
#include "sdk/account/login/KVLoginDialogManager.h"
#include "sdk/account/login/KVLoginFlowUserInfo.h"
#include "sdk/account/login/KVLoginService.h"
#include "sdk/analytics/services/OVUserProfileManager.h"
#include "sdk/facade/core/OrvaneSDKPublic.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/KVPersistedLoginInfo.h"
#include "sdk/foundation/config/KVSDKStartupConfigManager.h"
#include "sdk/foundation/config/OVConfigReader.h"
#include "sdk/foundation/device/KVKeychainUUIDManager.h"
#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane {

// One login attempt of the flow, with what its follow-ups need.
struct OrvaneSDKPublic::LoginAttempt {
  // Also stands in for the answer's `device_uuid` when the server sends none or an empty one.
  std::optional<std::string> uuid;
  // Zero-based: the first attempt is 0 and the log prints it as 1.
  int64_t retryCount = 0;
  // Total number of attempts, not of extra tries: with 3, the counts 0, 1 and 2 can be sent.
  int64_t maxRetries = 0;
  // Decides the guest flag in `sendLogin`: an absent value makes the request a guest login.
  std::optional<std::string> openId;
  // False on the attempt sent after the player confirmed the device-bound card, so that another
  // 2002 for it ends the flow instead of showing the card again.
  bool allowDeviceConflictRecovery = true;
  // The request as sent, for the silent re-login after a 401.
  std::shared_ptr<KVLoginRequest> request;
};

namespace {

constexpr KVLogTag kTag = KVLogTagLogin;
constexpr const char* kDefaultFailure = "登录失败";

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// The fallback is returned as it is, so the result can still be empty: ("", "B") gives "B", but
// ("", "") gives "". Passing `std::nullopt` as the fallback turns empty text into an absent value.
std::optional<std::string> nonEmptyOr(const std::optional<std::string>& text,
                                      const std::optional<std::string>& fallback) {
  return nonEmpty(text) ? text : fallback;
}

// Guards the access to `data`, which an answer may lack. The result can still be an empty string,
// so test it with `nonEmpty` before storing it.
std::optional<std::string> answerDeviceUUID(const KVLoginResponse& response) {
  return response.data ? response.data->device_uuid : std::nullopt;
}

std::optional<std::string> storedOpenId() {
  auto value =
      platform::UserDefaults::standardUserDefaults().objectForKey(KVPersistedLoginInfo::kOpenIdKey);
  // The type is checked before the text is read, because a stored value need not be a string. An
  // empty string counts as no open id.
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

bool loginSwitchOn() { return KVSDKStartupConfigManager::sharedManager().isLoginEnabled(); }

// Runs `work` on the main queue with the facade, unless it is gone: at once when already there.
void onMain(const std::weak_ptr<OrvaneSDKPublic>& weak,
            std::function<void(OrvaneSDKPublic&)> work) {
  // On the main thread the work finishes before `onMain` returns; elsewhere it runs after. Callers
  // must not depend on either order.
  if (platform::dispatch::isMainThread()) {
    if (auto self = weak.lock()) work(*self);
    return;
  }
  // `weak` is locked when the block runs, not when it is queued, so waiting work does not keep the
  // facade alive.
  platform::dispatch::mainQueue().async([weak, work = std::move(work)] {
    if (auto self = weak.lock()) work(*self);
  });
}

}  // namespace

// Starts one round of the flow. The arguments are packed into a shared `LoginAttempt` that travels
// with the request, so whichever handler gets the answer can retry, migrate or report with the
// values that were sent. An answer goes to `handleLoginResponse`, which chooses by server code; a
// request that got no answer goes to `handleLoginTransportFailure`.
void OrvaneSDKPublic::attemptLoginWithUUID(const std::optional<std::string>& uuid,
                                           int64_t retryCount, int64_t maxRetries,
                                           const std::optional<std::string>& openId,
                                           bool allowDeviceConflictRecovery) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 登录尝试 %lld/%lld",
                   static_cast<long long>(retryCount + 1), static_cast<long long>(maxRetries));
  auto attempt = std::make_shared<LoginAttempt>();
  attempt->uuid = uuid;
  attempt->retryCount = retryCount;
  attempt->maxRetries = maxRetries;
  attempt->openId = openId;
  attempt->allowDeviceConflictRecovery = allowDeviceConflictRecovery;
  // From here the callbacks share the attempt read-only; the one later write is `sendLogin`
  // filling in `request`.
  const LoginAttemptPtr shared = attempt;
  sendLogin(
      shared, nullptr,
      [this, shared](const KVLoginResponse& response) { handleLoginResponse(shared, response); },
      [this, shared](const Error& error) { handleLoginTransportFailure(shared, error); });
}

// Sends `request` when one is given, otherwise builds a new one from the attempt and remembers it
// there. In both cases exactly the same `send` step wires up the callbacks, so handlers can touch
// login state without switching queues themselves.
void OrvaneSDKPublic::sendLogin(const LoginAttemptPtr& attempt,
                                const std::shared_ptr<KVLoginRequest>& request,
                                std::function<void(const KVLoginResponse&)> answered,
                                std::function<void(const Error&)> failed) {
  // Needs the facade to be owned by a `shared_ptr`; without an owner the weak pointer is empty and
  // every answer would be dropped.
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // Answers are handled on the main queue, where the login fields live; the callbacks hold
  // the facade weakly, so a late answer after teardown is dropped.
  auto send = [weak, answered = std::move(answered),
               failed = std::move(failed)](const std::shared_ptr<KVLoginRequest>& built) {
    KVLoginService::sharedService().loginWithRequest(
        built,
        [weak, answered](const KVLoginResponse& response) {
          // The response is copied into the block, since the block may run after the service's
          // callback has returned and its reference has ended.
          onMain(weak, [answered, response](OrvaneSDKPublic&) { answered(response); });
        },
        [weak, failed](const Error& error) {
          onMain(weak, [failed, error](OrvaneSDKPublic&) { failed(error); });
        });
  };
  // A ready request goes out unchanged, skipping the build and its blocking lookup.
  if (request) {
    send(request);
    return;
  }
  // The request is built off the main queue: its country lookup blocks.
  const bool isGuest = !attempt->openId.has_value();
  // The attempt is created as a non-const object, so removing the const here to fill in `request`
  // is well defined. It would not be for an object created const.
  auto keep = std::const_pointer_cast<LoginAttempt>(attempt);
  KVLoginRequest::requestWithAppId(OVConfigReader::sharedInstance().sdkAppId(), Json(isGuest),
                                   attempt->uuid, attempt->openId,
                                   [keep, send](const std::shared_ptr<KVLoginRequest>& built) {
                                     // Stored before sending, so that a 401 answer already finds
                                     // the request and `retryAfterUnauthorized` can send the same
                                     // one again.
                                     keep->request = built;
                                     send(built);
                                   });
}

// Handles a request that brought no server answer. Retries go through a new attempt with the count
// raised by one; when the count is used up, the error becomes the latest login outcome, is written
// to the defaults, and the flow moves on to the strategy APIs.
void OrvaneSDKPublic::handleLoginTransportFailure(const LoginAttemptPtr& attempt,
                                                  const Error& error) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 登录请求失败(%lld/%lld): %@",
                    static_cast<long long>(attempt->retryCount + 1),
                    static_cast<long long>(attempt->maxRetries), error.localizedDescription());
  // With `maxRetries` 3, counts 0 and 1 retry and count 2 falls through, which makes three
  // attempts. With 1 or 0 the first failure is already final.
  if (attempt->retryCount < attempt->maxRetries - 1) {
    const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
    // The one-second delay runs as a timer on the main queue, so nothing blocks meanwhile, and the
    // new attempt meets the main-thread assertion. If the facade is gone by then, the retry is
    // dropped.
    platform::dispatch::mainQueue().after(std::chrono::seconds(1), [weak, attempt] {
      if (auto self = weak.lock()) {
        self->attemptLoginWithUUID(attempt->uuid, attempt->retryCount + 1, attempt->maxRetries,
                                   attempt->openId);
      }
    });
    return;
  }
  const std::string description = error.localizedDescription();
  Json info = {{"message", description.empty() ? std::string(kDefaultFailure) : description}};
  info = KVLoginFlowUserInfoByAppendingErrorCode(info, error.code);
  updateLatestLoginInfo(info, error);
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  if (nonEmpty(attempt->uuid)) {
    defaults.setString(*attempt->uuid, KVPersistedLoginInfo::kUserUUIDKey);
    defaults.setDouble(platform::Clock::nowSeconds(), KVPersistedLoginInfo::kLoginTimestampKey);
  }
  // The stored error gets its own fixed fallback, separate from the display text used in `info`,
  // so the key never holds an empty string after a failure.
  defaults.setString(description.empty() ? std::string("login_failed") : description,
                     KVPersistedLoginInfo::kLoginErrorKey);
  defaults.synchronize();
  // A failed login does not stop the SDK: the strategy APIs run after the last failure just as
  // they do after a success.
  executeStrategyAPIs();
}

// Dispatches by the server's result code. Codes that end the flow store an outcome and run the
// strategy APIs here or in `completeLogin`; 2001, 2002, 401 and 5003 go to handlers that may first
// show a dialog or send another login, and so finish later.
void OrvaneSDKPublic::handleLoginResponse(const LoginAttemptPtr& attempt,
                                          const KVLoginResponse& response) {
  ORVANE_ASSERT_MAIN_THREAD();
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 登录响应: code=%lld, message=%@, token=%@",
                   static_cast<long long>(response.code), response.message,
                   KVLogUtils::tokenFingerprintForLogging(
                       response.data ? response.data->access_token : std::nullopt));
  switch (response.code) {
    case 200:
    // The server may report success as 200 or as 0; both take the same path.
    case 0:
      completeLogin(attempt, response, OVLoginStateCodeLoginSuccess);
      return;
    case 2001:
      handleAccountConflict(attempt, response);
      return;
    case 2002:
      handleDeviceConflict(attempt, response);
      return;
    case 401:
      KVLogUtils::warning(kTag,
                          "[OrvaneSDKPublic] ⚠️ 登录令牌无效(401)，静默重新登录");
      // Nothing is stored yet: the outcome is decided by the second login, so callers do not see a
      // passing failure.
      retryAfterUnauthorized(attempt);
      return;
    case 1014:
      KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 登录签名校验失败(1014)：签名不匹配");
      storeLoginFailure(response.code, 1014, response.message, "登录签名校验失败");
      executeStrategyAPIs();
      return;
    case 5003:
      handleSignedInElsewhere(attempt);
      return;
    default:
      KVLogUtils::error(kTag, "[OrvaneSDKPublic] ❌ 登录失败，code: %lld",
                        static_cast<long long>(response.code));
      // The server code serves as both response code and error code, so an unlisted code such as
      // 500 appears unchanged in both places.
      storeLoginFailure(response.code, response.code, response.message, kDefaultFailure);
      executeStrategyAPIs();
      return;
  }
}

// Common end of the successful routes: a first answer, the login after a migration and the one
// after a 401. It publishes the outcome, persists the data, ends a running token refresh, syncs
// the event pipeline, and then runs the strategy APIs, so that those start with the new login
// already in place.
void OrvaneSDKPublic::completeLogin(const LoginAttemptPtr& attempt, const KVLoginResponse& response,
                                    int64_t status, const std::optional<std::string>& oldUuid,
                                    const std::optional<std::string>& newUuid) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::optional<KVLoginResponseData>& data = response.data;
  const std::optional<std::string> regTs = data ? data->registerTimestamp() : std::nullopt;
  // Turns an empty open id into an absent one before it reaches the outcome and the persisted
  // data.
  const std::optional<std::string> openId = nonEmptyOr(attempt->openId, std::nullopt);
  const std::optional<std::string> deviceUuid =
      nonEmptyOr(answerDeviceUUID(response), attempt->uuid);
  Json info =
      KVBuildLoginFlowUserInfo(status, data ? data->uuid : std::nullopt, regTs, response.message,
                               data ? data->access_token : std::nullopt, openId, deviceUuid);
  info = KVLoginFlowUserInfoByAppendingResponseCode(info, response.code);
  // Only the migration route passes `oldUuid`. If it logged in with "A" and the conflict answer
  // named "B", the outcome carries A as old and B as new; without a usable `newUuid`, the device
  // UUID of this login takes its place.
  if (oldUuid) {
    info =
        KVLoginFlowUserInfoByAppendingConflictUUIDs(info, oldUuid, nonEmptyOr(newUuid, deviceUuid));
  }
  updateLatestLoginInfo(info, std::nullopt);
  auto& dialogs = KVLoginDialogManager::sharedManager();
  dialogs.persistLoginSuccessData(data, openId, std::string(kSource));
  auto& api = KVAPIManager::sharedManager();
  // Ended only if a refresh is running, because an ordinary login gets here without one.
  if (api.isRefreshingLoginToken()) api.endRefreshingLoginTokenWithSource(std::string(kSource));
  dialogs.syncEventPipelineWithLoginData(data, attempt->uuid, std::string(kSource));
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] ✅ 登录成功");
  executeStrategyAPIs();
}

// Records a failure without moving the flow on; callers must run the strategy APIs themselves.
// `responseCode` is absent when no server answer exists, as with a transport error, and then only
// the error code is added.
void OrvaneSDKPublic::storeLoginFailure(const std::optional<int64_t>& responseCode,
                                        int64_t errorCode, const std::string& message,
                                        const std::string& defaultMessage) {
  const std::string text = message.empty() ? defaultMessage : message;
  Json info = {{"message", text}};
  if (responseCode) info = KVLoginFlowUserInfoByAppendingResponseCode(info, *responseCode);
  info = KVLoginFlowUserInfoByAppendingErrorCode(info, errorCode);
  updateLatestLoginInfo(info, Error(kErrorDomain, errorCode, text));
}

// Code 2001: asks the player whether to migrate. Confirming leads to a second login in
// `confirmDataMigration`; cancelling stores the conflict as the outcome. With the login switch
// off, no dialog is shown and the flow goes straight on to the strategy APIs.
void OrvaneSDKPublic::handleAccountConflict(const LoginAttemptPtr& attempt,
                                            const KVLoginResponse& response) {
  if (!loginSwitchOn()) {
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 账号冲突(2001)，登录开关关闭，跳过迁移");
    executeStrategyAPIs();
    return;
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // Queued even though this is already the main queue, so the dialog opens after the current
  // response handling has returned.
  platform::dispatch::mainQueue().async([weak, attempt, response] {
    if (!weak.lock()) return;
    KVLoginDialogManager::sharedManager().showDataMigrationDialogWithOldData(
        Json::object(), Json::object(), [weak, attempt, response](bool confirmed) {
          // The dialog's answer may come on another thread, and both branches need the main queue:
          // `confirmDataMigration` asserts it and the cancel branch updates the login state.
          onMain(weak, [attempt, response, confirmed](OrvaneSDKPublic& self) {
            if (confirmed) {
              self.confirmDataMigration(attempt, response);
              return;
            }
            KVLogUtils::info(kTag, "[OrvaneSDKPublic] 用户取消数据迁移");
            const std::string message = response.message.empty() ? "账号冲突" : response.message;
            const std::optional<std::string> device =
                nonEmptyOr(answerDeviceUUID(response), attempt->uuid);
            Json info = KVBuildLoginFlowUserInfo(OVLoginStateCodeAccountConflict, std::nullopt,
                                                 std::nullopt, message, std::nullopt,
                                                 nonEmptyOr(attempt->openId, std::nullopt), device);
            info = KVLoginFlowUserInfoByAppendingResponseCode(info, response.code);
            info = KVLoginFlowUserInfoByAppendingErrorCode(info, 2001);
            // Old and new UUID of the conflict. An attempt with "A" and an answer naming "B" gives
            // A and B; if the answer names none, both are A.
            info = KVLoginFlowUserInfoByAppendingConflictUUIDs(info, attempt->uuid, device);
            self.updateLatestLoginInfo(info, Error(kErrorDomain, 2001, message));
            self.executeStrategyAPIs();
          });
        });
  });
}

// Adopts the device UUID the server named, then logs in again with it. The answer is handled here
// and not in `handleLoginResponse`, so another 2001 counts as a plain failure and cannot reopen
// the migration dialog.
void OrvaneSDKPublic::confirmDataMigration(const LoginAttemptPtr& attempt,
                                           const KVLoginResponse& response) {
  ORVANE_ASSERT_MAIN_THREAD();
  const std::optional<std::string> newUuid = answerDeviceUUID(response);
  if (nonEmpty(newUuid)) {
    // The new UUID is stored before the second login is sent, so it stays in the keychain and the
    // defaults even if that login fails.
    KVKeychainUUIDManager::saveLoginUUIDToKeychain(*newUuid);
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.setString(*newUuid, KVPersistedLoginInfo::kDeviceUuidKey);
    defaults.synchronize();
    OVUserProfileManager::handleLoginDeviceUUIDUpdate(*newUuid);
  }
  // Works on a copy, because the original attempt must keep its old UUID: `completeLogin` reports
  // it as the old side of the conflict.
  auto migrated = std::make_shared<LoginAttempt>(*attempt);
  migrated->uuid = nonEmptyOr(newUuid, attempt->uuid);
  // The stored open id is preferred, since it may have been set after the first attempt was
  // created.
  migrated->openId = nonEmptyOr(storedOpenId(), attempt->openId);
  // The copied request still carries the old UUID and must not be sent again.
  migrated->request = nullptr;
  KVLogUtils::info(kTag, "[OrvaneSDKPublic] 用户确认数据迁移，重新登录");
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // Shared by the refused and the unanswered case. It locks the facade itself, so it does nothing
  // once the facade is gone.
  auto fail = [weak](std::optional<int64_t> code, int64_t errorCode, const std::string& message) {
    if (auto self = weak.lock()) {
      self->storeLoginFailure(code, errorCode, message, kDefaultFailure);
      self->executeStrategyAPIs();
    }
  };
  // The migrated login is not a guest login, whatever its open id.
  KVLoginRequest::requestWithAppId(
      OVConfigReader::sharedInstance().sdkAppId(), Json(false), migrated->uuid, migrated->openId,
      [weak, attempt, migrated, newUuid, fail](const std::shared_ptr<KVLoginRequest>& request) {
        // Building the request takes time; if the facade went away meanwhile, the login is not
        // sent at all.
        if (!weak.lock()) return;
        migrated->request = request;
        KVLoginService::sharedService().loginWithRequest(
            request,
            [weak, attempt, migrated, newUuid, fail](const KVLoginResponse& answer) {
              onMain(weak, [attempt, migrated, newUuid, fail, answer](OrvaneSDKPublic& self) {
                if (answer.isSuccess()) {
                  self.completeLogin(migrated, answer, OVLoginStateCodeLoginSuccess, attempt->uuid,
                                     newUuid);
                } else {
                  fail(answer.code, answer.code, answer.message);
                }
              });
            },
            [weak, fail](const Error& error) {
              onMain(weak, [fail, error](OrvaneSDKPublic&) {
                fail(std::nullopt, error.code, error.localizedDescription());
              });
            });
      });
}

// Code 2002: offers to log in with the UUID the server holds for this device. Confirming starts a
// new attempt with that UUID and the stored open id. The switch is checked first, so with login
// off no card is shown.
void OrvaneSDKPublic::handleDeviceConflict(const LoginAttemptPtr& attempt,
                                           const KVLoginResponse& response) {
  if (!loginSwitchOn()) {
    KVLogUtils::warning(
        kTag, "[OrvaneSDKPublic] ⚠️ 设备已绑定账号(2002)，登录开关关闭");
    executeStrategyAPIs();
    return;
  }
  // Breaks the loop: 2002 shows the card, confirming sends an attempt with the flag false, and a
  // second 2002 for that attempt ends here instead of showing the same card again.
  if (!attempt->allowDeviceConflictRecovery) {
    KVLogUtils::warning(kTag,
                        "[OrvaneSDKPublic] ⚠️ 设备冲突恢复后仍为2002，结束登录");
    Json info = KVBuildLoginFlowUserInfo(
        OVLoginStateCodeDeviceConflict, std::nullopt, std::nullopt,
        response.message.empty() ? std::string("设备已绑定账号") : response.message, std::nullopt,
        nonEmptyOr(attempt->openId, std::nullopt), answerDeviceUUID(response));
    updateLatestLoginInfo(info, std::nullopt);
    executeStrategyAPIs();
    return;
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak, attempt, response] {
    if (!weak.lock()) return;
    KVLoginCustomDialogView::showDialogWithType(
        KVLoginDialogTypeDeviceBound,
        [weak, attempt, response] {
          onMain(weak, [attempt, response](OrvaneSDKPublic& self) {
            KVLogUtils::info(kTag, "[OrvaneSDKPublic] 用户确认设备冲突，使用服务器设备UUID登录");
            // The retry count is passed on unchanged, since confirming the card is not a transport
            // failure and should not use up a try. The final `false` marks this as the recovery
            // attempt.
            self.attemptLoginWithUUID(nonEmptyOr(answerDeviceUUID(response), attempt->uuid),
                                      attempt->retryCount, attempt->maxRetries, storedOpenId(),
                                      false);
          });
        },
        // The card's cancel ends the flow.
        [] {});
  });
}

// Sends the same login once more, without any dialog. Its answer comes to the callbacks below and
// not to `handleLoginResponse`, so a second 401 is stored as a failure and cannot start an endless
// series of logins.
void OrvaneSDKPublic::retryAfterUnauthorized(const LoginAttemptPtr& attempt) {
  ORVANE_ASSERT_MAIN_THREAD();
  constexpr const char* kRetrySource = "OrvaneSDKPublic.401Retry";
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  // If the attempt holds no request, `sendLogin` builds a new one.
  sendLogin(
      attempt, attempt->request,
      [weak, attempt](const KVLoginResponse& answer) {
        auto self = weak.lock();
        if (!self) return;
        if (answer.isSuccess()) {
          self->completeLogin(attempt, answer, OVLoginStateCodeLoginSuccess);
          return;
        }
        self->storeLoginFailure(answer.code, answer.code, answer.message, kDefaultFailure);
        // A token refresh may be waiting on this login, so the failure must end it too; the
        // success branch does so inside `completeLogin`.
        self->finishLoginRefreshAndExecuteStrategyAPIsWithSource(kRetrySource);
      },
      [weak](const Error& error) {
        auto self = weak.lock();
        if (!self) return;
        Json info = {{"message", error.localizedDescription()}};
        info = KVLoginFlowUserInfoByAppendingErrorCode(info, error.code);
        self->updateLatestLoginInfo(info, error);
        self->finishLoginRefreshAndExecuteStrategyAPIsWithSource(kRetrySource);
      });
}

// Code 5003: records the state, then lets the player log in again through the dialog. Each route
// shown here ends in the same finishing call, which closes a running token refresh.
void OrvaneSDKPublic::handleSignedInElsewhere(const LoginAttemptPtr& /*attempt*/) {
  ORVANE_ASSERT_MAIN_THREAD();
  constexpr const char* kElsewhereSource = "OrvaneSDKPublic.5003";
  KVLogUtils::warning(kTag, "[OrvaneSDKPublic] ⚠️ 账号已在其他设备登录(5003)");
  // Set before the switch check, so the state reads as logged in elsewhere even when no dialog may
  // be shown, and while it is still open.
  updateLatestLoginStateCode(OVLoginStateCodeLoggedInElsewhere);
  if (!loginSwitchOn()) {
    finishLoginRefreshAndExecuteStrategyAPIsWithSource(kElsewhereSource);
    return;
  }
  const std::weak_ptr<OrvaneSDKPublic> weak = weak_from_this();
  platform::dispatch::mainQueue().async([weak] {
    if (!weak.lock()) return;
    KVLoginDialogManager::sharedManager().showAsyncLoginDialogWithCompletion(
        [weak](bool success, const Json& info, const std::optional<Error>& error) {
          onMain(weak, [success, info, error](OrvaneSDKPublic& self) {
            Json stored = info;
            // Adds the error code to a copy, leaving the dialog's own info untouched. `success`
            // affects only the log line; the stored outcome depends on `info` and `error`.
            if (error) stored = KVLoginFlowUserInfoByAppendingErrorCode(stored, error->code);
            self.updateLatestLoginInfo(stored, error);
            KVLogUtils::info(kTag, "[OrvaneSDKPublic] 重新登录弹窗结束: %@",
                             success ? "成功" : "失败");
            self.finishLoginRefreshAndExecuteStrategyAPIsWithSource(kElsewhereSource);
          });
        });
  });
}

// Closes a running token refresh before the strategy APIs start, so they do not begin while the
// refresh is still marked as active. An empty `source` is replaced by the facade's default.
void OrvaneSDKPublic::finishLoginRefreshAndExecuteStrategyAPIsWithSource(
    const std::string& source) {
  auto& api = KVAPIManager::sharedManager();
  if (api.isRefreshingLoginToken()) {
    api.endRefreshingLoginTokenWithSource(source.empty() ? std::string(kSource) : source);
  }
  executeStrategyAPIs();
}

}  // namespace orvane
