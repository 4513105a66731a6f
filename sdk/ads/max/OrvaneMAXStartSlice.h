#pragma once

#include "sdk/facade/byname/OrvaneMAXManagerByName.h"

namespace orvane {

// The facade's view of the MAX start-up: hands the consent-flow settings to the MAX SDK's
// settings and starts OrvaneMAXManager, answering with the SDK's consent-flow geography.
// Stateless; main queue.
class OrvaneMAXStartSlice final : public OrvaneMAXManagerByName {
 public:
  // A setter the SDK refuses (it may raise) is logged; the start goes on.
  void setTermsAndPrivacyPolicyFlowSettings(
      const OVMAXTermsAndPrivacyPolicyFlowSettings& settings) override;
  void initMAX() override;
  void initMAXWithCompletion(InitCompletion completion) override;
};

}  // namespace orvane
