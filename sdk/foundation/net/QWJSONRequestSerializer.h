#pragma once

#include <memory>

#include "sdk/foundation/net/QWHTTPRequestSerializer.h"

namespace orvane {

// Builds requests whose body is the JSON text of the parameters ("Content-Type:
// application/json"). Without parameters, or for a GET with a dictionary, it builds the form
// serializer's request.
class QWJSONRequestSerializer : public QWHTTPRequestSerializer {
 public:
  // NSJSONWritingPrettyPrinted; other bits are kept but change nothing.
  static constexpr int kWritingPrettyPrinted = 1;

  QWJSONRequestSerializer();

  static std::shared_ptr<QWJSONRequestSerializer> serializer();
  static std::shared_ptr<QWJSONRequestSerializer> serializerWithWritingOptions(int options);
  std::shared_ptr<QWHTTPRequestSerializer> copy() const override;

  int writingOptions() const { return writingOptions_; }
  void setWritingOptions(int options) { writingOptions_ = options; }

  // A body that cannot be written as JSON (not a dictionary or an array, a non-finite number,
  // invalid UTF-8) gives -1002 "JSON serialization failed".
  std::optional<platform::URLRequest> requestWithMethod(const std::string& method,
                                                        const std::string& URLString,
                                                        const Json& parameters,
                                                        std::optional<Error>& error) const override;

 private:
  QWJSONRequestSerializer(const QWJSONRequestSerializer&) = default;

  int writingOptions_ = 0;
};

}  // namespace orvane
