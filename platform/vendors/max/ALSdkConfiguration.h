#pragma once

#include <functional>
#include <string>

namespace orvane::platform::vendors::max {

// The mediation provider MAX's own mediation uses (ALMediationProviderMAX).
inline constexpr const char* ALMediationProviderMAX = "max";

// What the start of the MAX SDK is given (ALSdkInitializationConfiguration): the SDK key and what
// its builder set.
struct ALSdkInitializationConfiguration {
  // What the builder block may set (ALSdkInitializationConfigurationBuilder).
  struct Builder {
    std::string sdkKey;
    std::string mediationProvider;

    void setMediationProvider(std::string provider) { mediationProvider = std::move(provider); }
  };

  std::string sdkKey;
  std::string mediationProvider;

  // configurationWithSdkKey:builderBlock:
  static ALSdkInitializationConfiguration configurationWithSdkKey(
      std::string sdkKey, const std::function<void(Builder&)>& builderBlock = nullptr) {
    Builder builder{std::move(sdkKey), {}};
    if (builderBlock) builderBlock(builder);
    return {std::move(builder.sdkKey), std::move(builder.mediationProvider)};
  }
};

// Where MAX places the player for its consent flow.
enum class ALConsentFlowUserGeography { Unknown, GDPR, Other };

// What the SDK hands back once it has started (ALSdkConfiguration).
struct ALSdkConfiguration {
  ALConsentFlowUserGeography consentFlowUserGeography = ALConsentFlowUserGeography::Unknown;
  std::string countryCode;
};

}  // namespace orvane::platform::vendors::max
