#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/Json.h"

namespace orvane {

// The original platform's userInfo keys.
inline constexpr char NSLocalizedDescriptionKey[] = "NSLocalizedDescription";
inline constexpr char NSLocalizedFailureReasonErrorKey[] = "NSLocalizedFailureReason";
inline constexpr char NSURLErrorFailingURLStringErrorKey[] = "NSErrorFailingURLStringKey";
inline constexpr char NSUnderlyingErrorKey[] = "NSUnderlyingError";

// An error record: returned or passed to a callback, never thrown.
struct Error {
  std::string domain;
  int64_t code = 0;
  std::string message;
  Json userInfo = Json::object();

  Error() = default;
  Error(std::string domain, int64_t code, std::string message = {}, Json userInfo = Json::object());

  // The message in userInfo's NSLocalizedDescription, as the original builds most errors.
  static Error withDescription(std::string domain, int64_t code, const std::string& text);
  // `underlying` is kept in userInfo's NSUnderlyingError, in its dictionary form.
  static Error withUnderlying(std::string domain, int64_t code, std::string message,
                              const Error& underlying);

  // The message; else userInfo's NSLocalizedDescription; else
  // "The operation couldn’t be completed. (<domain> error <code>.)".
  std::string localizedDescription() const;

  // Error Domain=<domain> Code=<code> "<localizedDescription>" UserInfo={<key>=<value>, ...}
  // UserInfo members in their stored order, each value by orvane::description, an underlying
  // error as {<its description>}; the UserInfo part is left out when userInfo is empty.
  std::string description() const;

  // {"domain": …, "code": …, "message": …, "userInfo": {…}}; message and userInfo only when set.
  Json toDictionary() const;
  // Reads a dictionary form defensively: none unless domain is a string and code an integer.
  static std::optional<Error> fromDictionary(const Json& dictionary);

  std::optional<Error> underlyingError() const;

  bool operator==(const Error& other) const;
};

// The C library's text for an errno value; safe on any thread, unlike strerror.
std::string errnoText(int code);

}  // namespace orvane
