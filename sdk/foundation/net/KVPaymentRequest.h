#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "sdk/foundation/net/KVNetworkTask.h"
#include "sdk/foundation/net/KVNetworkUtils.h"

namespace orvane {

// The payment post behind KVNetworkUtils::postPaymentRequest: the URL as given; the JSON of the
// parameters enciphered (AES-128-CBC with the deployment's payment key and IV) and sent as Base64
// text through the shared URL session, 15 s, "text/plain". Any answer is a success; both callbacks
// run on the main queue.
class KVPaymentRequest {
 public:
  static std::shared_ptr<KVNetworkTask> post(const std::string& URLString, const Json& parameters,
                                             KVNetworkUtils::Callback success,
                                             KVNetworkUtils::Callback failure);
};

}  // namespace orvane
