#include "sdk/foundation/device/KVIPGeographicManager.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "platform/base/Description.h"
#include "platform/base/JsonDepth.h"
#include "platform/dispatch/Semaphore.h"
#include "platform/system/URLSession.h"
#include "sdk/foundation/config/DeploymentSettings.h"
#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/net/QWNetworkUtils.h"
#include "sdk/foundation/util/KVJSONUtils.h"

namespace orvane {
namespace {

constexpr const char* kDefaultFailureMessage = "获取地理位置失败";

std::string messageOf(const Json& body) {
  const auto msg = KVJSONUtils::stringMember(body, "msg");
  return msg && !msg->empty() ? *msg : kDefaultFailureMessage;
}

// The server's "code" as the log shows it: "(null)" when missing.
std::string codeText(const Json& body) {
  const Json* code = KVJSONUtils::member(body, "code");
  return code ? description(*code) : std::string("(null)");
}

std::string msgText(const Json& body) {
  const Json* msg = KVJSONUtils::member(body, "msg");
  return msg ? description(*msg) : std::string("(null)");
}

KVNetworkResponse failureLike(const KVNetworkResponse& received, int64_t code,
                              const std::string& message) {
  KVNetworkResponse failure;
  failure.statusCode = received.statusCode;
  failure.headers = received.headers;
  failure.duration = received.duration;
  failure.requestID = received.requestID;
  failure.error = Error::withDescription(KVIPGeographicManager::kErrorDomain, code, message);
  return failure;
}

// A region part: a text as it is, another value by its description, missing or null empty.
std::string part(const Json& data, const char* key) {
  return KVJSONUtils::safeStringFromDictionary(data, key).value_or("");
}

}  // namespace

KVIPGeographicManager& KVIPGeographicManager::sharedInstance() { return ref(); }

std::string KVIPGeographicManager::endpointURLString() {
  std::string base = DeploymentSettings::current().ipGeoURL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + kPath;
}

Json KVIPGeographicManager::parametersWith(const std::string& appName, const std::string& channel,
                                           const std::string& version, const std::string& ip) {
  Json parameters = Json::object();
  parameters["app_name"] = appName;
  parameters["channel"] = channel;
  parameters["version"] = version;
  // Without it the server takes the request's own address.
  if (!ip.empty()) parameters["ip"] = ip;
  return parameters;
}

std::shared_ptr<KVNetworkTask> KVIPGeographicManager::getIPGeographicInfoWithAppName(
    const std::string& appName, const std::string& channel, const std::string& version,
    const std::string& ip, ResponseCallback success, ResponseCallback failure) {
  return KVNetworkUtils::GET(endpointURLString(), parametersWith(appName, channel, version, ip),
                             std::move(success), std::move(failure));
}

std::optional<Json> KVIPGeographicManager::geographicData(const KVNetworkResponse& response,
                                                          bool logged, KVNetworkResponse& failure) {
  const Json body = response.data.value_or(Json());
  if (!body.is_object()) {
    if (logged) KVLogUtils::error(KVLogTagError, "[IPGeographicManager] 响应数据格式错误");
    failure = failureLike(response, kErrorBadFormat, "响应数据格式错误");
    return std::nullopt;
  }
  const Json* code = KVJSONUtils::member(body, "code");
  const bool hasCode = code && !code->is_null();
  const int64_t serverCode = KVJSONUtils::safeIntegerFromDictionary(body, "code", 0);
  if (!hasCode || serverCode != 0) {
    if (logged) {
      KVLogUtils::error(KVLogTagError,
                        "[IPGeographicManager] 获取地理位置失败，错误码: %@, 错误信息: %@",
                        codeText(body), msgText(body));
    }
    failure = failureLike(response, serverCode, messageOf(body));
    return std::nullopt;
  }
  const Json* data = KVJSONUtils::member(body, "data");
  if (!data || !data->is_object()) {
    if (logged) KVLogUtils::error(KVLogTagError, "[IPGeographicManager] 地理位置数据为空");
    failure = failureLike(response, kErrorEmptyData, "地理位置数据为空");
    return std::nullopt;
  }
  return *data;
}

std::shared_ptr<KVNetworkTask> KVIPGeographicManager::getCountryRegionWithAppName(
    const std::string& appName, const std::string& channel, const std::string& version,
    const std::string& ip, TextCallback success, ResponseCallback failure) {
  auto onAnswer = [success = std::move(success), failure](const KVNetworkResponse& response) {
    KVNetworkResponse refused;
    auto data = geographicData(response, /*logged=*/true, refused);
    if (!data) {
      if (failure) failure(refused);
      return;
    }
    const std::string region = part(*data, "global") + "_" + part(*data, "nation") + "_" +
                               part(*data, "province") + "_" + part(*data, "city") + "_" +
                               part(*data, "district");
    KVLogUtils::error(KVLogTagError, "[IPGeographicManager] 地理位置数据:%@", region);
    if (success) success(region);
  };
  return getIPGeographicInfoWithAppName(appName, channel, version, ip, std::move(onAnswer),
                                        std::move(failure));
}

std::shared_ptr<KVNetworkTask> KVIPGeographicManager::getCountryCodeWithAppName(
    const std::string& appName, const std::string& channel, const std::string& version,
    const std::string& ip, TextCallback success, ResponseCallback failure) {
  auto onAnswer = [success = std::move(success), failure](const KVNetworkResponse& response) {
    KVNetworkResponse refused;
    auto data = geographicData(response, /*logged=*/false, refused);
    if (!data) {
      if (failure) failure(refused);
      return;
    }
    const std::string country =
        KVJSONUtils::stringMember(*data, "nation_name_en_abbr").value_or("");
    if (success) success(country);
  };
  return getIPGeographicInfoWithAppName(appName, channel, version, ip, std::move(onAnswer),
                                        std::move(failure));
}

std::string KVIPGeographicManager::getCountryCodeSynchronouslyWithAppName(
    const std::string& appName, const std::string& channel, const std::string& version,
    const std::string& ip) {
  const std::string query =
      QWNetworkUtils::queryStringFromParameters(parametersWith(appName, channel, version, ip));
  auto url = platform::URL::withString(endpointURLString() + "?" + query);
  if (!url) return {};

  // The completion may come after the wait gave up, so what it writes lives on its own.
  struct Outcome {
    std::mutex mutex;
    std::string countryCode;
  };
  auto outcome = std::make_shared<Outcome>();
  platform::dispatch::Semaphore done;

  // The wait below is the one deadline; the transfer's own time-out only backs it up, so the
  // request is cancelled by the waiter rather than racing it.
  platform::URLRequest request(*url, platform::NSURLRequestUseProtocolCachePolicy,
                               kSynchronousTimeout + 1);
  auto task = platform::URLSession::sharedSession().dataTaskWithRequest(
      request, [outcome, done](std::optional<std::string> data,
                               const std::optional<platform::HTTPURLResponse>& /*response*/,
                               std::optional<Error> error) {
        const char* prefix = "[IPGeographicManager] 同步获取国家码失败";
        if (error) {
          std::string message = error->localizedDescription();
          KVLogUtils::error(KVLogTagError, "%s: %@", prefix,
                            message.empty() ? "未知错误" : message);
        } else if (!data || data->empty()) {
          KVLogUtils::error(KVLogTagError, "%s: 响应数据为空", prefix);
        } else {
          const Json body = parseOutsideJson(*data);
          const Json* code = KVJSONUtils::member(body, "code");
          const Json* payload = KVJSONUtils::member(body, "data");
          if (!body.is_object()) {
            KVLogUtils::error(KVLogTagError, "%s: 响应数据格式错误", prefix);
          } else if (!code || !code->is_number() || code->get<double>() != 0) {
            KVLogUtils::error(KVLogTagError, "%s，错误码: %@, 错误信息: %@", prefix, codeText(body),
                              messageOf(body));
          } else if (!payload || !payload->is_object()) {
            KVLogUtils::error(KVLogTagError, "%s: 地理位置数据为空", prefix);
          } else if (auto abbr = KVJSONUtils::stringMember(*payload, "nation_name_en_abbr")) {
            std::lock_guard lock(outcome->mutex);
            outcome->countryCode = *abbr;
          }
        }
        done.signal();
      });
  task->resume();

  if (!done.wait(std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::duration<double>(kSynchronousTimeout)))) {
    task->cancel();
    KVLogUtils::error(KVLogTagError, "[IPGeographicManager] 同步获取国家码超时");
    return {};
  }
  std::lock_guard lock(outcome->mutex);
  return outcome->countryCode;
}

}  // namespace orvane
