#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane {

// The API server's request signature: the common parameters ("ts", "ver", "sdk_ver", "tz") join
// the caller's, every key is sorted by plain byte order, the pairs "key=text" (empty texts kept)
// are joined with "&", "&key=<signing key>" is appended, and the MD5 of that text, in lower-case
// hex, goes in as "sign". Stateless; safe from any thread. The signing key is never logged.
class LXHTTPSignatureManager {
 public:
  // Parameters that are none or not a dictionary come back as an empty dictionary, unsigned.
  // Without a key the parameters come back unsigned. A caller's "sign" is signed over and then
  // replaced.
  static Json signParameters(const Json& parameters,
                             const std::optional<std::string>& key);  // signParameters:withKey:
  // "ts" is now in whole seconds; "ver", "sdk_ver" and "tz" only when non-empty. They replace
  // caller entries of those names.
  // addCommonParameters:gameVersion:sdkVersion:timezone:
  static Json addCommonParameters(const Json& parameters, std::string_view gameVersion,
                                  std::string_view sdkVersion, std::string_view timezone);
  // The common parameters, then the signature.
  // buildRequestParameters:signKey:gameVersion:sdkVersion:timezone:
  static Json buildRequestParameters(const Json& parameters,
                                     const std::optional<std::string>& signKey,
                                     std::string_view gameVersion, std::string_view sdkVersion,
                                     std::string_view timezone);
  // "name:value" lines of the final parameters in their own order, for pasting into an HTTP
  // test tool.
  // generatePostmanParametersWithOriginalParams:signKey:gameVersion:sdkVersion:timezone:
  static std::string generatePostmanParametersWithOriginalParams(
      const Json& parameters, const std::optional<std::string>& signKey,
      std::string_view gameVersion, std::string_view sdkVersion, std::string_view timezone);

  // The signed text without the key: the sorted pairs joined with "&".
  static std::string signingString(const Json& parameters);

  // None and null give ""; a string itself; anything else its description. The form encoding
  // writes values by the same rule (QWNetworkUtils::parameterValueText).
  static std::string kv_stringFromValue(const std::optional<Json>& value);  // kv_stringFromValue:
  // None gives ""; a string itself; numbers, arrays and dictionaries their text (compact JSON);
  // null "<null>".
  static std::string stringFromValue(const std::optional<Json>& value);  // stringFromValue:
};

}  // namespace orvane
