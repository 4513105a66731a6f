/*
 * Builds error records, renders them as text and converts them to and from a JSON dictionary. A
 * cause is stored in userInfo as the dictionary that toDictionary writes, and both underlyingError
 * and description read it back through fromDictionary, so a chain of errors is nested data and not
 * linked objects.
 */
#include "platform/base/Error.h"

#include <cstdint>
#include <cstring>

#include "platform/base/Description.h"
#include "platform/base/JsonMember.h"

namespace orvane {

Error::Error(std::string domain, int64_t code, std::string message, Json userInfo)
    : domain(std::move(domain)),
      code(code),
      message(std::move(message)),
      userInfo(std::move(userInfo)) {}

Error Error::withDescription(std::string domain, int64_t code, const std::string& text) {
  // The message stays empty, so localizedDescription passes over it and finds the text in
  // userInfo.
  return Error(std::move(domain), code, {}, Json{{NSLocalizedDescriptionKey, text}});
}

Error Error::withUnderlying(std::string domain, int64_t code, std::string message,
                            const Error& underlying) {
  return Error(std::move(domain), code, std::move(message),
               Json{{NSUnderlyingErrorKey, underlying.toDictionary()}});
}

std::string Error::localizedDescription() const {
  if (!message.empty()) return message;
  if (userInfo.is_object()) {
    auto it = userInfo.find(NSLocalizedDescriptionKey);
    if (it != userInfo.end() && !it->is_null()) {
      // The namespace is spelled out because the member description() hides the free function
      // here. A value of another type still gives text, 5 becoming "5"; an empty text falls
      // through to the general sentence.
      std::string text = orvane::description(*it);
      if (!text.empty()) return text;
    }
  }
  return "The operation couldn\u2019t be completed. (" + domain + " error " + std::to_string(code) +
         ".)";
}

std::string Error::description() const {
  std::string text = "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" +
                     localizedDescription() + "\"";
  if (!userInfo.is_object() || userInfo.empty()) return text;
  text += " UserInfo={";
  bool first = true;
  for (auto it = userInfo.begin(); it != userInfo.end(); ++it) {
    if (!first) text += ", ";
    first = false;
    text += it.key() + "=";
    std::optional<Error> underlying;
    // A value under this key that can't be read as an error leaves `underlying` empty and is
    // printed like any other member. A readable one is described by this same method, so its own
    // cause appears inside it.
    if (it.key() == NSUnderlyingErrorKey) underlying = fromDictionary(*it);
    text += underlying ? "{" + underlying->description() + "}" : orvane::description(*it);
  }
  return text + "}";
}

Json Error::toDictionary() const {
  Json dictionary = {{"domain", domain}, {"code", code}};
  if (!message.empty()) dictionary["message"] = message;
  if (userInfo.is_object() && !userInfo.empty()) dictionary["userInfo"] = userInfo;
  return dictionary;
}

std::optional<Error> Error::fromDictionary(const Json& dictionary) {
  if (!dictionary.is_object()) return std::nullopt;
  const std::string* domain = jsonStringMember(dictionary, "domain");
  const Json* code = jsonMember(dictionary, "code");
  if (!domain || !code) return std::nullopt;
  Error error;
  error.domain = *domain;
  // is_number_integer() is also true for unsigned values, so those are excluded here and checked
  // against INT64_MAX below. Without that check 2^63 would turn negative in the cast.
  if (code->is_number_integer() && !code->is_number_unsigned()) {
    error.code = code->get<int64_t>();
  } else if (code->is_number_unsigned() && code->get<uint64_t>() <= INT64_MAX) {
    error.code = static_cast<int64_t>(code->get<uint64_t>());
  } else {
    return std::nullopt;
  }
  if (const std::string* message = jsonStringMember(dictionary, "message"))
    error.message = *message;
  // A userInfo that is not an object is ignored, leaving the empty object an Error starts with.
  if (const Json* info = jsonMember(dictionary, "userInfo"); info && info->is_object()) {
    error.userInfo = *info;
  }
  return error;
}

std::optional<Error> Error::underlyingError() const {
  const Json* underlying = jsonMember(userInfo, NSUnderlyingErrorKey);
  if (!underlying) return std::nullopt;
  return fromDictionary(*underlying);
}

bool Error::operator==(const Error& other) const {
  // A null userInfo counts as an empty one, and the order of members makes no difference.
  return domain == other.domain && code == other.code && message == other.message &&
         sameJson(userInfo.is_null() ? Json::object() : userInfo,
                  other.userInfo.is_null() ? Json::object() : other.userInfo);
}

std::string errnoText(int code) {
  char buffer[256] = {};
  // GNU strerror_r may answer its own static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof(buffer));
  return text ? std::string(text) : std::string();
}

}  // namespace orvane
