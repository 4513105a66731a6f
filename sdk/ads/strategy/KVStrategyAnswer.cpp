/*
 * Supplies the argument checks and failure reporting that run around a strategy request. It keeps
 * no state: the caller passes its error domain or log prefix each time, so the services stay
 * distinguishable in errors and logs.
 */
#include "sdk/ads/strategy/KVStrategyAnswer.h"

#include "sdk/foundation/log/KVLogUtils.h"

namespace orvane::strategy_service {

namespace {

// Only absent or zero-length text is blank; a single space passes.
bool isBlank(const std::optional<std::string>& value) { return !value || value->empty(); }

}  // namespace

std::optional<Error> argumentError(const std::string& domain,
                                   const std::optional<std::string>& appId,
                                   const std::optional<std::string>& uuid) {
  if (isBlank(appId)) return Error::withDescription(domain, kErrorAppIdMissing, "appId不能为空");
  if (isBlank(uuid)) return Error::withDescription(domain, kErrorUUIDMissing, "uuid不能为空");
  return std::nullopt;
}

Error requestMissingError(const std::string& domain) {
  return Error::withDescription(domain, kErrorRequestMissing, "请求参数不能为空");
}

void fail(const Failure& failure, const Error& error) {
  if (failure) failure(error);
}

void failArgument(const std::string& logPrefix, const Failure& failure, const Error& error) {
  KVLogUtils::error(KVLogTagNetwork, "%@ %@", logPrefix, error.localizedDescription());
  fail(failure, error);
}

Error transportError(const std::string& domain, const KVNetworkResponse& answer,
                     const std::string& text) {
  // A response without an error of its own yields one whose code is the status code, so 503 is
  // reported as 503.
  return answer.error.value_or(Error::withDescription(domain, answer.statusCode, text));
}

}  // namespace orvane::strategy_service
