#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/Error.h"
#include "platform/base/format.h"
#include "sdk/foundation/net/KVNetworkResponse.h"

namespace orvane::strategy_service {

// What the strategy services (ad and game) share: the argument checks before a request and the
// reading of an answer that arrived. Each service names its own error domain and logs.

inline constexpr int64_t kErrorAppIdMissing = -1001;
inline constexpr int64_t kErrorUUIDMissing = -1002;
inline constexpr int64_t kErrorRequestMissing = -1003;
inline constexpr int64_t kErrorMalformedResponse = -1004;

// -1001 for a missing or empty app id, else -1002 for a missing or empty uuid; none when both
// are there.
std::optional<Error> argumentError(const std::string& domain,
                                   const std::optional<std::string>& appId,
                                   const std::optional<std::string>& uuid);
// -1003: no request record.
Error requestMissingError(const std::string& domain);

using Failure = std::function<void(const Error&)>;
// Calls `failure` when there is one.
void fail(const Failure& failure, const Error& error);
// Logs an argument error as "<logPrefix> <text>" (network tag), then fails.
void failArgument(const std::string& logPrefix, const Failure& failure, const Error& error);

// The error of a request that could not be completed: the network response's own, else one
// with its status code and `text`.
Error transportError(const std::string& domain, const KVNetworkResponse& answer,
                     const std::string& text);

// An answer that arrived, read into the service's response record.
template <class Response>
struct StrategyAnswer {
  enum class Kind { Success, Malformed, Refused };
  Kind kind = Kind::Malformed;
  std::optional<Response> response;  // set unless Malformed
  std::optional<Error> error;        // set unless Success
};

// Success for an object answer with code 200; Malformed (-1004 "响应数据解析失败") when the
// answer is not an object; Refused, with the server's code and "服务器返回错误: <message> (code:
// <code>)", for any other code.
template <class Response>
StrategyAnswer<Response> readAnswer(const std::string& domain, const KVNetworkResponse& answer) {
  StrategyAnswer<Response> result;
  if (answer.data) result.response = Response::responseFromDictionary(*answer.data);
  if (!result.response) {
    result.error = Error::withDescription(domain, kErrorMalformedResponse, "响应数据解析失败");
    return result;
  }
  if (result.response->isSuccess()) {
    result.kind = StrategyAnswer<Response>::Kind::Success;
    return result;
  }
  result.kind = StrategyAnswer<Response>::Kind::Refused;
  result.error = Error::withDescription(
      domain, result.response->code,
      format("服务器返回错误: %@ (code: %ld)", result.response->message, result.response->code));
  return result;
}

}  // namespace orvane::strategy_service
