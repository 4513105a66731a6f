#include "platform/system/URLRequest.h"

#include "platform/base/AsciiText.h"

namespace orvane::platform {

bool HTTPHeaderFields::isValidName(std::string_view name) {
  static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  if (name.empty()) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) &&
        kTokenMarks.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool HTTPHeaderFields::isValidValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
  for (const auto& [key, value] : fields_) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

void HTTPHeaderFields::set(std::string_view name, std::optional<std::string_view> value) {
  if (!isValidName(name) || (value && !isValidValue(*value))) return;
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (!equalsIgnoringCase(it->first, name)) continue;
    if (value) {
      it->second = std::string(*value);
    } else {
      fields_.erase(it);
    }
    return;
  }
  if (value) fields_.emplace_back(std::string(name), std::string(*value));
}

void HTTPHeaderFields::add(std::string_view name, std::string_view value) {
  if (!isValidName(name) || !isValidValue(value)) return;
  for (auto& [key, existing] : fields_) {
    if (!equalsIgnoringCase(key, name)) continue;
    existing += ", ";
    existing += value;
    return;
  }
  fields_.emplace_back(std::string(name), std::string(value));
}

Json HTTPHeaderFields::toDictionary() const {
  Json dictionary = Json::object();
  for (const auto& [name, value] : fields_) dictionary[name] = value;
  return dictionary;
}

HTTPHeaderFields HTTPHeaderFields::fromDictionary(const Json& dictionary) {
  HTTPHeaderFields headers;
  if (!dictionary.is_object()) return headers;
  for (const auto& [name, value] : dictionary.items()) {
    if (value.is_string()) headers.set(name, value.get_ref<const std::string&>());
  }
  return headers;
}

URLRequest::URLRequest(platform::URL url, int cachePolicy, double timeoutInterval)
    : url_(std::move(url)), timeout_(timeoutInterval), cachePolicy_(cachePolicy) {}

void URLRequest::setHTTPMethod(std::string method) {
  method_ = method.empty() ? std::string("GET") : std::move(method);
}

}  // namespace orvane::platform
