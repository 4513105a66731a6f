/*
 * Builds a request with JSON text as its body, or hands over to the form serializer when there is
 * nothing to write or a GET carries a dictionary. The text is produced completely before it is
 * attached, so a failure gives an error and no request.
 */
#include "sdk/foundation/net/QWJSONRequestSerializer.h"

#include <cmath>

namespace orvane {
namespace {

// NaN and infinities have no JSON form; nlohmann would write them as null.
bool hasNonFinite(const Json& value) {
  if (value.is_number_float()) return !std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const auto& member : value) {
      if (hasNonFinite(member)) return true;
    }
  }
  return false;
}

}  // namespace

QWJSONRequestSerializer::QWJSONRequestSerializer() { setValue("application/json", "Content-Type"); }

std::shared_ptr<QWJSONRequestSerializer> QWJSONRequestSerializer::serializer() {
  return std::make_shared<QWJSONRequestSerializer>();
}

std::shared_ptr<QWJSONRequestSerializer> QWJSONRequestSerializer::serializerWithWritingOptions(
    int options) {
  auto made = serializer();
  made->setWritingOptions(options);
  return made;
}

std::shared_ptr<QWHTTPRequestSerializer> QWJSONRequestSerializer::copy() const {
  // The copy constructor is private, so make_shared cannot reach it. Copying the derived type
  // keeps the writing options and the JSON behaviour behind the base pointer.
  return std::shared_ptr<QWJSONRequestSerializer>(new QWJSONRequestSerializer(*this));
}

std::optional<platform::URLRequest> QWJSONRequestSerializer::requestWithMethod(
    const std::string& method, const std::string& URLString, const Json& parameters,
    std::optional<Error>& error) const {
  // A GET with an array does not match and goes on to get a JSON body.
  if (!hasParameters(parameters) || (method == "GET" && parameters.is_object())) {
    return QWHTTPRequestSerializer::requestWithMethod(method, URLString, parameters, error);
  }
  error.reset();
  auto request = baseRequest(method, URLString, error);
  if (!request) return request;

  std::optional<std::string> body;
  std::string problem = "Invalid top-level type in JSON write";
  // Checked up front because dump would turn NaN into null without an error.
  if ((parameters.is_object() || parameters.is_array()) && !hasNonFinite(parameters)) {
    try {
      body = (writingOptions_ & kWritingPrettyPrinted) ? parameters.dump(2) : parameters.dump();
    } catch (const std::exception& failure) {
      // dump throws on invalid UTF-8; its message becomes the underlying error's text.
      problem = failure.what();
    }
  } else if (hasNonFinite(parameters)) {
    problem = "Invalid number value (NaN or infinity) in JSON write";
  }
  if (!body) {
    error = Error::withUnderlying(QWNetworkErrorDomain, QWNetworkErrorSerialization,
                                  "JSON serialization failed",
                                  Error::withDescription("NSCocoaErrorDomain", 3840, problem));
    return std::nullopt;
  }
  request->setHTTPBody(std::move(*body));
  return request;
}

}  // namespace orvane
