#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/JsonDepth.h"

namespace orvane {

// Text helpers of the HTTP session layer, and the one place that decides what of a request or an
// answer may reach a log line. Stateless; safe from any thread.
class QWNetworkUtils {
 public:
  // Strict RFC 3986 percent-encoding (letters, digits and "-._~" kept), so that a form or query
  // value can never split into more parameters; none gives the empty text.
  static std::string urlEncode(const std::optional<std::string>& text);
  // Percent-decoding ("+" stays "+"); none or undecodable text gives the empty text.
  static std::string urlDecode(const std::optional<std::string>& text);
  // Compact UTF-8 JSON of a dictionary or an array; the empty text for anything else or on
  // failure.
  static std::string jsonStringFromObject(const Json& object);
  // A dictionary or an array; none for empty text or text that does not parse.
  static std::optional<Json> objectFromJsonString(std::string_view text);
  // The same, also taking a top-level scalar when `allowFragments` holds. Nesting deeper than
  // kMaxDepth is refused, so no answer can exhaust the stack.
  static std::optional<Json> objectFromJsonData(std::string_view data, bool allowFragments);
  static constexpr int kMaxDepth = static_cast<int>(kMaxJsonDepth);

  // "key=value" pairs of a dictionary, both sides percent-encoded, in the dictionary's order,
  // joined by "&". Values are written by parameterValueText. Anything but a dictionary gives the
  // empty text.
  static std::string queryStringFromParameters(const Json& parameters);
  // The text of one form or query value, as the API server's request signature reads it too: a
  // string itself, JSON null the empty text, anything else its description. One rule for both,
  // so that what is sent is what was signed.
  static std::string parameterValueText(const Json& value);

  // Secrets in logs. A member is secret when its name, without regard to case, is "access_token",
  // "authorization", "fcm_token", "token" or "password", or ends in "token" or "key".
  static bool isSensitiveKey(std::string_view name);
  // A copy with every secret member's value (at any depth) replaced by its token fingerprint.
  static Json redactedForLogging(const Json& value);
  // The URL with the values of secret query parameters replaced by their fingerprint.
  static std::string redactedURLForLogging(std::string_view url);
  // The error with a secret-bearing failing URL redacted, for its description in a log line.
  static Error redactedErrorForLogging(const Error& error);
  // JSON text of the redacted value, for log lines (invalid UTF-8 replaced).
  static std::string logTextForObject(const Json& value);

  // The request and answer dumps show at most this many bytes of a value, so that a large answer
  // costs one short line; what callers receive is never cut.
  static constexpr size_t kDumpLimit = 4096;
  // `text` as it is when it fits; else its first kDumpLimit bytes (never half a UTF-8 character)
  // and "…(<n> bytes in all)".
  static std::string cutForDump(std::string text);
  // logTextForObject, cut for a dump.
  static std::string dumpTextForObject(const Json& value);
};

}  // namespace orvane
