#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/system/URLResponse.h"

namespace orvane {

// Checks an answer's status and content type. The plain serializer hands the body on unchanged
// (as a JSON string holding the bytes).
class QWHTTPResponseSerializer {
 public:
  QWHTTPResponseSerializer();
  virtual ~QWHTTPResponseSerializer() = default;

  static std::shared_ptr<QWHTTPResponseSerializer> serializer();

  const std::set<int64_t>& acceptableStatusCodes() const { return acceptableStatusCodes_; }
  void setAcceptableStatusCodes(std::set<int64_t> codes) {
    acceptableStatusCodes_ = std::move(codes);
  }
  const std::set<std::string>& acceptableContentTypes() const { return acceptableContentTypes_; }
  void setAcceptableContentTypes(std::set<std::string> types) {
    acceptableContentTypes_ = std::move(types);
  }

  // validateResponse:data:error: — a status outside the set gives an error whose code is the
  // status ("unacceptable status code: %ld"); then a MIME type outside the set gives -1002
  // ("unacceptable content type: %@"). An answer without a MIME type passes the content check.
  bool validateResponse(const std::optional<platform::HTTPURLResponse>& response,
                        const std::string& data, std::optional<Error>& error) const;
  // responseObjectForResponse:data:error:
  virtual std::optional<Json> responseObjectForResponse(
      const std::optional<platform::HTTPURLResponse>& response, const std::string& data,
      std::optional<Error>& error) const;

 private:
  std::set<int64_t> acceptableStatusCodes_;
  std::set<std::string> acceptableContentTypes_;
};

}  // namespace orvane
