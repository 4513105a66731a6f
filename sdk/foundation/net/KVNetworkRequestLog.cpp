#include "sdk/foundation/net/KVNetworkRequestLog.h"

#include <utility>

#include "sdk/foundation/log/KVLogUtils.h"
#include "sdk/foundation/net/KVNetworkUtils.h"
#include "sdk/foundation/net/QWNetworkUtils.h"

namespace orvane {

bool KVNetworkRequestLog::willLog(uint64_t level) {
  if (level <= KVLogLevelDebug && !KVLogUtils::isDebugEnvironment()) return false;
  return KVLogUtils::currentLogLevel() <= level;
}

void KVNetworkRequestLog::write(uint64_t level, uint64_t tag, std::string message) {
  if (auto utilities = KVNetworkUtils::existing()) {
    utilities->requestLog_.collect(message);
  }
  KVLogUtils::logWithLevel(level, tag, std::move(message));
}

std::string KVNetworkRequestLog::parametersText(const Json& parameters, const char* none) {
  if (parameters.is_null() || parameters.is_discarded()) return none;
  return QWNetworkUtils::logTextForObject(parameters);
}

void KVNetworkRequestLog::requestStarted(const std::string& method, const std::string& url,
                                         const std::string& requestID, const Json& parameters,
                                         const Json& defaultHeaders, const Json& headers) {
  const std::string shownURL = QWNetworkUtils::redactedURLForLogging(url);
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求开始 - %@ %@, ID: %@", method,
       shownURL, requestID);
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 完整请求URL: %@", shownURL);
  if (parameters.is_null() || parameters.is_discarded()) {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求参数: 无参数");
  } else {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 请求参数: %@",
         parametersText(parameters, "参数序列化失败"));
  }
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 默认请求头: %@",
       QWNetworkUtils::logTextForObject(defaultHeaders));
  if (!headers.empty()) {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 额外请求头: %@",
         QWNetworkUtils::logTextForObject(headers));
  }
}

void KVNetworkRequestLog::jsonRequestStarted(const std::string& url, const std::string& requestID,
                                             const Json& parameters) {
  const std::string shownURL = QWNetworkUtils::redactedURLForLogging(url);
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] JSON请求开始 - POST %@, ID: %@", shownURL,
       requestID);
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 完整请求URL: %@", shownURL);
  if (parameters.is_null() || parameters.is_discarded()) {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] JSON请求参数: 无参数");
  } else {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] JSON请求参数: %@",
         QWNetworkUtils::logTextForObject(parameters));
  }
}

void KVNetworkRequestLog::requestSucceeded(const std::string& method, const std::string& url,
                                           const KVNetworkResponse& response) {
  note(KVLogLevelInfo, KVLogTagNetwork,
       "[NetworkUtils] 请求成功 - %@ %@, 状态码: %ld, 耗时: %.3fs, ID: %@", method,
       QWNetworkUtils::redactedURLForLogging(url), response.statusCode, response.duration,
       response.requestID);
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 响应头: %@",
       QWNetworkUtils::logTextForObject(response.headers));
  if (response.data) {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 响应数据: %@",
         QWNetworkUtils::logTextForObject(*response.data));
  } else {
    note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 响应数据: 无数据");
  }
}

void KVNetworkRequestLog::requestFailed(const std::string& method, const std::string& url,
                                        const std::string& message, const Error& error,
                                        const KVNetworkResponse& response) {
  note(KVLogLevelError, KVLogTagNetwork,
       "[NetworkUtils] 请求失败 - %@ %@, 错误: %@, 耗时: %.3fs, ID: %@", method,
       QWNetworkUtils::redactedURLForLogging(url), message, response.duration, response.requestID);
  note(KVLogLevelError, KVLogTagNetwork, "[NetworkUtils] 错误详情: %@",
       QWNetworkUtils::redactedErrorForLogging(error).description());
  note(KVLogLevelDebug, KVLogTagNetwork, "[NetworkUtils] 失败响应头: %@",
       QWNetworkUtils::logTextForObject(response.headers));
}

void KVNetworkRequestLog::collect(const std::string& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
  while (lines_.size() > kCapacity) lines_.pop_front();
}

std::string KVNetworkRequestLog::collectedText() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace orvane
