#include "sdk/foundation/api/LXHTTPService.h"

#include <utility>

#include "platform/base/ClassRegistry.h"
#include "platform/dispatch/Queue.h"
#include "sdk/foundation/api/KVAPIManager.h"
#include "sdk/foundation/api/LXHTTPSignatureManager.h"
#include "sdk/foundation/byname/KVLoginDialogManagerByName.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {

LXHTTPService& LXHTTPService::sharedService() { return ref(); }

void LXHTTPService::configureWithProductionURL(const std::optional<std::string>& productionURL,
                                               const std::optional<std::string>& testURL,
                                               const std::optional<std::string>& signKey,
                                               const std::optional<std::string>& gameVersion,
                                               const std::optional<std::string>& sdkVersion) {
  currentConfig().configureWithProductionURL(productionURL, testURL, signKey, gameVersion,
                                             sdkVersion);
  setupNetworkUtils();
  sharedService().initialized_.store(true);
  if (currentConfig().enableLogging()) {
    KVLogUtils::info(KVLogTagNetwork, "[LXHTTPService] HTTP服务配置完成");
  }
}

void LXHTTPService::switchToProduction() {
  currentConfig().switchToProduction();
  setupNetworkUtils();
}

void LXHTTPService::switchToTest() {
  currentConfig().switchToTest();
  setupNetworkUtils();
}

LXHTTPServiceConfig& LXHTTPService::currentConfig() { return LXHTTPServiceConfig::sharedConfig(); }

std::string LXHTTPService::currentEnvironmentDescription() {
  return currentConfig().currentEnvironmentDescription();
}

bool LXHTTPService::isConfigured() { return sharedService().isInitialized(); }

void LXHTTPService::setupNetworkUtils() {
  auto settings = currentConfig().values();
  std::string baseURL = LXHTTPServiceConfig::currentBaseURL(settings);
  auto network = KVNetworkConfig::defaultConfig();
  network.baseURL = baseURL;
  network.timeoutInterval = settings.timeoutInterval;
  network.enableLogging = settings.enableLogging;
  network.maxRetryCount = settings.maxRetryCount;
  KVNetworkUtils::initWithConfig(network);
  if (settings.enableLogging) {
    KVLogUtils::debug(KVLogTagNetwork, "[LXHTTPService] 网络工具配置完成，baseURL: %@", baseURL);
  }
}

std::shared_ptr<KVNetworkTask> LXHTTPService::GET(const std::string& path, const Json& parameters,
                                                  Callback success, Callback failure) {
  return requestWithMethod(KVHTTPMethodGET, path, parameters, std::move(success),
                           std::move(failure));
}

std::shared_ptr<KVNetworkTask> LXHTTPService::POST(const std::string& path, const Json& parameters,
                                                   Callback success, Callback failure) {
  return requestWithMethod(KVHTTPMethodPOST, path, parameters, std::move(success),
                           std::move(failure));
}

std::shared_ptr<KVNetworkTask> LXHTTPService::PUT(const std::string& path, const Json& parameters,
                                                  Callback success, Callback failure) {
  return requestWithMethod(KVHTTPMethodPUT, path, parameters, std::move(success),
                           std::move(failure));
}

std::shared_ptr<KVNetworkTask> LXHTTPService::DELETE(const std::string& path,
                                                     const Json& parameters, Callback success,
                                                     Callback failure) {
  return requestWithMethod(KVHTTPMethodDELETE, path, parameters, std::move(success),
                           std::move(failure));
}

std::shared_ptr<KVNetworkTask> LXHTTPService::requestWithMethod(KVHTTPMethod method,
                                                                const std::string& path,
                                                                const Json& parameters,
                                                                Callback success,
                                                                Callback failure) {
  // One snapshot of the settings, so a concurrent reconfiguration never mixes two of them.
  auto settings = currentConfig().values();
  if (!isConfigured()) {
    if (settings.enableLogging) {
      KVLogUtils::error(KVLogTagError, "[LXHTTPService] HTTP服务未配置，请先调用配置方法");
    }
    if (failure) {
      KVNetworkResponse response;
      response.error =
          Error::withDescription(kErrorDomain, kNotConfiguredErrorCode, "HTTP服务未配置");
      failure(response);
    }
    return nullptr;
  }

  Json signedParameters;
  if (settings.enableSignature) {
    signedParameters = LXHTTPSignatureManager::buildRequestParameters(
        parameters, settings.signKey, settings.gameVersion, settings.sdkVersion, settings.timezone);
    if constexpr (KVLogUtils::isDebugEnvironment()) {
      if (settings.enableLogging) {
        std::string text = LXHTTPSignatureManager::generatePostmanParametersWithOriginalParams(
            parameters, settings.signKey, settings.gameVersion, settings.sdkVersion,
            settings.timezone);
        KVLogUtils::debug(KVLogTagNetwork, "\n\n===== Postman 参数 =====\n%@\n%@\n\n", text,
                          std::string(23, '='));
      }
    }
  } else {
    signedParameters = LXHTTPSignatureManager::addCommonParameters(
        parameters, settings.gameVersion, settings.sdkVersion, settings.timezone);
  }

  Json headers = Json::object();
  if (auto token = KVAPIManager::sharedManager().getAccessToken(); token && !token->empty()) {
    headers["access_token"] = *token;
  }

  return KVNetworkUtils::request(method, path, signedParameters, headers,
                                 watchingLoginValidity(std::move(success), settings.enableLogging),
                                 std::move(failure));
}

LXHTTPService::Callback LXHTTPService::watchingLoginValidity(Callback success, bool logging) {
  return [success = std::move(success), logging](const KVNetworkResponse& response) {
    if (response.data && response.data->is_object()) {
      int64_t code = KVJSONUtils::safeIntegerFromDictionary(*response.data, "code");
      if (code == 401 || code == 5003) {
        if (logging) {
          KVLogUtils::warning(KVLogTagNetwork,
                              code == 401
                                  ? "[LXHTTPService] Token失效(401)，触发重新登录弹窗"
                                  : "[LXHTTPService] 账号已在其他设备登录(5003)，触发重新登录弹窗");
        }
        platform::dispatch::mainQueue().async([] { showReloginDialog(); });
      }
    }
    if (success) success(response);
  };
}

void LXHTTPService::showReloginDialog() {
  // The dialog belongs to the account area; without it the caller simply goes on.
  if (auto dialog =
          platform::ClassRegistry::instance<KVLoginDialogManagerByName>("KVLoginDialogManager")) {
    dialog->showAsyncLoginDialogWithCompletion(nullptr);
  }
}

}  // namespace orvane
