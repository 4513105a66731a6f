#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "sdk/analytics/push/KVFCMRequest.h"
#include "sdk/analytics/push/KVFCMResponse.h"
#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

// Sends the push registration token to the maker's API server ("/api/qsdk/fcm"). Stateless;
// the callbacks run where the API client delivers them, or at once on the caller's thread when a
// check fails.
class KVFCMService : public std::enable_shared_from_this<KVFCMService>,
                     public platform::SharedInstance<KVFCMService> {
 public:
  using Success = std::function<void(const KVFCMResponse&)>;
  using Failure = std::function<void(const Error&)>;

  static constexpr const char* kErrorDomain = "KVFCMService";
  static constexpr int64_t kErrorRequestMissing = -1000;
  static constexpr int64_t kErrorAppIdMissing = -1001;
  static constexpr int64_t kErrorUUIDMissing = -1002;
  static constexpr int64_t kErrorTokenMissing = -1003;

  explicit KVFCMService(Key);
  static KVFCMService& sharedService();

  // uploadFCMTokenWithAppId:uuid:fcmToken:success:failure:
  std::shared_ptr<KVNetworkTask> uploadFCMTokenWithAppId(const std::optional<std::string>& appId,
                                                         const std::optional<std::string>& uuid,
                                                         const std::optional<std::string>& fcmToken,
                                                         const Success& success,
                                                         const Failure& failure);
  // uploadFCMTokenWithRequest:success:failure:
  std::shared_ptr<KVNetworkTask> uploadFCMTokenWithRequest(
      const std::optional<KVFCMRequest>& request, const Success& success, const Failure& failure);

  std::string description() const;

 private:
};

}  // namespace orvane
