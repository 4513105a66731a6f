#pragma once

#include <optional>
#include <string>

#include "platform/base/Error.h"

namespace orvane {

// Where the facade sends an ad request: the manager of the active mediation service, or nowhere.
enum class OVAdRoute { IronSource, MAX, NoService, Unsupported };

// The routing every ad operation of the facade shares: the start-up configuration refreshed from
// the stored strategies (read only), then the active service compared exactly with "IS" and
// "MAX". No service and an unsupported one are logged as errors naming the operation.
OVAdRoute OVRouteAdRequest(const std::optional<std::string>& activeType,
                           const std::string& operation);

// Why a request that found no service was refused, for the error the ad delegate hears.
std::string OVAdRouteRefusalReason(OVAdRoute route, const std::optional<std::string>& activeType);

// The error a refused rewarded-video or interstitial show reports: domain "OrvaneSDKPublic", the
// facade's refusal code and the reason.
Error OVAdRefusalError(const std::string& reason);

}  // namespace orvane
