#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "sdk/ads/strategy/KVAdStrategyRequest.h"
#include "sdk/ads/strategy/KVAdStrategyResponse.h"
#include "sdk/ads/strategy/KVStrategyAnswer.h"
#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

// Asks the maker's API server for the ad strategies ("/api/qsdk/adStrategy") through the signed
// client. A successful answer reaches the strategy manager before the caller hears of it; when
// the request cannot be completed at all, the fallback is reported to ThinkingData
// ("SDK_STRATEGY_FALLBACK") and the manager stores the best start-up switches it can build
// without the server, then the caller hears of the failure. A refused answer changes nothing.
//
// Stateless. Answers arrive on the queue the client uses (main); argument errors at once on the
// caller's thread, before anything is sent. Missing callbacks are not called.
class KVAdStrategyService : public std::enable_shared_from_this<KVAdStrategyService>,
                            public platform::SharedInstance<KVAdStrategyService> {
 public:
  using Success = std::function<void(const KVAdStrategyResponse&)>;
  using Failure = strategy_service::Failure;

  static constexpr const char* kErrorDomain = "KVAdStrategyService";
  static constexpr const char* kPath = "/api/qsdk/adStrategy";
  static constexpr int64_t kErrorAppIdMissing = strategy_service::kErrorAppIdMissing;
  static constexpr int64_t kErrorUUIDMissing = strategy_service::kErrorUUIDMissing;
  static constexpr int64_t kErrorRequestMissing = strategy_service::kErrorRequestMissing;
  static constexpr int64_t kErrorMalformedResponse = strategy_service::kErrorMalformedResponse;

  explicit KVAdStrategyService(Key) {}
  static KVAdStrategyService& sharedService();

  // getAdStrategyWithAppId:uuid:success:failure:
  std::shared_ptr<KVNetworkTask> getAdStrategyWithAppId(const std::optional<std::string>& appId,
                                                        const std::optional<std::string>& uuid,
                                                        const Success& success,
                                                        const Failure& failure);
  // getAdStrategyWithRequest:success:failure:
  std::shared_ptr<KVNetworkTask> getAdStrategyWithRequest(
      const std::optional<KVAdStrategyRequest>& request, const Success& success,
      const Failure& failure);
};

}  // namespace orvane
