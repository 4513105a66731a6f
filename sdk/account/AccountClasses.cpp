#include "sdk/account/AccountClasses.h"

#include "sdk/account/consent/ConsentClasses.h"

namespace orvane::account {

void registerClasses(platform::ClassRegistry& registry) { consent::registerClasses(registry); }

}  // namespace orvane::account
