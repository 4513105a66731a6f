#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/SharedInstance.h"
#include "platform/dispatch/Queue.h"
#include "sdk/analytics/services/KVAdjustEventConfig.h"

namespace orvane {

// An event service with the shape of Adjust's event API that sends nothing: it checks the event,
// logs it under the AD tag and answers. Real Adjust tracking is OVAdjustManager's. Only its own
// setter marks it initialised, and until then every event fails with -1002.
class KVAdjustService : public std::enable_shared_from_this<KVAdjustService>,
                        public platform::SharedInstance<KVAdjustService> {
 public:
  using Completion = std::function<void(const KVAdjustResult& result)>;

  explicit KVAdjustService(Key);
  static KVAdjustService& sharedService() { return ref(); }

  bool isAdjustInitialized() const { return adjustInitialized_.load(); }
  void setAdjustInitialized(bool initialized);

  KVAdjustResult trackEvent(std::string eventId);                   // trackEvent:
  KVAdjustResult trackEvent(std::string eventId, Json parameters);  // trackEvent:parameters:
  KVAdjustResult trackRevenueEvent(
      std::string eventId, std::optional<double> revenue,
      std::optional<std::string> currency);  // trackRevenueEvent:revenue:currency:
  // The check, on the caller's thread.
  KVAdjustResult trackEventWithConfig(
      const std::optional<KVAdjustEventConfig>& config);  // trackEventWithConfig:

  // The same checks on the service's queue; the answer on the main queue.
  void trackEvent(std::string eventId, Completion completion);  // trackEvent:completion:
  void trackEvent(std::string eventId, Json parameters,
                  Completion completion);  // trackEvent:parameters:completion:
  void trackRevenueEvent(std::string eventId, std::optional<double> revenue,
                         std::optional<std::string> currency,
                         Completion completion);  // trackRevenueEvent:revenue:currency:completion:
  void trackEventWithConfig(std::optional<KVAdjustEventConfig> config,
                            Completion completion);  // trackEventWithConfig:completion:

  const platform::dispatch::Queue& adjustQueue() const { return adjustQueue_; }

 private:
  std::atomic<bool> adjustInitialized_{false};
  platform::dispatch::Queue adjustQueue_;
};

}  // namespace orvane
