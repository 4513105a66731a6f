#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Error.h"
#include "platform/base/SharedInstance.h"
#include "sdk/ads/strategy/KVGameStrategyRequest.h"
#include "sdk/ads/strategy/KVGameStrategyResponse.h"
#include "sdk/ads/strategy/KVStrategyAnswer.h"
#include "sdk/foundation/net/KVNetworkTask.h"

namespace orvane {

// Asks the maker's API server for the game strategy ("/api/qsdk/gameStrategy") through the signed
// client, on demand. Unlike the ad strategy nothing is stored: a successful answer goes only to
// the caller, and a request that cannot be completed fails with the network's error, with no
// fallback event and the stored ad strategies untouched.
//
// Stateless. Answers arrive on the queue the client uses (main); argument errors at once on the
// caller's thread, before anything is sent. Missing callbacks are not called.
class KVGameStrategyService : public std::enable_shared_from_this<KVGameStrategyService>,
                              public platform::SharedInstance<KVGameStrategyService> {
 public:
  using Success = std::function<void(const KVGameStrategyResponse&)>;
  using Failure = strategy_service::Failure;

  static constexpr const char* kErrorDomain = "KVGameStrategyService";
  static constexpr const char* kPath = "/api/qsdk/gameStrategy";
  static constexpr int64_t kErrorAppIdMissing = strategy_service::kErrorAppIdMissing;
  static constexpr int64_t kErrorUUIDMissing = strategy_service::kErrorUUIDMissing;
  static constexpr int64_t kErrorRequestMissing = strategy_service::kErrorRequestMissing;
  static constexpr int64_t kErrorMalformedResponse = strategy_service::kErrorMalformedResponse;

  explicit KVGameStrategyService(Key) {}
  static KVGameStrategyService& sharedService();

  // getGameStrategyWithAppId:uuid:success:failure:
  std::shared_ptr<KVNetworkTask> getGameStrategyWithAppId(const std::optional<std::string>& appId,
                                                          const std::optional<std::string>& uuid,
                                                          const Success& success,
                                                          const Failure& failure);
  // getGameStrategyWithRequest:success:failure:
  std::shared_ptr<KVNetworkTask> getGameStrategyWithRequest(
      const std::optional<KVGameStrategyRequest>& request, const Success& success,
      const Failure& failure);
};

}  // namespace orvane
