#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

namespace orvane::devserver {

// The server side of the SDK's wire formats: form bodies, the three signature schemes (the API
// server's form posts, the player login, the event batches) and the payment cipher. The schemes
// are computed by the SDK's own signing code over what was received, so the server accepts
// exactly what a correct client sends. Stateless; safe from any thread.
class DevServerWire {
 public:
  // "a=1&b=x%20y" into {"a": "1", "b": "x y"}: "+" is a space, every "%XX" must be valid and
  // give UTF-8, and no name may come twice. None, with `error` set, otherwise.
  static std::optional<Json> decodeForm(std::string_view body, std::string& error);

  // The API server's scheme: every field but "sign", sorted, "k=v" joined with "&" (empty values
  // kept), then "&key=<key>"; MD5 in lower-case hex.
  static bool formSignatureValid(const Json& fields, const std::string& key);
  // The player login's scheme: "is_guest" as "true"/"false", empty strings skipped.
  static bool loginSignatureValid(const Json& body, const std::string& key);
  // The event batch's scheme: "events" and "sign" left out, empty strings skipped.
  static bool eventSignatureValid(const Json& body, const std::string& key);

  // Base64 text of AES-128-CBC (PKCS#7) with the first 16 bytes of `key` and `iv`, as the
  // payment requests send it; none when it is not canonical Base64, does not decipher or is not
  // UTF-8, or when the key or IV is shorter than 16 bytes.
  static std::optional<std::string> decipherPayment(std::string_view base64, std::string_view key,
                                                    std::string_view iv);

 private:
  static bool sameSignature(const Json& received, const std::string& expected);
};

}  // namespace orvane::devserver
