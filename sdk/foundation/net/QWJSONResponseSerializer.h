#pragma once

#include <memory>

#include "sdk/foundation/net/QWHTTPResponseSerializer.h"

namespace orvane {

// Checks the answer, then parses a non-empty body as JSON. Empty bodies give no object and no
// error.
class QWJSONResponseSerializer : public QWHTTPResponseSerializer {
 public:
  // NSJSONReadingFragmentsAllowed: a top-level scalar is accepted.
  static constexpr int kReadingFragmentsAllowed = 4;

  static std::shared_ptr<QWJSONResponseSerializer> serializer();
  static std::shared_ptr<QWJSONResponseSerializer> serializerWithReadingOptions(int options);

  int readingOptions() const { return readingOptions_; }
  void setReadingOptions(int options) { readingOptions_ = options; }
  bool removesKeysWithNullValues() const { return removesKeysWithNullValues_; }
  void setRemovesKeysWithNullValues(bool removes) { removesKeysWithNullValues_ = removes; }

  // A body that does not parse gives -1002 "JSON deserialization failed" and no object.
  std::optional<Json> responseObjectForResponse(
      const std::optional<platform::HTTPURLResponse>& response, const std::string& data,
      std::optional<Error>& error) const override;

 private:
  int readingOptions_ = 0;
  bool removesKeysWithNullValues_ = false;
};

}  // namespace orvane
