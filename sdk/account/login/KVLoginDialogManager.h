#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "sdk/account/login/KVLoginRequest.h"
#include "sdk/account/login/KVLoginResponse.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"

namespace orvane::platform::ui {
class ViewController;
}

namespace orvane {

// The player-facing login: Sign in with Apple, the server's result codes turned into cards and
// second attempts, the stored login state (KVPersistedLoginInfo), the login's hand-over to the
// in-house event pipeline, and the login-flow result dictionary (KVLoginFlowUserInfo.h) for the
// caller. Found by others by its class name "KVLoginDialogManager"; it reaches the facade only by
// name ("OrvaneSDKPublic": executeAutoLoginAndStrategyFlow, executeStrategyAPIs), and a facade or
// operation that is missing is logged and skipped.
//
// It keeps no state between runs: what it knows is stored, plus KVAPIManager's token-refresh
// gate. Each run ends with exactly one completion call on the main queue, or, on a card's road,
// when the player answers the card. Whenever a run gives up on a card or a second attempt, it
// first lets the facade's strategy flow go on, so that ads still start. Main queue only.
class KVLoginDialogManager : public KVLoginDialogManagerByName,
                             public std::enable_shared_from_this<KVLoginDialogManager>,
                             public platform::SharedInstance<KVLoginDialogManager> {
 public:
  static constexpr const char* kErrorDomain = "KVLoginDialogManager";
  static constexpr const char* kSource = "KVLoginDialogManager";
  static constexpr int64_t kAuthTypeApple = 1;

  using Completion = KVLoginDialogManagerByName::Completion;
  using MigrationCompletion = std::function<void(bool confirmed)>;

  explicit KVLoginDialogManager(Key) {}
  static KVLoginDialogManager& sharedManager() { return ref(); }

  // Entries.
  void showLoginDialogWithCompletion(Completion completion);    // showLoginDialogWithCompletion:
  void showAuthSelectionWithCompletion(Completion completion);  // showAuthSelectionWithCompletion:
  void performAuth(int64_t authType, Completion completion) override;  // performAuth:completion:
  // The result-code dispatcher of a login answer (none: the answer is missing).
  // handleAuthSuccessWithOpenId:authType:forceMigration:loginResponse:completion:
  void handleAuthSuccessWithOpenId(const std::optional<std::string>& openId, int64_t authType,
                                   bool forceMigration,
                                   const std::optional<KVLoginResponse>& loginResponse,
                                   const Completion& completion);
  // The device-bound card (2002) and its recovery login.
  // recoverLoginAfterDeviceConflictResponse:authType:forceMigration:completion:
  void recoverLoginAfterDeviceConflictResponse(const KVLoginResponse& response, int64_t authType,
                                               bool forceMigration, const Completion& completion);

  // Cards for other callers. The data dictionaries are not used.
  // showDataMigrationDialogWithOldData:newData:completion:
  void showDataMigrationDialogWithOldData(const Json& oldData, const Json& newData,
                                          const MigrationCompletion& completion);
  // The re-login card; `completion` may be empty.
  void showAsyncLoginDialogWithCompletion(
      Completion completion) override;  // showAsyncLoginDialogWithCompletion:

  // Stored state and the event pipeline, also for the facade's own login.
  // persistLoginSuccessData:openId:source:
  void persistLoginSuccessData(const std::optional<KVLoginResponseData>& data,
                               const std::optional<std::string>& openId,
                               const std::optional<std::string>& source);
  // syncEventPipelineWithLoginData:iosUUID:source:
  void syncEventPipelineWithLoginData(const std::optional<KVLoginResponseData>& data,
                                      const std::optional<std::string>& iosUUID,
                                      const std::optional<std::string>& source);
  // Status 1 from the stored login; the message, or "当前账号保持登录".
  Json currentPersistedLoginSuccessInfoWithMessage(const std::optional<std::string>& message)
      const;  // currentPersistedLoginSuccessInfoWithMessage:
  // The stored "loginDeviceUuid", trimmed, when non-empty; else the keychain identity.
  std::optional<std::string> resolvedDeviceUUIDForSilentLogin() const;
  // Lowers the token-refresh gate when raised, then asks the facade for the strategy requests.
  void notifySDKToContinueStrategyFlowWithSource(
      const std::optional<std::string>& source);  // notifySDKToContinueStrategyFlowWithSource:

  // Logging.
  static std::string tokenFingerprintForLogging(
      const std::optional<std::string>& token);  // tokenFingerprintForLogging:
  // logLoginEventPipelineWithSource:hasToken:hasOpenId:eventInitReady:stage:
  static void logLoginEventPipelineWithSource(const std::optional<std::string>& source,
                                              bool hasToken, bool hasOpenId, bool eventInitReady,
                                              const std::optional<std::string>& stage);

  // The key window's root controller, followed through what it presents. Not used by the flow.
  static std::shared_ptr<platform::ui::ViewController> topViewController();

 private:
  using Response = KVLoginResponse;

  // The road of each result code.
  void handleSuccess(const std::optional<std::string>& openId, int64_t authType,
                     const Response& response, const Completion& completion);
  void handleAccountConflict(const std::optional<std::string>& openId, int64_t authType,
                             const Response& response, const Completion& completion);
  void confirmDataMigration(const std::optional<std::string>& openId, int64_t authType,
                            const Response& response, const Completion& completion);
  void retryAfterUnauthorized(const std::optional<std::string>& openId, int64_t authType,
                              bool forceMigration, const Completion& completion);
  void confirmDeviceConflictRecovery(const Response& response, int64_t authType,
                                     bool forceMigration, const Completion& completion);

  // Builds the request off the main queue, then sends it; answers on the main queue.
  void sendLogin(const std::optional<std::string>& appId, const Json& isGuest,
                 const std::optional<std::string>& deviceUuid,
                 const std::optional<std::string>& openId,
                 std::function<void(const std::shared_ptr<KVLoginRequest>&)> willSend,
                 std::function<void(const KVLoginResponse&)> answered,
                 std::function<void(const Error&)> failed);

  // The facade by name; a missing facade or operation is logged and skipped.
  static void callFacade(const char* selector);
  static void finish(const Completion& completion, bool success, Json info,
                     std::optional<Error> error);
  static Error error(int64_t code, const std::string& message);
};

}  // namespace orvane
