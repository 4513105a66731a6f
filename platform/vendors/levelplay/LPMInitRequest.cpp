/*
 * Carries the app key from the builder into the request; build() copies it, so a builder can be
 * reused.
 */
#include "platform/vendors/levelplay/LPMInitRequest.h"

#include <utility>

namespace orvane::platform::vendors::levelplay {

LPMInitRequestBuilder::LPMInitRequestBuilder(std::string appKey) : appKey_(std::move(appKey)) {}

LPMInitRequest LPMInitRequestBuilder::build() const { return LPMInitRequest{appKey_}; }

}  // namespace orvane::platform::vendors::levelplay
